// The OMF load file writer.
#pragma once

#include <string>

#include "store/records.h"

// Writes the project's OMF file into the output folder; 0, or 1 after a message.
int write_omf_file(const std::string& output_folder, omf_project& project);

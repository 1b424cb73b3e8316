// The listing file.
#pragma once

#include <string>

#include "store/records.h"

// Writes the listing of the segment; nothing when it has no source files.
void write_listing(const std::string& file_name, omf_segment& segment);

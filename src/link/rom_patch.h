// Patching the assembled output files into ROM images.
#pragma once

#include <string>

#include "store/records.h"

// 0, or 1 after a message.
int patch_rom_files(const std::string& output_folder, omf_project& project);

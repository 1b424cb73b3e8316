// Macro files, macro definitions and macro expansion.
#pragma once

#include <string>

#include "store/records.h"

bool is_macro_file(const std::string& file_name, const std::string& source_folder, const std::string& macro_folder);
void load_used_macro_files(const std::string& macro_folder, omf_segment& segment);
void collect_source_macros(omf_segment& segment);
void warn_duplicate_macros(omf_segment& segment);
int expand_macros(omf_segment& segment, omf_project* project);

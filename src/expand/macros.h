// Macro files, macro definitions and macro expansion.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "expand/expansion.h"
#include "store/records.h"

// Parameters of one call: [0] is the decimal count, [1] to [8] the texts.
using macro_parameters = std::array<std::string, 9>;

bool is_macro_file(const std::string& file_name, const std::string& source_folder, const std::string& macro_folder);
void load_used_macro_files(const std::string& macro_folder, omf_segment& segment);
void load_macro_file(const std::string& macro_folder, const std::string& file_name, const source_line& use_line,
                     omf_segment& segment);
void collect_source_macros(omf_segment& segment);
void warn_duplicate_macros(omf_segment& segment);
// Returns 1 when an expansion reported errors. Raises when calls nest too
// deep or the segment would grow beyond `line_limit` lines.
int expand_macros(omf_segment& segment, omf_project* project, int64_t line_limit = max_segment_lines);
// The lines of one call, nested calls already expanded and spliced in; none
// when classification of the expansion reported errors.
source_line* expand_macro_call(source_line& call, omf_segment& segment, omf_project* project);
std::string substitute_parameters(std::string_view text, const macro_parameters& parameters);

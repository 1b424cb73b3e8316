// Replacing the current address "*" by generated labels.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

// 1 when some "*" of the operand stands where a value belongs (not where an
// operator does), else 0. With `data_values` the operand is a comma list and
// each value is looked at on its own. When the operand cannot be split the
// result is 0 and `message` says why.
int uses_current_address(std::string_view operand, const source_line* line, std::string& message,
                         bool data_values = false);
// Writes `name` in place of every such "*"; blanks between the elements of a
// rewritten expression disappear. False with `message` set, and the operand
// unchanged, when it cannot be split.
bool replace_current_address(std::string& operand, const std::string& name, std::string& message,
                             const source_line* line, bool data_values = false);

// The stage over the segment's lines and the bodies of its macros: every use
// of the current address becomes a label on a new Empty line placed before
// the line. 1 after a printed error, else 0.
int replace_asterisk_lines(omf_segment& segment);

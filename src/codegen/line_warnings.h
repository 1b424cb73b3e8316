// The warnings of -W and -Wunused, given once the lines have their final
// address modes and values. They only read the lines: no byte and no exit
// code depends on them.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

// With -W: an absolute operand whose bank byte is dropped, an immediate
// wider than its field, a macro call with more parameters than its body
// uses, an operand without "#" that is an immediate. With -Wunused: labels
// defined and never used. Nothing without either option.
void warn_about_lines(omf_segment& segment);

// The text of each -W warning for one line, in order; empty when the line
// deserves none.
std::vector<std::string> line_warnings(const source_line& line, omf_segment& segment);

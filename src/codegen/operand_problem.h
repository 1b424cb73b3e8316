// Plain words for an operand that cannot be sized or evaluated, for the
// diagnostics an editor reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"

// "undefined label 'NAME'" (with "; did you mean 'OTHER'?" when one known
// name is close) for the first name of the operand that is neither a number,
// a character, a variable, a label, an equivalence nor an external; none
// when every name is known.
std::optional<std::string> undefined_name_text(std::string_view operand, omf_segment& segment);

// The plain words of a failure on `line`: a macro parameter the call does
// not give, else an undefined name of the operand, else `otherwise`.
std::string line_problem_text(const source_line& line, omf_segment& segment, std::string otherwise);

// The diagnostic of a data line that cannot be sized or built; `message` is
// the console's reason. A HEX operand holds digits, not names.
diagnostic data_problem(const source_line& line, omf_segment& segment, const std::string& message);

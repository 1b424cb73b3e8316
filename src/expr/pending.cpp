// Placeholder bodies until the expression code lands.
#include "expr/current_address.h"
#include "expr/expression.h"

expression_result evaluate_expression(const std::string&, source_line*, int64_t, omf_segment&) { return {}; }
early_result evaluate_early(source_line*, omf_segment&) { return {}; }
// Signed decimal text without padding, so -5 gives "-5"; the one result here that depends on an
// argument.
std::string value_txt(int64_t value) { return std::to_string(value); }
int replace_asterisk_lines(omf_segment&) { return 0; }

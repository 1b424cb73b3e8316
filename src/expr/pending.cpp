// Placeholder bodies until the operand and expression code lands.
#include "expr/current_address.h"
#include "expr/element.h"
#include "expr/expression.h"

std::optional<tab_element> split_operand(std::string_view, int, const source_line*) { return tab_element{}; }
bool is_separator(char, int) { return false; }
std::string replace_element(const std::string& text, const std::string&, const std::string&, int,
                            const source_line*, bool* changed) {
    if (changed) *changed = false;
    return text;
}
expression_result evaluate_expression(const std::string&, source_line*, int64_t, omf_segment&) { return {}; }
early_result evaluate_early(source_line*, omf_segment&) { return {}; }
std::string value_txt(int64_t value) { return std::to_string(value); }
int replace_asterisk_lines(omf_segment&) { return 0; }

/*
 * Finds the plainest explanation for an operand that failed. data_problem builds a fallback
 * message and hands it to line_problem_text, which prefers a missing macro parameter, then the
 * first name undefined_name_text cannot find in the segment's tables. The fallback is returned
 * when neither applies.
 */
#include "codegen/operand_problem.h"

#include <cctype>
#include <vector>

#include "codegen/instruction.h"
#include "expr/element_cutter.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/name_suggestion.h"

namespace {

// Numbers and characters; a malformed number is not a name either.
bool is_number_form(std::string_view e) {
    // Reads e[0] unchecked, so the element must not be empty. The cast keeps isdigit defined for
    // negative chars.
    return std::isdigit(static_cast<unsigned char>(e[0])) || e[0] == '$' || e[0] == '\'' || e[0] == '"';
}

bool is_index_letter(std::string_view e) {
    return e.size() == 1 && std::string_view("XYSxys").find(e[0]) != std::string_view::npos;
}

bool is_known_name(std::string_view e, omf_segment& segment) {
    return variable_element_size(e, segment) || table_find(segment.tab_label, e) ||
           table_find(segment.tab_external, e) || table_find(segment.tab_equivalence, e);
}

}  // namespace

std::optional<std::string> undefined_name_text(std::string_view operand, omf_segment& segment) {
    std::vector<std::string_view> elements;
    // An operand that cannot be cut yields no name to blame; the caller's wording stands.
    if (!cut_elements(operand, name_mode, elements)) return std::nullopt;
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string_view e = elements[i];
        if (e.size() == 1 && is_separator(e[0], name_mode)) continue;
        if (is_number_form(e) || is_known_name(e, segment)) continue;
        // In FOO,X the X is a register; in X+1 it is reported unless known.
        if (is_index_letter(e) && i > 0 && elements[i - 1] == ",") continue;
        return undefined_label_text(e, segment);
    }
    return std::nullopt;
}

std::string line_problem_text(const source_line& line, omf_segment& segment, std::string otherwise) {
    if (std::optional<std::string> text = missing_parameter_text(line)) return *text;
    if (std::optional<std::string> text = undefined_name_text(line.operand, segment)) return *text;
    return otherwise;
}

diagnostic data_problem(const source_line& line, omf_segment& segment, const std::string& message) {
    std::string plain = str_printf("bad data '%s %s': %s", line.opcode.c_str(), line.operand.c_str(), message.c_str());
    // Digits such as AB would otherwise be looked up as a label and reported undefined.
    if (line.op == op_id::hex) return diagnostic_at(line, plain);
    return diagnostic_at(line, line_problem_text(line, segment, plain));
}

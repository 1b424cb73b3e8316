// Replacing equivalence names in the operands of the segment's lines.
#include <optional>
#include <string>
#include <strings.h>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

bool has_code_or_data_label(const source_line& line) {
    return (line.type == line_type::code || line.type == line_type::data) && !line.label.empty();
}

bool takes_substitution(const source_line& line) {
    if (!line.active || line.operand.empty()) return false;
    if (line.type == line_type::comment || line.type == line_type::empty || line.type == line_type::global)
        return false;
    return !(line.type == line_type::data && opcode_is(line, "HEX"));
}

// ]NAME stays as written when it is a variable or a variable label, even
// when NAME is also an equivalence.
bool keeps_variable(const std::string& name, omf_segment& segment, const code_data_labels*& labels,
                    std::optional<code_data_labels>& gathered) {
    std::string variable_name = "]" + name;
    if (table_find(segment.tab_variable, variable_name)) return true;
    if (!labels) {
        gathered = collect_code_data_labels(segment);
        labels = &*gathered;
    }
    return is_code_or_data_label(variable_name, *labels) != 0;
}

}  // namespace

code_data_labels collect_code_data_labels(omf_segment& segment) {
    code_data_labels labels;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (has_code_or_data_label(*line)) labels.names.insert(line->label);
    return labels;
}

int is_code_or_data_label(const std::string& name, omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (has_code_or_data_label(*line) && line->label == name) return 1;
    return 0;
}

int is_code_or_data_label(const std::string& name, const code_data_labels& labels) {
    return labels.names.count(name) ? 1 : 0;
}

int substitute_line_equivalences(source_line& line, omf_segment& segment, const code_data_labels* labels) {
    std::vector<std::string_view> elements;
    if (!split_operand_views(line.operand, name_mode, &line, elements))
        raise_error("Impossible to decode Operand as element table",
                    diagnostic_at(line, str_printf("cannot cut operand '%s' into elements", line.operand.c_str())));
    std::optional<code_data_labels> gathered;
    std::string text;
    text.reserve(line.operand.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string_view element = elements[i];
        const equivalence* named = table_find(segment.tab_equivalence, element);
        if (!named ||
            (i > 0 && elements[i - 1] == "]" && keeps_variable(std::string(element), segment, labels, gathered))) {
            text += element;
            continue;
        }
        text += '{';
        text += named->value;
        text += '}';
        if (text.size() > max_substituted_length)
            raise_error(str_printf("Operand '%s' is longer than %zu characters once its equivalences are replaced "
                                   "(line %d, file '%s')",
                                   line.operand.c_str(), max_substituted_length, line.line_number, file_name_of(line)),
                        diagnostic_at(line, str_printf("operand longer than %zu characters once its equivalences "
                                                       "are replaced",
                                                       max_substituted_length)));
    }
    if (text == line.operand) return 0;
    line.operand = std::move(text);
    return 1;
}

int substitute_line_equivalences(source_line& line, omf_segment& segment) {
    return substitute_line_equivalences(line, segment, nullptr);
}

// The Code and Data labels are gathered once for the whole stage.
void substitute_equivalences(omf_segment& segment) {
    code_data_labels labels = collect_code_data_labels(segment);
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (takes_substitution(*line)) substitute_line_equivalences(*line, segment, &labels);
}

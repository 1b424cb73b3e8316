// tab_variable: one entry per variable name, shared by every line that
// assigns it; values are given line by line during the encoding passes.
#include <string>
#include <unordered_map>
#include <vector>

#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/local_labels.h"

namespace {

// Lines of a macro definition written in the source are Directive lines,
// so they never count here.
bool assigns_variable(const source_line& line) {
    return line.active && line.type == line_type::variable && !line.label.empty();
}

struct exact_hash {
    size_t operator()(std::string_view name) const { return exact_name_hash(name); }
};

}  // namespace

// The names already present are indexed once, so that many variables do not
// make each lookup a walk over the table. The index's keys are views of the
// entries' names, which live in the table and never change.
void build_variable_table(omf_segment& segment, std::span<source_line* const> variables) {
    table_sort(segment.tab_variable);
    std::unordered_map<std::string_view, variable*, exact_hash> known;
    for (int64_t i = table_count(segment.tab_variable); i >= 1; --i) {
        variable* entry = table_get(segment.tab_variable, i);
        known[entry->name] = entry;  // the first entry of a name wins, as table_find would answer
    }
    for (source_line* line : variables) {
        if (!assigns_variable(*line)) continue;
        auto found = known.find(line->label.view());
        variable* entry = found == known.end() ? nullptr : found->second;
        if (!entry) {
            auto made = std::make_unique<variable>();
            made->name = line->label;
            entry = table_add(segment.tab_variable, std::move(made));
            known.emplace(entry->name, entry);
        }
        line->variable_ref = entry;
    }
    table_sort(segment.tab_variable);
}

void build_variable_table(omf_segment& segment) {
    std::vector<source_line*> variables;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (assigns_variable(*line)) variables.push_back(line);
    build_variable_table(segment, variables);
}

// While the segment is assembled the table keeps its entries and holds each
// name once, so a link whose name still matches is what a look-up finds.
variable* find_line_variable(const source_line& line, omf_segment& segment) {
    if (line.variable_ref && same_exact_name(line.variable_ref->name, line.label.view())) return line.variable_ref;
    return table_find(segment.tab_variable, line.label);
}

void evaluate_variable_line(source_line& line, omf_segment& segment) {
    variable* entry = find_line_variable(line, segment);
    if (!entry) return;
    expression_result result = evaluate_expression(line.operand, &line, 4, segment);
    if (!result.message.empty())
        raise_error(
            str_printf("Impossible to evaluate Variable '%s' value '%s' (line %d, file '%s') : %s", entry->name.c_str(),
                       line.operand.c_str(), line.line_number, file_name_of(line), result.message.c_str()),
            diagnostic_at(line, str_printf("cannot evaluate variable '%s' value '%s': %s", entry->name.c_str(),
                                           line.operand.c_str(), result.message.c_str())));
    entry->value = result.value;
}

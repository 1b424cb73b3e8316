// The stage "Build Code Line": instruction operands, variable assignments in
// line order, and the segment's output name.

#include "codegen/encode.h"
#include "codegen/operand_form.h"
#include "codegen/widths.h"
#include "store/store.h"
#include "symbols/local_labels.h"

namespace {

bool names_output(const source_line& line) {
    if (line.type != line_type::directive || line.in_macro_definition == 1) return false;
    return line.op == op_id::dsk || line.op == op_id::lnk || line.op == op_id::sav;
}

}  // namespace

std::string output_name_from(const std::string& operand) {
    size_t n = operand.size();
    if (n > 2 && operand[n - 2] == '.' && (operand[n - 1] == 'L' || operand[n - 1] == 'l'))
        return operand.substr(0, n - 2);
    return operand;
}

namespace {

// With `outside_page`, compacts every Code line after its encoding
// (compaction looks at active Code lines only, in a DUM block or not).
pass_report walk_code_lines(omf_segment& segment, operand_forms& forms, std::vector<source_line*>* outside_page) {
    pass_report report;
    bool named = false;
    forms.start_walk();
    if (outside_page) outside_page->clear();
    for (source_line* line : ordered_lines(segment)) {
        if (!line->active) continue;
        if (line->type == line_type::code) {
            // A line of one byte has no operand bytes.
            if (!line->in_dum && line->size > 1) encode_instruction(*line, forms, segment, report);
            if (outside_page && compact_line(*line, *outside_page)) {
                report.changed = true;
                report.remarked.push_back(line);
            }
        } else if (line->in_dum) {
            continue;
        } else if (line->type == line_type::variable) {
            evaluate_variable_line(*line, segment);
        } else if (!named && names_output(*line)) {
            segment.output_name = output_name_from(line->operand);
            named = true;
        }
    }
    return report;
}

}  // namespace

pass_report build_code_lines(omf_segment& segment, operand_forms& forms) {
    return walk_code_lines(segment, forms, nullptr);
}

pass_report build_and_compact_code_lines(omf_segment& segment, operand_forms& forms,
                                         std::vector<source_line*>& outside_page) {
    return walk_code_lines(segment, forms, &outside_page);
}

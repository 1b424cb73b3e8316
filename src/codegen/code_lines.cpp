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

// The lines of a list in chain order, met one by one along the chain.
class chain_cursor {
public:
    explicit chain_cursor(std::span<source_line* const> lines) : at_(lines.data()), end_(lines.data() + lines.size()) {}
    // Whether `line` is the next line of the list; steps past it when it is.
    bool passes(const source_line* line) {
        if (at_ == end_ || *at_ != line) return false;
        ++at_;
        return true;
    }

private:
    source_line* const* at_;
    source_line* const* end_;
};

// Whether encoding the line again, at the size of its last encoding, gives
// all that encoding gave: a fixed value, in no branch.
bool encodes_as_before(const source_line& line, operand_forms& forms) {
    return line.form && forms.reading(*line.form).kept.fixed &&
           line.address_mode != mode_number(address_mode::relative_8) &&
           line.address_mode != mode_number(address_mode::relative_16);
}

// With `outside_page`, compacts every Code line after its encoding
// (compaction looks at active Code lines only, in a DUM block or not).
// With `decoded` (a later pass), a line not in it is encoded only when it
// may encode otherwise than before.
template <bool later>
pass_report walk_code_lines(omf_segment& segment, operand_forms& forms, std::vector<source_line*>* outside_page,
                            std::span<source_line* const> decoded = {}) {
    pass_report report;
    bool named = false;
    forms.start_walk();
    if (outside_page) outside_page->clear();
    chain_cursor decoded_lines(decoded);
    for (source_line* line : ordered_lines(segment)) {
        if (!line->active) continue;
        if (line->type == line_type::code) {
            const bool same_size = later && !decoded_lines.passes(line);
            // A line of one byte has no operand bytes.
            if (!line->in_dum && line->size > 1 && !(same_size && encodes_as_before(*line, forms)))
                encode_instruction(*line, forms, segment, report);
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
    return walk_code_lines<false>(segment, forms, nullptr);
}

pass_report build_and_compact_code_lines(omf_segment& segment, operand_forms& forms,
                                         std::vector<source_line*>& outside_page) {
    return walk_code_lines<false>(segment, forms, &outside_page);
}

pass_report build_and_compact_code_lines(omf_segment& segment, operand_forms& forms,
                                         std::vector<source_line*>& outside_page,
                                         std::span<source_line* const> decoded) {
    return walk_code_lines<true>(segment, forms, &outside_page, decoded);
}

// The width walk: the accumulator and index widths in force at every line,
// from MX, REP, SEP and the SEC/XCE switch to emulation mode.

#include "codegen/widths.h"
#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_op(const source_line& line, line_type type, op_id id) { return line.type == type && line.op == id; }

// MX %11 (3) is 8-bit accumulator and index, MX %00 16-bit for both.
void apply_mx(source_line& line, omf_segment& segment, char& m, char& x) {
    expression_result r = evaluate_expression(line.operand, &line, 1, segment);
    if (!r.message.empty())
        raise_error(str_printf("Impossible to evaluate MX value '%s' (line %d from file '%s') : %s",
                               line.operand.c_str(), line.line_number, file_name_of(line), r.message.c_str()),
                    diagnostic_at(line, str_printf("cannot evaluate MX value '%s': %s", line.operand.c_str(),
                                                   r.message.c_str())));
    if (r.value < 0 || r.value > 3)
        raise_error(str_printf("Bad value '%lld' for MX directive '%s' (line %d from file '%s') : %s",
                               static_cast<long long>(r.value), line.operand.c_str(), line.line_number,
                               file_name_of(line), r.message.c_str()),
                    diagnostic_at(line, str_printf("MX value %lld is not 0 to 3", static_cast<long long>(r.value))));
    m = (r.value & 2) ? '1' : '0';
    x = (r.value & 1) ? '1' : '0';
}

// SEP sets the width bits ($20 accumulator, $10 index) to 8-bit, REP clears
// them to 16-bit.
void apply_rep_sep(source_line& line, omf_segment& segment, char& m, char& x) {
    const char* op = line.opcode.c_str();
    expression_result r = evaluate_expression(line.operand, &line, 1, segment);
    if (!r.message.empty())
        raise_error(str_printf("Impossible to evaluate %s value '%s' (line %d from file '%s') : %s", op,
                               line.operand.c_str(), line.line_number, file_name_of(line), r.message.c_str()),
                    diagnostic_at(line, str_printf("cannot evaluate %s value '%s': %s", op, line.operand.c_str(),
                                                   r.message.c_str())));
    if (r.value < 0 || r.value > 255)
        raise_error(
            str_printf("Bad value '%lld' for %s '%s' (line %d from file '%s') : %s", static_cast<long long>(r.value),
                       op, line.operand.c_str(), line.line_number, file_name_of(line), r.message.c_str()),
            diagnostic_at(line, str_printf("%s value %lld is not 0 to 255", op, static_cast<long long>(r.value))));
    char width = line.op == op_id::sep ? '1' : '0';
    if (r.value & 0x20) m = width;
    if (r.value & 0x10) x = width;
}

}  // namespace

void process_widths(omf_segment& segment) {
    char m = '1';
    char x = '1';
    for (source_line* line : ordered_lines<line_parts::first>(segment)) {
        if (!line->active) continue;
        // A macro body written in the source only counts where it is expanded.
        bool definition = line->in_macro_definition == 1;
        if (!definition && is_op(*line, line_type::directive, op_id::mx)) apply_mx(*line, segment, m, x);
        else if (is_op(*line, line_type::code, op_id::rep) || is_op(*line, line_type::code, op_id::sep))
            apply_rep_sep(*line, segment, m, x);
        line->m_flag = m;
        line->x_flag = x;
        // SEC then XCE enters emulation mode: 8-bit registers from the XCE on.
        source_line* next = line->next;
        if (is_op(*line, line_type::code, op_id::sec) && next && next->active &&
            is_op(*next, line_type::code, op_id::xce))
            m = x = '1';
    }
}

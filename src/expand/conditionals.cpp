// Conditional assembly: DO tests an expression, IF a character of its
// operand or the processor widths (MX); ELSE switches branch, FIN closes.
#include <ostream>
#include <strings.h>
#include <vector>

#include "expand/conditionals.h"
#include "expand/expansion.h"
#include "expand/lups.h"
#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// Lines the depth walk does not visit get this depth, so that an ELSE or
// FIN among them never answers for a block they are not part of.
constexpr int unvisited_depth = -1;

bool is_conditional(const source_line& line, const char* opcode) {
    return line.type == line_type::directive && opcode_is(line, opcode);
}

bool takes_part(const source_line& line) { return line.active && !line.in_macro_definition; }

void assign_depths(omf_segment& segment) {
    int depth = 0;
    std::vector<const source_line*> open;  // the DO and IF lines not yet closed, innermost last
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!takes_part(*line)) {
            line->cond_depth = unvisited_depth;
        } else if (is_conditional(*line, "DO") || is_conditional(*line, "IF")) {
            line->cond_depth = depth++;
            open.push_back(line);
        } else if (is_conditional(*line, "ELSE")) {
            if (depth == 0)
                raise_error(str_printf("Error : Conditional ELSE without IF or DO before (line %d from file '%s')",
                                       line->line_number, file_name_of(*line)),
                            diagnostic_at(*line, "ELSE without DO or IF"));
            line->cond_depth = depth - 1;
        } else if (is_conditional(*line, "FIN")) {
            if (depth == 0) {
                console() << str_printf(
                    "        Warning : Conditional FIN without IF or DO before (line %d from file '%s')\n",
                    line->line_number, file_name_of(*line));
                report_diagnostic(severity::warning, diagnostic_at(*line, "FIN without DO or IF"));
            } else {
                line->cond_depth = --depth;
                open.pop_back();
            }
        } else {
            line->cond_depth = depth;
        }
    }
    if (depth != 0)
        raise_error(str_printf("Error : Missing %d FIN conditional in source code", depth),
                    diagnostic_at(*open.front(), opcode_is(*open.front(), "DO") ? "DO without FIN" : "IF without FIN"));
}

bool evaluate_condition(source_line& line, omf_segment& segment) {
    const bool is_do = opcode_is(line, "DO");
    if (!is_do && strncasecmp(line.operand.c_str(), "MX", 2) != 0)
        return line.operand.size() >= 3 && line.operand[0] == line.operand[2];
    expression_result result = evaluate_expression(line.operand, &line, line.size - 1, segment);
    if (result.message.empty()) return result.value != 0;
    diagnostic where = diagnostic_at(line, missing_parameter_text(line).value_or(
                                               str_printf("cannot evaluate %s condition '%s': %s", is_do ? "DO" : "IF",
                                                          line.operand.c_str(), result.message.c_str())));
    if (is_do)
        raise_error(str_printf("Impossible to evaluate DO conditional part '%s' (line %d from file '%s') : %s",
                               line.operand.c_str(), line.line_number, file_name_of(line), result.message.c_str()),
                    where);
    raise_error(str_printf("Impossible to evaluate IF conditional part '%s' (line %d from file '%s') : %s",
                           line.operand.c_str(), line.line_number, file_name_of(line), result.message.c_str()),
                where);
}

// Switches the lines of the block opened by `start` on or off by branch,
// up to its FIN at the same depth.
void apply_condition(source_line& start, bool condition) {
    for (source_line* line = start.next; line; line = line->next) {
        if (line->cond_depth == start.cond_depth && is_conditional(*line, "ELSE")) {
            condition = !condition;
        } else if (line->cond_depth == start.cond_depth && is_conditional(*line, "FIN")) {
            return;
        } else {
            line->active = condition ? 1 : 0;
        }
    }
}

// A DO or IF inside a branch taken is met again by this walk and decides
// its own lines; one inside a branch not taken is off and skipped.
void evaluate_blocks(omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!takes_part(*line) || line->cond_depth == unvisited_depth) continue;
        if (!is_conditional(*line, "DO") && !is_conditional(*line, "IF")) continue;
        apply_condition(*line, evaluate_condition(*line, segment));
    }
}

}  // namespace

void process_conditionals(omf_segment& segment) {
    assign_depths(segment);
    evaluate_blocks(segment);
    switch_off_lup_blocks(segment);
}

// Conditional assembly: DO tests an expression, IF a character of its
// operand or the processor widths (MX); ELSE switches branch, FIN closes.
#include <optional>
#include <span>
#include <string>
#include <strings.h>
#include <vector>

#include "expand/conditionals.h"
#include "expand/expansion.h"
#include "expand/lups.h"
#include "expr/expression.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// Lines that take no part in conditional assembly get this depth, so that
// an ELSE or FIN among them never answers for a block.
constexpr int unvisited_depth = -1;

bool is_conditional(const source_line& line, op_id id) { return line.type == line_type::directive && line.op == id; }

bool takes_part(const source_line& line) { return line.active && !line.in_macro_definition; }

// The lines the depth and evaluation walks visit, in chain order: every
// conditional line, and every line while a block is open. Outside the
// blocks neither walk has anything to do, so it goes from one conditional
// line straight to the next.
class block_walk {
public:
    explicit block_walk(std::span<source_line* const> conditionals) : conditionals_(conditionals) {}

    // The line after the one given last, or none at the end; `in_block`
    // tells whether a block is open after that line.
    source_line* next(bool in_block) {
        if (in_block && line_)
            line_ = line_->next;
        else
            line_ = index_ < conditionals_.size() ? conditionals_[index_] : nullptr;
        if (line_ && index_ < conditionals_.size() && conditionals_[index_] == line_) ++index_;
        return line_;
    }

private:
    std::span<source_line* const> conditionals_;
    size_t index_ = 0;  // the first conditional line not yet given
    source_line* line_ = nullptr;
};

void assign_depths(std::span<source_line* const> conditionals) {
    int depth = 0;
    std::vector<const source_line*> open;  // the DO and IF lines not yet closed, innermost last
    block_walk walk(conditionals);
    while (source_line* line = walk.next(depth > 0)) {
        if (!takes_part(*line)) {
            line->cond_depth = unvisited_depth;
        } else if (is_conditional(*line, op_id::do_) || is_conditional(*line, op_id::if_)) {
            line->cond_depth = depth++;
            open.push_back(line);
        } else if (is_conditional(*line, op_id::else_)) {
            if (depth == 0)
                raise_error(str_printf("Error : Conditional ELSE without IF or DO before (line %d from file '%s')",
                                       line->line_number, file_name_of(*line)),
                            diagnostic_at(*line, "ELSE without DO or IF"));
            line->cond_depth = depth - 1;
        } else if (is_conditional(*line, op_id::fin)) {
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
                    diagnostic_at(*open.front(), open.front()->op == op_id::do_ ? "DO without FIN" : "IF without FIN"));
}

// An evaluation error, raised once the walk over the blocks is done.
struct condition_error {
    std::string message;
    diagnostic where;
};

// The condition of a DO or IF line; on an operand the evaluator rejects,
// false with the error that stops the run.
bool evaluate_condition(source_line& line, omf_segment& segment, std::optional<condition_error>& error) {
    const bool is_do = line.op == op_id::do_;
    if (!is_do && strncasecmp(line.operand.c_str(), "MX", 2) != 0)
        return line.operand.size() >= 3 && line.operand[0] == line.operand[2];
    expression_result result = evaluate_expression(line.operand, &line, line.size - 1, segment);
    if (result.message.empty()) return result.value != 0;
    diagnostic where = diagnostic_at(line, missing_parameter_text(line).value_or(
                                               str_printf("cannot evaluate %s condition '%s': %s", is_do ? "DO" : "IF",
                                                          line.operand.c_str(), result.message.c_str())));
    error = condition_error{str_printf("Impossible to evaluate %s conditional part '%s' (line %d from file '%s') : %s",
                                       is_do ? "DO" : "IF", line.operand.c_str(), line.line_number,
                                       file_name_of(line), result.message.c_str()),
                            std::move(where)};
    return false;
}

// A block opened by a DO or IF line the depth walk visited. `decider` is
// the innermost open block, this one or one around it, whose condition
// switches the lines here; -1 when none does.
struct open_block {
    int depth = 0;
    bool condition = false;
    int decider = -1;
};

// The block at the top of `blocks` owns the ELSE and FIN lines at its depth.
bool is_own(const std::vector<open_block>& blocks, const source_line& line, op_id id) {
    return !blocks.empty() && line.cond_depth == blocks.back().depth && is_conditional(line, id);
}

// Sets the line on or off by the block that decides it (`decider`), if any.
void switch_line(source_line& line, const std::vector<open_block>& blocks, int decider) {
    if (decider >= 0) line.active = blocks[static_cast<size_t>(decider)].condition ? 1 : 0;
}

// One walk in chain order with the open blocks on a stack. Every line of a
// block, nested conditional lines and already inactive lines included, is
// switched by the innermost enclosing block that was evaluated; the ELSE
// and FIN of a block are switched by the blocks around it only. A DO or IF
// is evaluated when the walk meets it still on, so one inside a branch not
// taken decides nothing. After an evaluation error the walk ends without
// evaluating any further DO or IF, so the lines stand as the blocks already
// evaluated left them, and the error is raised.
void evaluate_blocks(omf_segment& segment, std::span<source_line* const> conditionals) {
    std::vector<open_block> blocks;
    std::optional<condition_error> error;
    block_walk walk(conditionals);
    while (source_line* line = walk.next(!blocks.empty())) {
        const int decider = blocks.empty() ? -1 : blocks.back().decider;
        if (is_own(blocks, *line, op_id::else_)) {
            switch_line(*line, blocks, blocks.size() > 1 ? blocks[blocks.size() - 2].decider : -1);
            blocks.back().condition = !blocks.back().condition;
            continue;
        }
        if (is_own(blocks, *line, op_id::fin)) {
            blocks.pop_back();
            switch_line(*line, blocks, blocks.empty() ? -1 : blocks.back().decider);
            continue;
        }
        switch_line(*line, blocks, decider);
        if (line->cond_depth == unvisited_depth) continue;
        if (!is_conditional(*line, op_id::do_) && !is_conditional(*line, op_id::if_)) continue;
        open_block block;
        block.depth = line->cond_depth;
        block.decider = decider;
        if (takes_part(*line) && !error) {
            block.condition = evaluate_condition(*line, segment, error);
            if (!error) block.decider = static_cast<int>(blocks.size());
        }
        blocks.push_back(block);
    }
    if (error) raise_error(error->message, error->where);
}

}  // namespace

void process_conditionals(omf_segment& segment, std::span<source_line* const> conditionals,
                          std::span<source_line* const> lup_starts) {
    assign_depths(conditionals);
    evaluate_blocks(segment, conditionals);
    switch_off_lup_blocks(lup_starts);
}

void process_conditionals(omf_segment& segment) {
    const line_survey survey = survey_lines(segment);
    process_conditionals(segment, survey.conditionals, survey.lup_starts);
}

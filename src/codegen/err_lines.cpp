
/*
 * Evaluates a segment's ERR lines in the order given and stops at the first failure, which goes
 * both to the console and to the diagnostics; the caller learns of it from the result, 1 against
 * 0.
 */
#include "codegen/addresses.h"
#include "codegen/line_walk.h"
#include "codegen/operand_problem.h"
#include "expr/expression.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using namespace layout;

// Every ERR expression must be 0 once the addresses are final. ERR lines were
// Code lines of size 0 during the passes; from here on they are Directives.
int check_err_lines(omf_segment& segment, std::span<source_line* const> err_lines) {
    for (source_line* line : err_lines) {
        // The type test also passes over lines that an earlier call has already turned into
        // directives.
        if (!line->active || line->type != line_type::code || line->op != op_id::err) continue;
        // Set before the evaluation, so a line that fails is a directive too, while the lines
        // after it stay code.
        line->type = line_type::directive;
        // An ERR without an operand counts as passed.
        if (line->operand.empty()) continue;
        expression_result result = evaluate_expression(line->operand, line, 4, segment);
        if (!result.message.empty()) {
            console() << str_printf("      => [Error] Impossible to evaluate ERR expression '%s' (line %d, file '%s') : %s\n",
                                    line->operand.c_str(), line->line_number, file_name_of(*line),
                                    result.message.c_str());
            report_error_at(*line, line_problem_text(*line, segment,
                                                     str_printf("cannot evaluate ERR expression '%s': %s",
                                                                line->operand.c_str(), result.message.c_str())));
            return 1;
        }
        // Negative values fail as well: -1 is shown as 0xFFFFFFFF through the cast to unsigned.
        if (result.value != 0) {
            console() << str_printf("      => [Error] The evaluation of ERR expression '%s' is '0x%X' (line %d, file '%s')\n",
                                    line->operand.c_str(), static_cast<unsigned>(result.value),
                                    line->line_number, file_name_of(*line));
            report_error_at(*line, str_printf("ERR expression '%s' is $%X, not 0", line->operand.c_str(),
                                              static_cast<unsigned>(result.value)));
            return 1;
        }
    }
    return 0;
}

// For callers that hold no list of ERR lines: the survey of the segment supplies it.
int check_err_lines(omf_segment& segment) { return check_err_lines(segment, survey_lines(segment).err_lines); }

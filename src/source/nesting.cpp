#include <vector>

#include "expr/expression.h"
#include "source/classify_steps.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

void report_unmatched(const char* directive, const source_line& line) {
    console() << str_printf(
        "      => [Error] %s directive found in source file '%s' at line %d doesn't match with a previous (missing) "
        "DO or IF.\n",
        directive, file_name_of(line), line.line_number);
    report_error_at(line, str_printf("%s without DO or IF", directive));
}

// A Directive line of the word `id`. The DO, IF, ELSE and FIN lines of a
// macro definition written in the source count too: a block opened there
// must close there.
bool is_directive_line(const source_line& line, op_id id) {
    return line.type == line_type::directive && opcode_names(line, id);
}

void switch_off(source_line* from, const source_line* to) {
    for (source_line* line = from; line && line != to; line = line->next) line->active = 0;
}

}  // namespace

// Every DO or IF line has its FIN, and every ELSE and FIN its DO or IF.
int check_conditional_nesting(source_line* first) {
    int depth = 0;
    const source_line* last = nullptr;
    std::vector<const source_line*> open;  // the DO and IF lines not yet closed, innermost last
    for (source_line* line = first; line; line = line->next) {
        last = line;
        if (is_directive_line(*line, op_id::do_) || is_directive_line(*line, op_id::if_)) {
            ++depth;
            open.push_back(line);
        } else if (is_directive_line(*line, op_id::else_)) {
            if (depth == 0) {
                report_unmatched("ELSE", *line);
                return 1;
            }
        } else if (is_directive_line(*line, op_id::fin)) {
            if (--depth < 0) {
                report_unmatched("FIN", *line);
                return 1;
            }
            open.pop_back();
        }
    }
    if (depth > 0) {
        console() << str_printf(
            "      => [Error] Missing FIN directive in source file '%s' (due to previous usage of a DO or IF "
            "directive).\n",
            last ? file_name_of(*last) : "");
        for (const source_line* unclosed : open)
            report_error_at(*unclosed, opcode_names(*unclosed, op_id::do_) ? "DO without FIN" : "IF without FIN");
        return 1;
    }
    return 0;
}

// Blocks of DO lines nested in another DO block are left to conditional
// assembly: the walk goes on after each DO's FIN. The lines above a DO line
// are final when it is evaluated, so they enter the index of names once,
// as the walk passes them.
void evaluate_early_conditions(source_line* first, omf_segment& segment) {
    early_index index;
    const source_line* indexed = first_line_of(segment);
    for (source_line* line = first; line;) {
        if (!is_directive_line(*line, op_id::do_)) {
            line = line->next;
            continue;
        }
        // The ELSE and FIN of the DO are the first at its depth.
        source_line* else_line = nullptr;
        source_line* fin = nullptr;
        int depth = 0;  // of the blocks opened inside the DO's
        for (source_line* other = line->next; other && !fin; other = other->next) {
            if (is_directive_line(*other, op_id::do_) || is_directive_line(*other, op_id::if_))
                ++depth;
            else if (is_directive_line(*other, op_id::fin) && depth == 0)
                fin = other;
            else if (is_directive_line(*other, op_id::fin))
                --depth;
            else if (depth == 0 && !else_line && is_directive_line(*other, op_id::else_))
                else_line = other;
        }
        indexed = add_early_lines(index, indexed, line);
        early_result result = evaluate_early(line, index);
        if (result.outcome == 0)
            switch_off(line->next, else_line ? else_line : fin);
        else if (result.outcome == 1 && else_line)
            switch_off(else_line->next, fin);
        line = fin ? fin->next : nullptr;
    }
}

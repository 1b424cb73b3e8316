/*
 * Sorts the lines of a segment into the lists of a survey by their type and word. The survey walks
 * the chain once through survey_line, which hands each line that may belong to a list to
 * survey_kind, and that passes directives on. The lists point at the chain's own records.
 */
#include "source/line_survey.h"

#include "store/store.h"

namespace {

bool is_conditional_word(op_id id) {
    return id == op_id::do_ || id == op_id::if_ || id == op_id::else_ || id == op_id::fin;
}

// The type and the word are tested first: they share the record's last
// bytes with `next`, while a label lies at its start.
void survey_directive(source_line& line, line_survey& survey) {
    // Conditional words count inside macro definitions too, unlike the three tests below.
    if (is_conditional_word(line.op)) survey.conditionals.push_back(&line);
    if (!line.in_macro_definition && line.op == op_id::lup) survey.lup_starts.push_back(&line);
    if (!line.in_macro_definition && line.op == op_id::dum) survey.dum_starts.push_back(&line);
    if (!line.in_macro_definition && line.op == op_id::rel) survey.holds_rel = true;
}

}  // namespace

void survey_kind(source_line& line, line_survey& survey) {
    switch (line.type) {
        case line_type::equivalence:
            if (!line.label.empty()) survey.equivalences.push_back(&line);
            return;
        case line_type::variable:
            survey.variables.push_back(&line);
            survey.data_lines.push_back(&line);
            return;
        case line_type::data: survey.data_lines.push_back(&line); return;
        case line_type::unknown: survey.unknowns.push_back(&line); return;
        case line_type::directive: survey_directive(line, survey); break;
        default: break;
    }
    // Directives break out of the switch to get here, as do ERR lines of type Code through the
    // default case. A labelled ERR line thus lands in two lists.
    const bool is_err = line.op == op_id::err;
    if (is_err) survey.err_lines.push_back(&line);
    if ((line.type == line_type::directive || is_err) && !line.hide_label && !line.label.empty())
        survey.labelled_directives.push_back(&line);
}

line_survey survey_lines(omf_segment& segment) {
    line_survey survey;
    for (source_line* line = first_line_of(segment); line; line = line->next) survey_line(*line, survey);
    return survey;
}

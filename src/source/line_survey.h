// Once macro and Lup expansion are done, no line is added to the chain or
// taken from it, and what the later stages look for in a line (its type,
// its word, its label) no longer changes, but for two retypings: ERR lines
// become Directive lines when checked, and the labelled directives retyped
// last become Empty lines. One walk then gathers, for each of these stages,
// the few lines it acts on, so that it walks its own list instead of the
// whole segment. Each list is in chain order and holds every line its stage
// may act on, whether active or not: conditional assembly still switches
// lines on and off, so each stage keeps its own tests and applies them when
// it runs.
#pragma once

#include <vector>

#include "store/records.h"

struct line_survey {
    std::vector<source_line*> equivalences;  // Equivalence lines with a label
    std::vector<source_line*> variables;     // Variable lines
    std::vector<source_line*> conditionals;  // DO, IF, ELSE and FIN Directive lines
    std::vector<source_line*> lup_starts;    // LUP Directive lines
    std::vector<source_line*> unknowns;      // Unknown lines
    std::vector<source_line*> dum_starts;    // DUM Directive lines
    std::vector<source_line*> err_lines;     // ERR lines
    std::vector<source_line*> data_lines;    // Data and Variable lines
    // Directive and ERR lines with a label that is shown, for the retyping
    // of labelled directives.
    std::vector<source_line*> labelled_directives;
    bool holds_rel = false;  // a REL Directive line, active or not
    std::vector<source_line*> chain;  // every line, in chain order
};

line_survey survey_lines(omf_segment& segment);
// Notes a line in the lists of its kind (none for most Code lines).
void survey_kind(source_line& line, line_survey& survey);
// Adds one line, the next in chain order, to a survey: for a walk that
// makes the chain final as it goes (Lup expansion) and surveys it on the way.
inline void survey_line(source_line& line, line_survey& survey) {
    survey.chain.push_back(&line);
    if (line.type == line_type::code && line.op != op_id::err) return;  // in no list
    survey_kind(line, survey);
}

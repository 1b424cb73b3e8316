// Local labels (":name"), variable labels ("]name") and variables.
#pragma once

#include <span>

#include "store/records.h"

// Gives every local label of the segment's lines and of every macro body a
// name of its own and rewrites the operands that refer to it; 1 after
// "Wrong Local Label", else 0.
int rename_local_labels(omf_segment& segment);
int rename_local_source(source_line* first, source_line* last);
void rename_local_macro(macro& body);

// The same for variable labels: each definition of ]NAME on a line that is
// not a true variable gets a name of its own, seen from its line up to the
// next definition. 1 after an operand that cannot be analysed, else 0.
int rename_variable_labels(omf_segment& segment);

// Fills and sorts tab_variable and links every Variable line to its entry.
// `variables` holds at least every Variable line, in chain order.
void build_variable_table(omf_segment& segment, std::span<source_line* const> variables);
// The same for every line of the segment, its lines gathered first.
void build_variable_table(omf_segment& segment);
// The entry of the variable a Variable line assigns: the one the table's
// build linked the line to, or else the one its label finds; none when the
// table has no such name.
variable* find_line_variable(const source_line& line, omf_segment& segment);
// Evaluates a Variable line's operand into its variable; raises on failure.
void evaluate_variable_line(source_line& line, omf_segment& segment);

// Line addresses, ORG, REL, DUM/DEND, DS and ERR.
#pragma once

#include <span>

#include "store/records.h"

// Marks the lines of each DUM ... DEND block; 1 after a faulty block.
// `dum_starts` holds at least every DUM Directive line, in chain order.
int check_dum_lines(std::span<source_line* const> dum_starts);
// The same for every line of the segment, its lines gathered first.
int check_dum_lines(omf_segment& segment);
// The REL search runs in the first pass only: what it reads (line kinds,
// labels, includes) does not change between passes, and a REL it finds makes
// the project relocatable for the passes after. Without a REL Directive line
// in the segment (`rel_possible` false) there is nothing to search for.
void compute_line_addresses(omf_segment& segment, omf_project& project, bool first_pass = true,
                            bool rel_possible = true);
// Checks that every ERR expression is 0; 1 after the first that is not.
// `err_lines` holds at least every ERR line, in chain order.
int check_err_lines(omf_segment& segment, std::span<source_line* const> err_lines);
// The same for every line of the segment, its lines gathered first.
int check_err_lines(omf_segment& segment);

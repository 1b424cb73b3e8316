// Line addresses, ORG, REL, DUM/DEND, DS and ERR.
#pragma once

#include <span>

#include "store/records.h"

// `dum_starts` holds at least every DUM Directive line, in chain order.
int check_dum_lines(std::span<source_line* const> dum_starts);
int check_dum_lines(omf_segment& segment);
// The REL search runs in the first pass only: what it reads (line kinds,
// labels, includes) does not change between passes, and a REL it finds makes
// the project relocatable for the passes after.
void compute_line_addresses(omf_segment& segment, omf_project& project, bool first_pass = true);
// `err_lines` holds at least every ERR line, in chain order.
int check_err_lines(omf_segment& segment, std::span<source_line* const> err_lines);
int check_err_lines(omf_segment& segment);

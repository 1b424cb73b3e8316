// Line addresses, ORG, REL, DUM/DEND, DS and ERR.
#pragma once

#include "store/records.h"

int check_dum_lines(omf_segment& segment);
// The REL search runs in the first pass only: what it reads (line kinds,
// labels, includes) does not change between passes, and a REL it finds makes
// the project relocatable for the passes after.
void compute_line_addresses(omf_segment& segment, omf_project& project, bool first_pass = true);
int check_err_lines(omf_segment& segment);

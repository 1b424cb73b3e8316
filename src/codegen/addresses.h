// Line addresses, ORG, REL, DUM/DEND, DS and ERR.
#pragma once

#include "store/records.h"

int check_dum_lines(omf_segment& segment);
void compute_line_addresses(omf_segment& segment, omf_project& project);
int check_err_lines(omf_segment& segment);

// Placeholder bodies until line addresses and data directives land.
#include "codegen/addresses.h"
#include "codegen/data.h"

int check_dum_lines(omf_segment&) { return 0; }
void compute_line_addresses(omf_segment&, omf_project&) {}
int check_err_lines(omf_segment&) { return 0; }
void compute_data_sizes(omf_segment&) {}
void build_data_lines(omf_segment&) {}

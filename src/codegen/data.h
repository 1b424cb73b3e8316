// Data directives: sizes and bytes.
#pragma once

#include "store/records.h"

void compute_data_sizes(omf_segment& segment);
void build_data_lines(omf_segment& segment);

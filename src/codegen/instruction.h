// Instruction sizes and address-mode decoding.
#pragma once

#include "store/records.h"

void compute_code_sizes(omf_segment& segment);

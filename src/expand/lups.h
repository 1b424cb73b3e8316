// Lup loops.
#pragma once

#include "store/records.h"

void expand_lups(omf_segment& segment);
void switch_off_lup_blocks(omf_segment& segment);

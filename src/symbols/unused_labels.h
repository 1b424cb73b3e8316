// Labels that are defined and never used, for -Wunused.
#pragma once

#include <vector>

#include "store/records.h"

// The labels of tab_label that no operand of the segment names, in table
// order. Global (ENT) labels are used by other segments, and generated names
// (local, variable and macro labels) are not the user's, so neither counts.
std::vector<const label*> unused_labels(omf_segment& segment);

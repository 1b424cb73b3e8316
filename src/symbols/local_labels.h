// Local labels (":name"), variable labels ("]name") and variables.
#pragma once

#include "store/records.h"

int rename_local_labels(omf_segment& segment);
int rename_variable_labels(omf_segment& segment);
void build_variable_table(omf_segment& segment);
void evaluate_variable_line(source_line& line, omf_segment& segment);

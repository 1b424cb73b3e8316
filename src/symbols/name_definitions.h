// The names given a value on the command line (-D NAME=VALUE).
#pragma once

#include "store/records.h"

// Gives every definition of the parameter record to the segment's freshly
// loaded lines: each EQU or "=" line labelled NAME takes VALUE as its
// operand; a NAME that no line of the segment bears as a label or declares
// external gets a line "NAME EQU VALUE" at the top of the master file (line
// number 0), so that conditions on it anywhere in the sources see it.
void apply_name_definitions(omf_segment& segment);

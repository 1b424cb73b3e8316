// The steps of line classification, one file each.
#pragma once

#include "source/source_file.h"
#include "store/records.h"

// What classifying one line came to.
enum class classify_outcome { typed, unknown, failed };

// ENT and EXT lines without a label: the name lists of their operand.
classify_outcome declare_global_names(source_line& line, omf_segment& segment);
classify_outcome declare_external_names(source_line& line);

// Global-name phase: every name of tab_global is defined by a Global line.
void define_global_names(source_line* chain, omf_segment& segment);
// DO/IF nesting check; 1 after a nesting error (already reported).
int check_conditional_nesting(source_line* first);
// Switches off the blocks of top-level DO lines that can be decided now.
void evaluate_early_conditions(source_line* first, omf_segment& segment);

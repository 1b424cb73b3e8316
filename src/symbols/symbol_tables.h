// Label, equivalence and external tables.
#pragma once

#include <string>

#include "store/records.h"

void build_external_table(omf_segment& segment);
void build_equivalence_table(omf_segment& segment);
void substitute_equivalences(omf_segment& segment);
int substitute_line_equivalences(source_line& line, omf_segment& segment);
int is_code_or_data_label(const std::string& name, omf_segment& segment);
void build_label_table(omf_segment& segment);
int check_duplicate_symbols(omf_segment& segment);

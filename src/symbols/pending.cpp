// Placeholder bodies until the symbol tables land.
#include "symbols/local_labels.h"
#include "symbols/symbol_tables.h"

// These bodies leave the segment or line they are given untouched. The int functions answer 0,
// which is_code_or_data_label's callers read as no such label and rename_variable_labels' callers
// as no error.
void build_external_table(omf_segment&) {}
void build_equivalence_table(omf_segment&) {}
void substitute_equivalences(omf_segment&) {}
int substitute_line_equivalences(source_line&, omf_segment&) { return 0; }
int is_code_or_data_label(const std::string&, omf_segment&) { return 0; }
void build_label_table(omf_segment&) {}
int check_duplicate_symbols(omf_segment&) { return 0; }
int rename_local_labels(omf_segment&) { return 0; }
int rename_variable_labels(omf_segment&) { return 0; }
void build_variable_table(omf_segment&) {}
void evaluate_variable_line(source_line&, omf_segment&) {}

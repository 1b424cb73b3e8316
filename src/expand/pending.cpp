// Placeholder bodies until macros, Lup loops and conditionals land.
#include "expand/conditionals.h"
#include "expand/lups.h"
#include "expand/macros.h"

// Stands in for macro, Lup and conditional processing with bodies that do nothing: no name tests
// as a macro file, expansion reports 0, and segments stay untouched.
bool is_macro_file(const std::string&, const std::string&, const std::string&) { return false; }
void load_used_macro_files(const std::string&, omf_segment&) {}
void collect_source_macros(omf_segment&) {}
void warn_duplicate_macros(omf_segment&) {}
int expand_macros(omf_segment&, omf_project*) { return 0; }
void expand_lups(omf_segment&) {}
void switch_off_lup_blocks(omf_segment&) {}
void process_conditionals(omf_segment&) {}

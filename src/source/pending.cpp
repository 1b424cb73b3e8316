// Placeholder bodies until line classification lands.
#include "source/classify.h"

void build_vocabulary(omf_segment&) {}
// Gives 0 whatever the lines hold, and leaves their types and the order of the chain untouched.
int classify_lines(source_line*, macro*, omf_segment&, omf_project*) { return 0; }
int check_unknown_lines(omf_segment&) { return 0; }
void insert_date_line(source_line&) {}
std::vector<std::string> split_name_list(std::string_view) { return {}; }

// Placeholder bodies until the binary writer and the listing land.
#include "output/binary_file.h"
#include "output/listing.h"

int write_binary_file(const std::string&, omf_segment&, omf_project&) { return 0; }
int write_named_binary_file(const std::string&, int, omf_project&) { return 0; }
void write_file_information(const std::string&, const std::string&, omf_project&) {}
void write_listing(const std::string&, omf_segment&) {}

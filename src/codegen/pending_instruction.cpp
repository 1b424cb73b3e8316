// Placeholder bodies until instruction decoding, encoding and widths land.
#include "codegen/encode.h"
#include "codegen/instruction.h"
#include "codegen/widths.h"

void compute_code_sizes(omf_segment&) {}
void build_code_lines(omf_segment&, int&) {}
relocate_address* add_relocation(uint8_t, int8_t, uint16_t, uint16_t, external*) { return nullptr; }
void process_widths(omf_segment&) {}
int compact_direct_page(omf_segment&) { return 0; }
int check_direct_page(omf_segment&) { return 0; }

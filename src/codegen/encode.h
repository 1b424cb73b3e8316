// Instruction encoding, branches and relocation records.
#pragma once

#include <cstdint>

#include "store/records.h"

void build_code_lines(omf_segment& segment, int& bad_jump);
relocate_address* add_relocation(uint8_t byte_count, int8_t shift, uint16_t offset, uint16_t value,
                                 external* external_ref);

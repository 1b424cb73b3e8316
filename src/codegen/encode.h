// Instruction encoding, branches and relocation records.
#pragma once

#include <cstdint>
#include <string>

#include "store/records.h"

struct expression_result;

// The stage: encodes every instruction line, assigns Variable lines in order
// and takes the output name from the first DSK, LNK or SAV line. A branch
// that misses its target sets `bad_jump` and leaves its message in the
// parameter record's `deferred_error`.
void build_code_lines(omf_segment& segment, int& bad_jump);

// Fills one instruction's operand bytes, values and relocation records.
void encode_instruction(source_line& line, omf_segment& segment, int& bad_jump);

// The two-byte operand of MVN/MVP: source bank, destination bank.
uint16_t block_move_banks(int64_t source, int64_t destination);

// A new record in the current segment's relocations, kept in ascending offset
// order (after the records of the same offset).
relocate_address* add_relocation(uint8_t byte_count, int8_t shift, uint16_t offset, uint16_t value,
                                 external* external_ref);

// The listing column of a relocated operand: "E 2      ", "  3 >>16 ".
std::string relocation_text(const expression_result& report);

// The output name a DSK, LNK or SAV operand gives: less a final ".L".
std::string output_name_from(const std::string& operand);

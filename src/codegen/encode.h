// Instruction encoding, branches and relocation records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/records.h"

struct expression_result;
class operand_forms;

// An error held back until the passes settle, with the line it names.
struct held_error {
    std::string message;
    diagnostic place;  // where it happened, in plain words
};

// What one pass of the size, address, encoding and compaction stages tells
// the pass loop: whether compaction moved a line to the direct page, and
// the first branch of the pass that missed its target. The branch error
// counts only when it still misses once the lines stop moving.
struct pass_report {
    bool changed = false;
    std::optional<held_error> branch_error;
    // The Code lines, in chain order, whose decoding inputs the walk changed:
    // compaction moved them, the encoding marked them outside bank 0, or
    // the encoding read their form. The next code sizing decodes these.
    std::vector<source_line*> remarked;
};

// The stage: encodes every instruction line, assigns Variable lines in order
// and takes the output name from the first DSK, LNK or SAV line. A branch
// that misses its target goes into the report.
pass_report build_code_lines(omf_segment& segment, operand_forms& forms);
// The stage and direct-page compaction (compact_direct_page) in one walk:
// each line is compacted once it is encoded, which is all compaction reads
// of it, and no later encoding reads what compaction changes. The report
// tells whether compaction moved a line.
pass_report build_and_compact_code_lines(omf_segment& segment, operand_forms& forms,
                                         std::vector<source_line*>& outside_page);
// The same in a pass whose code sizing decoded only the lines of
// `decoded` (in chain order): every other line has the size it had at its
// last encoding, and one whose value is fixed, in no branch, keeps what
// that encoding gave it.
pass_report build_and_compact_code_lines(omf_segment& segment, operand_forms& forms,
                                         std::vector<source_line*>& outside_page,
                                         std::span<source_line* const> decoded);

// Fills one instruction's operand bytes, values and relocation records from
// its form in `forms`.
void encode_instruction(source_line& line, operand_forms& forms, omf_segment& segment, pass_report& report);
// The same for a line on its own, its form read on the spot.
void encode_instruction(source_line& line, omf_segment& segment, pass_report& report);

// The two-byte operand of MVN/MVP: source bank, destination bank.
uint16_t block_move_banks(int64_t source, int64_t destination);

// A new record in the segment's relocations, kept in ascending offset order
// (after the records of the same offset).
relocate_address* add_relocation(omf_segment& segment, uint8_t byte_count, int8_t shift, uint16_t offset,
                                 uint16_t value, external* external_ref);
// The same in the current segment.
relocate_address* add_relocation(uint8_t byte_count, int8_t shift, uint16_t offset, uint16_t value,
                                 external* external_ref);

// The listing column of a relocated operand: "E 2      ", "  3 >>16 ".
relocation_column relocation_column_of(const expression_result& report);
std::string relocation_text(const expression_result& report);

// The output name a DSK, LNK or SAV operand gives: less a final ".L".
std::string output_name_from(const std::string& operand);

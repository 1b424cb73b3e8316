// Register widths (MX, REP, SEP, XCE) and direct-page compaction.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "codegen/opcode_table.h"
#include "store/records.h"

void process_widths(omf_segment& segment);
// Moves to the direct page the absolute operands below $100 that have a
// direct-page form; 1 when it moved any. `outside_page` receives, in chain
// order, the active Code lines whose direct-page operand lies past page 0,
// so that the check once the lines stop moving need not walk the segment.
int compact_direct_page(omf_segment& segment, std::vector<source_line*>& outside_page);
int compact_direct_page(omf_segment& segment);

// Whether the opcode (any case) has a direct-page form.
bool has_direct_page_form(std::string_view opcode);

// An absolute operand written this pass below $100, whose value is final
// (neither relocated nor external). The size and the high byte come first:
// they rule out nearly every line. The name test comes last: it is the
// dearest.
inline bool can_compact(const source_line& line) {
    return line.size == 3 && line.operand_bytes[1] == 0 && line.active && !line.in_dum &&
           line.type == line_type::code && line.no_direct_page == 0 && line.direct_page == 0 &&
           line.relocated == 0 && line.external_relocation == nullptr &&
           is_absolute_with_direct_twin(line.address_mode) && line.operand_bytes[2] == 0 &&
           has_direct_page_form(line.opcode.view());
}

// A direct-page form whose operand value lies past page 0.
inline bool lies_outside_direct_page(const source_line& line) {
    return line.active && line.type == line_type::code && is_direct_page_form(line.address_mode) &&
           line.operand_value != -1 && (line.operand_value & ~int64_t{0xFF}) != 0;
}

// Compaction of one line, for a walk that compacts each line once it is
// encoded: true when it moved the line. Only active Code lines can move or
// lie past page 0.
inline bool compact_line(source_line& line, std::vector<source_line*>& outside_page) {
    const bool moved = can_compact(line);
    if (moved) line.direct_page = 1;
    if (lies_outside_direct_page(line)) outside_page.push_back(&line);
    return moved;
}
// Reports the first active Code line of `outside_page` whose direct-page
// operand lies past page 0; 1 when there is one.
int check_direct_page(std::span<source_line* const> outside_page);
// The same for every line of the segment.
int check_direct_page(omf_segment& segment);

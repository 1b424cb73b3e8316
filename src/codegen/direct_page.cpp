// Direct-page compaction between passes, and the final check that every
// direct-page operand lies in page 0.

#include <array>
#include <ostream>
#include <vector>

#include "codegen/opcode_table.h"
#include "codegen/widths.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool has_direct_page_form(const std::string& opcode) {
    static constexpr std::array<std::string_view, 24> names{"ADC", "AND", "ASL", "BIT", "CMP", "CPX", "CPY", "DEC",
                                                            "EOR", "INC", "LDA", "LDX", "LDY", "LSR", "ORA", "ROL",
                                                            "ROR", "SBC", "STA", "STX", "STY", "STZ", "TRB", "TSB"};
    if (opcode.size() != 3) return false;
    for (std::string_view name : names)
        if (same_name_folded(opcode, name)) return true;
    return false;
}

// An absolute operand written this pass below $100, whose value is final
// (neither relocated nor external). The name test comes last: it is the
// dearest.
bool can_compact(const source_line& line) {
    return line.active && !line.in_dum && line.type == line_type::code && line.no_direct_page == 0 &&
           line.direct_page == 0 && line.relocated == 0 && line.external_relocation == nullptr && line.size == 3 &&
           is_absolute_with_direct_twin(line.address_mode) && line.operand_bytes[1] == 0 &&
           line.operand_bytes[2] == 0 && has_direct_page_form(line.opcode);
}

// A direct-page form whose operand value lies past page 0.
bool lies_outside_direct_page(const source_line& line) {
    return line.active && line.type == line_type::code && is_direct_page_form(line.address_mode) &&
           line.operand_value != -1 && (line.operand_value & ~int64_t{0xFF}) != 0;
}

}  // namespace

bool compact_line(source_line& line, std::vector<source_line*>& outside_page) {
    const bool moved = can_compact(line);
    if (moved) line.direct_page = 1;
    if (lies_outside_direct_page(line)) outside_page.push_back(&line);
    return moved;
}

int compact_direct_page(omf_segment& segment, std::vector<source_line*>& outside_page) {
    int changed = 0;
    outside_page.clear();
    for (source_line* line : ordered_lines(segment))
        if (compact_line(*line, outside_page)) changed = 1;
    return changed;
}

int compact_direct_page(omf_segment& segment) {
    std::vector<source_line*> outside_page;
    return compact_direct_page(segment, outside_page);
}

int check_direct_page(std::span<source_line* const> outside_page) {
    for (source_line* line : outside_page) {
        if (!lies_outside_direct_page(*line)) continue;
        console() << str_printf("      => [Bad Address Mode] Operand address '%s' (=0x%X) is located outside of the "
                                "Direct Page (line %d, file '%s')\n",
                                line->operand.c_str(), static_cast<unsigned>(line->operand_value), line->line_number,
                                file_name_of(*line));
        report_error_at(*line, str_printf("operand '%s' ($%X) is outside the direct page", line->operand.c_str(),
                                          static_cast<unsigned>(line->operand_value)));
        return 1;
    }
    return 0;
}

int check_direct_page(omf_segment& segment) {
    std::vector<source_line*> outside_page;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (lies_outside_direct_page(*line)) outside_page.push_back(line);
    return check_direct_page(outside_page);
}

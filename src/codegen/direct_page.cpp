// Direct-page compaction between passes, and the final check that every
// direct-page operand lies in page 0.

#include <array>
#include <vector>

#include "codegen/opcode_table.h"
#include "codegen/widths.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

// The match ignores case. The length test rejects longer or shorter words before the search
// through the list.
bool has_direct_page_form(std::string_view opcode) {
    static constexpr std::array<std::string_view, 24> names{"ADC", "AND", "ASL", "BIT", "CMP", "CPX", "CPY", "DEC",
                                                            "EOR", "INC", "LDA", "LDX", "LDY", "LSR", "ORA", "ROL",
                                                            "ROR", "SBC", "STA", "STX", "STY", "STZ", "TRB", "TSB"};
    if (opcode.size() != 3) return false;
    for (std::string_view name : names)
        if (same_name_folded(opcode, name)) return true;
    return false;
}

// Visits every line even after one has changed, because compact_line also fills outside_page. The
// list is cleared first, so it describes this pass only. Returns 1 if at least one line changed,
// else 0.
int compact_direct_page(omf_segment& segment, std::vector<source_line*>& outside_page) {
    int changed = 0;
    outside_page.clear();
    for (source_line* line : ordered_lines(segment))
        if (compact_line(*line, outside_page)) changed = 1;
    return changed;
}

// For callers that need only the changed flag; the gathered lines are dropped.
int compact_direct_page(omf_segment& segment) {
    std::vector<source_line*> outside_page;
    return compact_direct_page(segment, outside_page);
}

// Stops at the first offending line, so at most one error is reported per call. Returns 1 after
// reporting it and 0 when none is found.
int check_direct_page(std::span<source_line* const> outside_page) {
    for (source_line* line : outside_page) {
        // The list holds candidates only; each is tested again in its present state, and one that
        // no longer lies outside is passed over.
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

// Builds the candidate list from the whole line chain, for callers with no list from compaction.
int check_direct_page(omf_segment& segment) {
    std::vector<source_line*> outside_page;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (lies_outside_direct_page(*line)) outside_page.push_back(line);
    return check_direct_page(outside_page);
}


/*
 * Finds the DUM blocks of a segment, marks their active lines and reports the first malformed
 * block. The check walks a list of DUM lines and, from each active one, follows the line chain to
 * its DEND. The list must be in chain order, since the two walks advance together. A result of 1
 * means an error was reported, 0 that all blocks are sound.
 */
#include "codegen/addresses.h"
#include "codegen/line_walk.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using namespace layout;

namespace {

// The format must take label, opcode, operand and file name as strings, then the line number as an
// integer, in that order. Always returns 1, so callers can return its result directly.
int report(const char* format, const source_line& dum, const char* plain) {
    console() << str_printf(format, dum.label.c_str(), dum.opcode.c_str(), dum.operand.c_str(), file_name_of(dum),
                            dum.line_number);
    report_error_at(dum, plain);
    return 1;
}

}  // namespace

// Marks every active line of each DUM ... DEND block, both ends included.
// Blocks do not nest; a DUM line inside a block is passed with the block.
int check_dum_lines(std::span<source_line* const> dum_starts) {
    for (size_t next = 0; next < dum_starts.size();) {
        source_line* dum = dum_starts[next++];
        if (!dum->active || !is_directive(*dum, "DUM")) continue;
        if (dum->operand.empty())
            return report("      => [Error] Empty DUM line : '%s  %s  %s' in file '%s' (line %d).\n", *dum,
                          "DUM without an address");
        source_line* q = dum;
        for (; q; q = q->next) {
            // Keeps the list in step with the chain, so an inactive DUM passed inside the block
            // isn't visited again by the outer loop.
            if (next < dum_starts.size() && dum_starts[next] == q) ++next;
            // Inactive lines stay unmarked, and an inactive DEND doesn't close the block.
            if (!q->active) continue;
            q->in_dum = 1;
            // The opening line is marked but must not reach the test below, which would take it
            // for a nested DUM.
            if (q == dum) continue;
            if (is_directive(*q, "DEND")) break;
            if (is_directive(*q, "DUM"))
                return report(
                    "      => [Error] DUM line with DUM found before DEND : '%s  %s  %s' in file '%s' (line %d).\n",
                    *dum, "DUM inside a DUM block, before its DEND");
        }
        // The chain ran out before a DEND; a normal end leaves q on the DEND line.
        if (!q)
            return report("      => [Error] DUM line without DEND : '%s  %s  %s' in file '%s' (line %d).\n", *dum,
                          "DUM without DEND");
    }
    return 0;
}

int check_dum_lines(omf_segment& segment) { return check_dum_lines(survey_lines(segment).dum_starts); }

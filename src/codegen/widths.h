// Register widths (MX, REP, SEP, XCE) and direct-page compaction.
#pragma once

#include <span>
#include <vector>

#include "store/records.h"

void process_widths(omf_segment& segment);
// Moves to the direct page the absolute operands below $100 that have a
// direct-page form; 1 when it moved any. `outside_page` receives, in chain
// order, the active Code lines whose direct-page operand lies past page 0,
// so that the check once the lines stop moving need not walk the segment.
int compact_direct_page(omf_segment& segment, std::vector<source_line*>& outside_page);
int compact_direct_page(omf_segment& segment);
// The same for one line, for a walk that compacts each line once it is
// encoded: true when it moved the line.
bool compact_line(source_line& line, std::vector<source_line*>& outside_page);
// Reports the first active Code line of `outside_page` whose direct-page
// operand lies past page 0; 1 when there is one.
int check_direct_page(std::span<source_line* const> outside_page);
// The same for every line of the segment.
int check_direct_page(omf_segment& segment);

// Lup loops.
#pragma once

#include <cstdint>
#include <span>

#include "expand/expansion.h"
#include "source/line_survey.h"
#include "store/records.h"

// Raises on failure, and when the segment would grow beyond `line_limit` lines.
void expand_lups(omf_segment& segment, int64_t line_limit = max_segment_lines);
// The same, surveying the final chain on the way (see line_survey.h): one
// walk over the segment's lines where expansion and survey would take two.
line_survey expand_lups_surveyed(omf_segment& segment, int64_t line_limit = max_segment_lines);
// The lines that replace one block, or none.
source_line* expand_lup(source_line& lup, source_line& end, omf_segment& segment);
// The copies of one iteration, or none when the block copies nothing.
source_line* expand_lup_iteration(source_line& lup, source_line& end, int iteration, omf_segment& segment);
source_line* copy_lup_line(const source_line& line, int iteration, omf_segment& segment);
// Takes every line of each Lup block, both ends included, out of assembly.
// `lup_starts` holds at least every LUP Directive line, in chain order.
void switch_off_lup_blocks(std::span<source_line* const> lup_starts);
// The same for every line of the segment, its lines gathered first.
void switch_off_lup_blocks(omf_segment& segment);

// Data directives: sizes and bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/records.h"

// The stage "Compute Operand Data size": every active Data line gets its size
// and a zero-filled object; raises on failure.
void compute_data_sizes(omf_segment& segment);
// The same stage in the layout passes. Every data size but a DS count reads
// only the operand text, which the passes do not change, so the first pass
// sizes every line and gathers the DS lines (in chain order), and a later
// pass sizes only those: a DS count may name labels that move.
struct data_sizing {
    bool gathered = false;
    std::vector<source_line*> ds_lines;
    // When given, at least every Data line, in chain order (a survey's
    // `data_lines`): the first sizing walks these instead of the chain. It
    // then leaves the size of the other inactive lines to the code sizing
    // run just before it, which has given them 0.
    std::optional<std::span<source_line* const>> data_lines;
};
void compute_data_sizes(omf_segment& segment, data_sizing& sizing);
// Sets `size` of one Data line; on failure leaves the reason in `message`.
// DC and DE lines raise at once.
void data_size(source_line& line, omf_segment& segment, std::string& message);

// The stage "Build Data Line", once every address is final; raises on failure.
// `data_lines` holds at least every Data and Variable line, in chain order.
void build_data_lines(omf_segment& segment, std::span<source_line* const> data_lines);
// The same for every line of the segment, its lines gathered first.
void build_data_lines(omf_segment& segment);
// Fills `object` of one Data line and adds its relocation records; on failure
// leaves the reason in `message`.
void build_data(source_line& line, omf_segment& segment, std::string& message);

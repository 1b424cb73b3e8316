// Helpers shared by macro and Lup expansion: chain splicing, the unique
// labels of one copy, and the cap on the number of lines expansion may reach.
#pragma once

#include <cstdint>

#include "source/source_file.h"
#include "store/records.h"

// Expansion stops with an error once a segment would hold more lines than
// this (about 2 GB of line records): a loop or macro tree that large is a
// mistake, and the machine must not run out of memory over it.
constexpr int64_t max_segment_lines = 4'000'000;

// Calls nested deeper than this are taken for a macro that calls itself.
constexpr int max_macro_nesting = 100;

// Lines of the segment's chain, counted once per stage and then kept up to
// date by the stage as it adds lines.
struct line_budget {
    int64_t lines = 0;
    int64_t limit = max_segment_lines;
};

int64_t count_segment_lines(omf_segment& segment);
source_line* last_of_chain(source_line* first);
// Links first..last in after `at`.
void splice_after(source_line& at, source_line* first, source_line* last);
// Gives every global label of the lines first..last (inclusive) a fresh
// generated name and follows it in their operands; local (":") and variable
// ("]") labels keep their names.
void make_labels_unique(source_line* first, source_line* last);
// The same by walking every line for every labelled line; the renaming
// above keeps it for the expansions whose errors depend on that order.
void make_labels_unique_by_walk(source_line* first, source_line* last);

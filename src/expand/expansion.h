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

// The lines a stage lets the segment's chain reach. Walking the chain to
// count its lines costs a pass over the whole segment, so the count starts
// as a bound, the records the segment's files own (every line of the chain
// is one of them), and the chain is counted only once the bound and the
// added lines could pass the limit.
struct line_budget {
    omf_segment* segment = nullptr;  // none: the chain holds no lines before the stage
    int64_t limit = max_segment_lines;
    int64_t before = 0;  // the chain's lines before the stage: exact when `counted`, else at most this many
    bool counted = true;
    int64_t added = 0;   // lines the stage has made
    int64_t linked = 0;  // of them, the lines the stage has linked into the segment's chain
};

line_budget segment_budget(omf_segment& segment, int64_t limit);
// Counts the chain once the bound no longer keeps it within the limit;
// false when it holds more lines than the limit.
bool recount_budget(line_budget& budget);
// Adds `added` lines to the budget; false when the chain would then hold
// more lines than the limit.
inline bool charge_budget(line_budget& budget, int64_t added) {
    budget.added += added;
    return budget.before + budget.added <= budget.limit || recount_budget(budget);
}
int64_t count_segment_lines(omf_segment& segment);
// The lines an expansion makes, first to last, before they are linked in
// after the line that made them (`insert_lines_after`).
struct line_chain {
    source_line* first = nullptr;
    source_line* last = nullptr;

    void append(source_line* line) {
        if (last) last->next = line;
        else first = line;
        last = line;
    }
    void prepend(source_line* line) {
        line->next = first;
        first = line;
        if (!last) last = line;
    }
};
source_line* last_of_chain(source_line* first);
// Gives every global label of the lines first..last (inclusive) a fresh
// generated name and follows it in their operands; local (":") and variable
// ("]") labels keep their names.
void make_labels_unique(source_line* first, source_line* last);
// The same by walking every line for every labelled line; the renaming
// above keeps it for the expansions whose errors depend on that order.
void make_labels_unique_by_walk(source_line* first, source_line* last);

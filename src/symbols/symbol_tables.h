// Label, equivalence and external tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "store/records.h"

// Longest text that replacing equivalence names may build (an equivalence
// value or an operand); past it the run stops with a message.
constexpr size_t max_substituted_length = 65535;

// False when no element of `text`, cut in name_mode, can be the name of an
// equivalence of the sorted (or empty) table and cutting it would drop
// nothing: the text has no quote and no blank, and none of its elements
// begins with a character that begins an equivalence name. Cheaper than the
// cut itself.
bool may_name_equivalence(std::string_view text, const store_table<equivalence>& table);

void build_external_table(omf_segment& segment);
// Adds the equivalences of the lines in `equivalences`, which holds at least
// every Equivalence line with a label, in chain order, and rewrites the values.
void build_equivalence_table(omf_segment& segment, std::span<source_line* const> equivalences);
// The same for every line of the segment, its lines gathered first.
void build_equivalence_table(omf_segment& segment);
void substitute_equivalences(omf_segment& segment);
int substitute_line_equivalences(source_line& line, omf_segment& segment);
void build_label_table(omf_segment& segment);
int check_duplicate_symbols(omf_segment& segment);

// The labels of the segment's Code and Data lines (active or not), gathered
// once so that many questions cost one walk over the chain.
struct code_data_labels {
    std::unordered_set<std::string> names;
};
code_data_labels collect_code_data_labels(omf_segment& segment);

// 1 when some Code or Data line of the segment has exactly that label.
// The first form walks the chain; the second asks a gathered index.
int is_code_or_data_label(const std::string& name, omf_segment& segment);
int is_code_or_data_label(const std::string& name, const code_data_labels& labels);

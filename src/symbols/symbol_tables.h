// Label, equivalence and external tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// The lines the external, equivalence and variable tables are built from,
// gathered in one walk over the chain: the active External, Equivalence
// and Variable lines, in chain order. Building the tables changes none of
// them, so the lists serve the three builds in turn.
struct symbol_lines {
    std::vector<source_line*> externals;
    std::vector<source_line*> equivalences;
    std::vector<source_line*> variables;
};
symbol_lines gather_symbol_lines(omf_segment& segment);
// Rebuilds tab_external from the External lines of `externals`.
void build_external_table(omf_segment& segment, std::span<source_line* const> externals);
void build_external_table(omf_segment& segment);
// Adds the equivalences of the lines in `equivalences`, which holds at least
// every Equivalence line with a label, in chain order, and rewrites the values.
void build_equivalence_table(omf_segment& segment, std::span<source_line* const> equivalences);
// The same for every line of the segment, its lines gathered first.
void build_equivalence_table(omf_segment& segment);
void substitute_equivalences(omf_segment& segment);
// What a run of substitute_equivalences learnt for a later one: the names
// of the table it used and, in chain order, the lines whose operand, as the
// run left it, names no equivalence and loses nothing to the cut.
struct substitution_memo {
    bool recorded = false;
    bool sorted = false;
    std::vector<std::string> names;
    std::vector<const source_line*> clean_lines;
};
// The first run with a memo records in it; a later run takes what it holds.
// Such a later run steps over those lines when the table holds the same
// names as before: whether an operand names an equivalence depends on
// nothing but its text and the names, and the texts have not changed since
// as long as the stages in between (macro and Lup expansion) write only the
// operands of the lines they add and free no line.
void substitute_equivalences(omf_segment& segment, substitution_memo& memo);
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

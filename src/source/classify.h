// Vocabulary tables and line classification.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

void build_vocabulary(omf_segment& segment);
// Classifies every line from `first` on that has no type yet. `expanded` is
// the macro whose expansion is classified, or none. Returns the number of
// unknown lines reported, or 1 after a nesting error.
int classify_lines(source_line* first, macro* expanded, omf_segment& segment, omf_project* project);
// The plain words of an Unknown line: the missing macro parameter, the
// opcode no table knows (with the close word, if any), or the operand without
// an opcode.
std::string unknown_line_text(const source_line& line, omf_segment& segment);
// Reports every active line still of type Unknown; returns their count.
// `unknowns` holds at least every Unknown line, in chain order.
int check_unknown_lines(omf_segment& segment, std::span<source_line* const> unknowns);
// The same for every line of the segment, its lines gathered first.
int check_unknown_lines(omf_segment& segment);
// After a DAT line with operand 1 to 8, inserts the ASC line holding the date.
void insert_date_line(source_line& dat_line);
// The distinct names of a comma-separated list, in order; empty pieces and
// repeated names are skipped, pieces are not trimmed.
std::vector<std::string> split_name_list(std::string_view operand);

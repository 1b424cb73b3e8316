// Local labels in the segment's lines: labels used once get a plain name,
// the others a generated name per scope.
#include "symbols/local_labels.h"

#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/operand_renames.h"

namespace {

bool is_eligible(const source_line& line) { return line.active && line.type != line_type::comment; }

bool is_local(std::string_view label) { return !label.empty() && label[0] == ':'; }

// A line that opens a scope: an ordinary label on an eligible line. Labels
// made from local labels used once do not open scopes, so that they do not
// cut the scope of the local labels around them.
bool opens_scope(const source_line& line) {
    return is_eligible(line) && !line.label.empty() && line.label[0] != ':' && line.label[0] != ']' &&
           line.from_local_label != 1;
}

bool has_renamable_operand(const source_line& line) {
    return line.type == line_type::code || line.type == line_type::data || line.type == line_type::macro;
}

// The lines from `first` to `last` included (to the end when `last` is none
// or not in the chain).
std::vector<source_line*> collect_lines(source_line* first, source_line* last) {
    std::vector<source_line*> lines;
    for (source_line* line = first; line; line = line->next) {
        lines.push_back(line);
        if (line == last) break;
    }
    return lines;
}

// A local label defined on exactly one eligible line becomes the same name
// with "_" instead of ":", unless that name is already a label; every line
// of the segment sees the new name. Only local labels are counted, and only
// labels beginning with "_" can be taken already: the names are views of
// the labels, which stay as they are until every name is chosen.
void rename_single_locals(const std::vector<source_line*>& lines) {
    std::unordered_map<std::string_view, int> local_count;
    std::unordered_set<std::string_view> underscored;
    for (source_line* line : lines) {
        if (!is_eligible(*line) || line->label.empty()) continue;
        if (line->label[0] == ':') ++local_count[line->label];
        else if (line->label[0] == '_') underscored.insert(line->label);
    }
    operand_renames renames;
    std::unordered_map<std::string, std::string> new_labels;
    for (source_line* line : lines) {
        if (!is_eligible(*line) || !is_local(line->label) || local_count[line->label] != 1) continue;
        std::string candidate = "_" + line->label.substr(1);
        if (underscored.count(candidate)) continue;
        renames.set(line->label, candidate, new_labels.size());
        new_labels.emplace(line->label, candidate);
    }
    if (new_labels.empty()) return;
    for (source_line* line : lines) {
        if (is_local(line->label)) {
            auto it = new_labels.find(std::string(line->label));
            if (it != new_labels.end()) {
                line->label = it->second;
                line->from_local_label = 1;
            }
        }
        if (has_renamable_operand(*line)) renames.apply(line->operand, name_mode, line);
    }
}

// The first ordinary label must not be a local one. Returns its position,
// lines.size() when there is none, or -1 after the message.
long find_first_global(const std::vector<source_line*>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const source_line& line = *lines[i];
        if (!is_eligible(line) || line.label.empty() || line.label[0] == ']' || line.from_local_label == 1)
            continue;
        if (is_local(line.label)) {
            console() << str_printf("      => [Error] Wrong Local Label : '%s' in file '%s' (line %d).\n",
                                    line.label.c_str(), file_name_of(line), line.line_number);
            report_error_at(line, str_printf("local label '%s' before the first global label", line.label.c_str()));
            return -1;
        }
        return static_cast<long>(i);
    }
    return static_cast<long>(lines.size());
}

// Gives the local labels of lines[begin..end] generated names and rewrites
// the scope's operands. A local label defined twice in one scope is reached
// through its first definition.
void rename_scope(const std::vector<source_line*>& lines, size_t begin, size_t end, operand_renames& renames) {
    renames.clear();
    size_t rank = 0;
    for (size_t i = begin; i <= end; ++i) {
        source_line& line = *lines[i];
        if (!line.active || !is_local(line.label)) continue;
        std::string name = new_anonid();
        if (!renames.has(line.label)) renames.set(line.label, name, rank++);
        line.label = name;
        line.from_local_label = 1;
    }
    for (size_t i = begin; i <= end; ++i)
        if (has_renamable_operand(*lines[i])) renames.apply(lines[i]->operand, name_mode, lines[i]);
}

bool scope_has_locals(const std::vector<source_line*>& lines, size_t begin, size_t end) {
    for (size_t i = begin; i <= end; ++i)
        if (is_eligible(*lines[i]) && is_local(lines[i]->label) && lines[i]->from_local_label != 1) return true;
    return false;
}

}  // namespace

int rename_local_source(source_line* first, source_line* last) {
    std::vector<source_line*> lines = collect_lines(first, last);
    rename_single_locals(lines);
    long start = find_first_global(lines);
    if (start < 0) return 1;
    size_t begin = static_cast<size_t>(start);
    operand_renames renames;  // one set, emptied for each scope
    while (begin < lines.size()) {
        size_t end = begin + 1;
        while (end < lines.size() && !opens_scope(*lines[end])) ++end;
        if (end == lines.size()) --end;
        if (scope_has_locals(lines, begin, end)) rename_scope(lines, begin, end, renames);
        if (end == begin) break;
        begin = end;
    }
    return 0;
}

int rename_local_labels(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (master && master->first_line && rename_local_source(master->first_line, nullptr) != 0) return 1;
    for (int64_t i = 1; i <= table_count(segment.tab_macro); ++i) rename_local_macro(*table_get(segment.tab_macro, i));
    return 0;
}

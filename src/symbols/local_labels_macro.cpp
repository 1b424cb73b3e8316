// Local labels in a macro body: a generated name per scope, so that every
// expansion of the body later gets its own copies of them.
#include <string>
#include <vector>

#include "expr/element.h"
#include "source/source_file.h"
#include "symbols/local_labels.h"
#include "symbols/operand_renames.h"

namespace {

bool is_local(const std::string& label) { return !label.empty() && label[0] == ':'; }

bool ends_scope(const macro_line& line) {
    return !line.label.empty() && line.label[0] != ':' && line.label[0] != ']';
}

void rename_body_scope(std::vector<macro_line>& lines, size_t begin, size_t end) {
    operand_renames renames;
    size_t rank = 0;
    for (size_t i = begin; i <= end; ++i) {
        if (!is_local(lines[i].label)) continue;
        const anonid_text name = next_anonid();
        if (!renames.has(lines[i].label)) renames.set(lines[i].label, name.view(), rank++);
        lines[i].label = name.view();
    }
    if (renames.empty()) return;
    for (size_t i = begin; i <= end; ++i) renames.apply(lines[i].operand, name_mode, nullptr);
}

}  // namespace

// The first scope starts at the first label that is not a variable label,
// local or not; each scope ends at the next ordinary label, included.
void rename_local_macro(macro& body) {
    std::vector<macro_line>& lines = body.lines;
    size_t begin = 0;
    while (begin < lines.size() && (lines[begin].label.empty() || lines[begin].label[0] == ']')) ++begin;
    while (begin < lines.size()) {
        size_t end = begin + 1;
        while (end < lines.size() && !ends_scope(lines[end])) ++end;
        if (end == lines.size()) --end;
        rename_body_scope(lines, begin, end);
        if (end == begin) break;
        begin = end;
    }
}

/*
 * Finds unused labels in two steps: the operands of the segment's lines are cut into a set of
 * names, then tab_label is filtered against it. The comparison is exact, so a mention in another
 * case does not count as a use.
 */
#include "symbols/unused_labels.h"

#include <string_view>
#include <unordered_set>

#include "expr/element_cutter.h"

namespace {

// Every name that an operand of any line mentions, switched-off lines and
// macro definitions included: a label used only there is still meant.
std::unordered_set<std::string_view> mentioned_names(omf_segment& segment) {
    // The set holds views, not copies, so the text behind them must stay unchanged until the
    // look-ups are done.
    std::unordered_set<std::string_view> names;
    std::vector<std::string_view> elements;
    for (const auto& file : segment.source_files)
        for (const auto& line : file->owned_lines) {
            elements.clear();
            if (!cut_elements(line->operand, name_mode, elements)) continue;
            names.insert(elements.begin(), elements.end());
        }
    return names;
}

bool counts_as_user_label(const label& entry) {
    const source_line* line = entry.line;
    // The null test has to stand before the tests that read the line.
    if (entry.global || !line || !line->active || line->call_parameters_given != source_line::not_from_call || line->type == line_type::global) return false;
    return !entry.name.starts_with("anonid_");
}

}  // namespace

std::vector<const label*> unused_labels(omf_segment& segment) {
    const std::unordered_set<std::string_view> names = mentioned_names(segment);
    std::vector<const label*> unused;
    for (const auto& entry : segment.tab_label.entries)
        if (counts_as_user_label(*entry) && !names.count(entry->name)) unused.push_back(entry.get());
    return unused;
}

/*
 * Builds the text for an undefined label, with a suggested spelling when one known name is clearly
 * nearest. undefined_label_text gathers names from the segment's label, equivalence and external
 * tables, closest_name ranks them by name_distance, and reach_of limits how far a suggestion may
 * be. The tables are only read, so the suggestions depend on what they hold at the time of the
 * call.
 */
#include "symbols/name_suggestion.h"

#include <algorithm>

#include "store/message.h"
#include "store/store.h"

namespace {

// Generated names ("anonid_N") stand for local, variable and macro labels;
// the user never wrote them.
bool is_written_name(std::string_view name) { return !name.empty() && !name.starts_with("anonid_"); }

int reach_of(std::string_view name) {
    if (name.size() <= 5) return 1;
    return name.size() <= 9 ? 2 : 3;
}

}  // namespace

// Optimal string alignment distance over three rows of the table.
int name_distance(std::string_view a, std::string_view b) {
    const size_t n = b.size();
    std::vector<int> before(n + 1), previous(n + 1), current(n + 1);
    // Row 0: reaching the first j letters of b from nothing takes j insertions.
    for (size_t j = 0; j <= n; ++j) previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= n; ++j) {
            const int cost = folded_letter(a[i - 1]) == folded_letter(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one edit instead of two, so "LOPO" is 1 from "LOOP".
            // This needs the row two back.
            if (i > 1 && j > 1 && folded_letter(a[i - 1]) == folded_letter(b[j - 2]) && folded_letter(a[i - 2]) == folded_letter(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // After both swaps `before` and `previous` hold the last two rows, and `current` holds an
        // old row to overwrite.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    const int distance = previous[n];
    // Letters compare folded, so names that differ only in case would score 0; they count as 1.
    return distance == 0 && a != b ? 1 : distance;
}

std::optional<std::string> closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
    // One past the reach, so the strict test below admits a distance equal to it: up to 2 for a
    // name of six letters.
    int best = reach_of(name) + 1;
    std::optional<std::string_view> found;
    bool tied = false;
    for (std::string_view candidate : candidates) {
        if (candidate == name) continue;
        const int distance = name_distance(name, candidate);
        if (distance < best) {
            best = distance;
            found = candidate;
            tied = false;
        } else if (distance == best && found && candidate != *found) {
            // "LOP" is 1 from both "LOOP" and "TOP", so neither is offered. The same name met
            // twice is no tie, and a nearer name clears one.
            tied = true;
        }
    }
    if (!found || tied) return std::nullopt;
    return std::string(*found);
}

std::string undefined_label_text(std::string_view name, omf_segment& segment) {
    std::vector<std::string_view> candidates;
    for (const auto& entry : segment.tab_label.entries)
        if (is_written_name(entry->name)) candidates.push_back(entry->name);
    for (const auto& entry : segment.tab_equivalence.entries) candidates.push_back(entry->name);
    for (const auto& entry : segment.tab_external.entries) candidates.push_back(entry->name);
    // A string_view need not end in a null, so the length is passed along.
    std::string text = str_printf("undefined label '%.*s'", static_cast<int>(name.size()), name.data());
    if (std::optional<std::string> close = closest_name(name, candidates))
        text += str_printf("; did you mean '%s'?", close->c_str());
    return text;
}

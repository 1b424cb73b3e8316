#include "symbols/operand_renames.h"

#include "expr/element.h"

namespace {

void count_up(auto& counts, auto key) { ++counts[key]; }

void count_down(auto& counts, auto key) {
    auto it = counts.find(key);
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace

void operand_renames::set(const std::string& name, const std::string& replacement, size_t rank) {
    if (name.empty()) return;
    auto [it, inserted] = names_.try_emplace(name);
    it->second = rename{replacement, rank};
    if (inserted) {
        count_up(lengths_, name.size());
        count_up(first_chars_, name[0]);
    }
}

void operand_renames::erase(const std::string& name) {
    if (names_.erase(name) == 0) return;
    count_down(lengths_, name.size());
    count_down(first_chars_, name[0]);
}

// Every name is looked for as a substring, as `replace_element` does before
// it splits: only at the positions holding a first character of some name,
// and only with the lengths the names have.
const std::pair<const std::string, operand_renames::rename>* operand_renames::next_occurring(
    std::string_view text, size_t after, bool first) const {
    const std::pair<const std::string, rename>* best = nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!first_chars_.count(text[i])) continue;
        for (const auto& [length, count] : lengths_) {
            if (length > text.size() - i) break;
            auto it = names_.find(text.substr(i, length));
            if (it == names_.end()) continue;
            size_t rank = it->second.rank;
            if ((first || rank > after) && (!best || rank < best->second.rank)) best = &*it;
        }
    }
    return best;
}

bool operand_renames::apply(std::string& text, int mode, const source_line* line) const {
    if (names_.empty() || text.empty()) return false;
    bool changed = false;
    size_t after = 0;
    bool first = true;
    while (const auto* hit = next_occurring(text, after, first)) {
        std::string rebuilt = replace_element(text, hit->first, hit->second.replacement, mode, line);
        if (rebuilt != text) {
            text = std::move(rebuilt);
            changed = true;
        }
        after = hit->second.rank;
        first = false;
    }
    return changed;
}

bool operand_renames::apply(compact_string& text, int mode, const source_line* line) const {
    if (names_.empty() || text.empty() || !next_occurring(text.view(), 0, true)) return false;
    std::string rewritten(text.view());
    if (!apply(rewritten, mode, line)) return false;
    text = rewritten;
    return true;
}

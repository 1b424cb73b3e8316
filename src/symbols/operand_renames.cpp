#include "symbols/operand_renames.h"

#include <algorithm>
#include <cstring>

#include "expr/element.h"
#include "expr/element_cutter.h"

operand_renames::entry* operand_renames::find(std::string_view name) const {
    if (used_ > few_names) {
        auto it = names_.find(name);
        return it == names_.end() ? nullptr : it->second;
    }
    for (size_t i = 0; i < used_; ++i)
        if (pool_[i].name == name) return const_cast<entry*>(&pool_[i]);
    return nullptr;
}

void operand_renames::set(std::string_view name, std::string_view replacement, size_t rank) {
    if (name.empty()) return;
    if (entry* known = find(name)) {
        known->replacement = replacement;
        known->rank = rank;
        return;
    }
    if (used_ == pool_.size()) pool_.emplace_back();
    entry& added = pool_[used_++];
    added.name = name;
    added.replacement = replacement;
    added.rank = rank;
    if (used_ == few_names + 1)
        for (size_t i = 0; i < used_; ++i) names_.emplace(pool_[i].name, &pool_[i]);
    else if (used_ > few_names + 1)
        names_.emplace(added.name, &added);
    auto place = std::upper_bound(by_length_.begin(), by_length_.end(), name.size(),
                                  [](size_t size, const entry* e) { return size < e->name.size(); });
    by_length_.insert(place, &added);
    auto length = std::lower_bound(lengths_.begin(), lengths_.end(), std::make_pair(name.size(), size_t{0}));
    if (length != lengths_.end() && length->first == name.size()) ++length->second;
    else lengths_.insert(length, {name.size(), 1});
    if (first_chars_[static_cast<unsigned char>(name[0])]++ == 0) {
        ++distinct_first_chars_;
        only_first_char_ = name[0];
    }
}

void operand_renames::drop(entry* e) {
    entry* last = &pool_[used_ - 1];
    if (used_ > few_names) {
        names_.erase(e->name);
        if (e != last) names_.erase(last->name);
    }
    if (e != last) {
        std::swap(*e, *last);
        *std::find(by_length_.begin(), by_length_.end(), last) = e;
        if (used_ > few_names) names_.emplace(e->name, e);
    }
    --used_;
    if (used_ == few_names) names_.clear();
}

void operand_renames::erase(std::string_view name) {
    entry* e = find(name);
    if (!e) return;
    const std::string erased = e->name;
    by_length_.erase(std::find(by_length_.begin(), by_length_.end(), e));
    drop(e);
    auto length = std::lower_bound(lengths_.begin(), lengths_.end(), std::make_pair(erased.size(), size_t{0}));
    if (--length->second == 0) lengths_.erase(length);
    if (--first_chars_[static_cast<unsigned char>(erased[0])] != 0) return;
    if (--distinct_first_chars_ != 1) return;
    for (size_t c = 0; c < first_chars_.size(); ++c)
        if (first_chars_[c]) only_first_char_ = static_cast<char>(c);
}

void operand_renames::clear() {
    for (size_t i = 0; i < used_; ++i) first_chars_[static_cast<unsigned char>(pool_[i].name[0])] = 0;
    used_ = 0;
    names_.clear();
    by_length_.clear();
    lengths_.clear();
    distinct_first_chars_ = 0;
}

bool operand_renames::may_begin_at(std::string_view text, size_t i) const {
    return first_chars_[static_cast<unsigned char>(text[i])] != 0 && text.size() - i >= lengths_.front().first;
}

// Most operands hold none of the names' first characters: with a single
// first character (":" for local labels, "]" for variable labels) one
// memchr tells.
size_t operand_renames::next_candidate(std::string_view text, size_t from) const {
    if (distinct_first_chars_ == 1) {
        if (from >= text.size()) return std::string_view::npos;
        const void* hit = std::memchr(text.data() + from, only_first_char_, text.size() - from);
        if (!hit) return std::string_view::npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        return text.size() - at < lengths_.front().first ? std::string_view::npos : at;
    }
    for (; from < text.size(); ++from)
        if (may_begin_at(text, from)) return from;
    return std::string_view::npos;
}

// Every name is looked for as a substring, as `replace_element` does before
// it splits: only at the positions holding a first character of some name,
// and only with the lengths the names have.
const operand_renames::entry* operand_renames::next_occurring(std::string_view text, size_t after,
                                                              bool first) const {
    if (used_ <= few_names) return next_occurring_among_few(text, after, first);
    const entry* best = nullptr;
    for (size_t i = next_candidate(text, 0); i != std::string_view::npos; i = next_candidate(text, i + 1)) {
        for (const auto& [length, count] : lengths_) {
            if (length > text.size() - i) break;
            auto it = names_.find(text.substr(i, length));
            if (it == names_.end()) continue;
            size_t rank = it->second->rank;
            if ((first || rank > after) && (!best || rank < best->rank)) best = it->second;
        }
    }
    return best;
}

// The same matches in the same order as the look-ups by length: at one
// position at most one name of each length occurs.
const operand_renames::entry* operand_renames::next_occurring_among_few(std::string_view text, size_t after,
                                                                        bool first) const {
    const entry* best = nullptr;
    for (size_t i = next_candidate(text, 0); i != std::string_view::npos; i = next_candidate(text, i + 1)) {
        for (const entry* e : by_length_) {
            const std::string& name = e->name;
            if (name.size() > text.size() - i) break;
            if (name[0] != text[i] || !same_exact_name(text.substr(i, name.size()), name)) continue;
            size_t rank = e->rank;
            if ((first || rank > after) && (!best || rank < best->rank)) best = e;
        }
    }
    return best;
}

bool operand_renames::apply(std::string& text, int mode, const source_line* line) const {
    if (used_ == 0 || text.empty() || next_candidate(text, 0) == std::string_view::npos) return false;
    return apply_from(next_occurring(text, 0, true), text, mode, line);
}

// The renames from `hit`, the occurring name of lowest rank, on.
bool operand_renames::apply_from(const entry* hit, std::string& text, int mode, const source_line* line) const {
    bool changed = false;
    for (; hit; hit = next_occurring(text, hit->rank, false)) {
        std::string rebuilt = replace_element(text, hit->name, hit->replacement, mode, line);
        if (rebuilt != text) {
            text = std::move(rebuilt);
            changed = true;
        }
    }
    return changed;
}

// The first name found is kept for the rewriting of the copy, so that the
// operands that hold one are not searched twice.
bool operand_renames::apply_to_field(compact_string& text, int mode, const source_line* line) const {
    const entry* hit = next_occurring(text.view(), 0, true);  // none without a candidate position
    if (!hit) return false;
    // An operand that is the name alone (a branch to a local label, mostly)
    // is one element: it becomes the replacement, unless a later rename
    // occurs in that, which the general walk then takes.
    const std::string& replacement = hit->replacement;
    if (text == hit->name && is_single_element(text.view(), mode) &&
        !next_occurring(replacement, hit->rank, false)) {
        if (text == replacement) return false;
        text = replacement;
        return true;
    }
    std::string rewritten(text.view());
    if (!apply_from(hit, rewritten, mode, line)) return false;
    text = rewritten;
    return true;
}

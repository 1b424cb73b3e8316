// A set of label renames applied to operands in one walk over the lines,
// instead of one walk per renamed label.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/records.h"

class operand_renames {
public:
    // Adds or replaces the rename of `name`; `rank` orders the renames
    // applied to one operand (lower first), as if each had been applied to
    // the whole chain on its own, one after the other.
    void set(std::string_view name, std::string_view replacement, size_t rank);
    void erase(std::string_view name);
    void clear();
    bool empty() const { return used_ == 0; }
    bool has(std::string_view name) const { return find(name) != nullptr; }

    // Rewrites `text` with `replace_element` for every name that occurs in
    // it, in rank order; true when the text changed.
    bool apply(std::string& text, int mode, const source_line* line) const;
    // The same for a line's field, copied out only when some name occurs.
    // Most fields hold no first character of a name: that much is told here.
    bool apply(compact_string& text, int mode, const source_line* line) const {
        if (used_ == 0 || text.empty()) return false;
        if (distinct_first_chars_ == 1) {
            const std::string_view field = text.view();  // one look-up for the start and the size
            if (!std::memchr(field.data(), only_first_char_, field.size())) return false;
        }
        return apply_to_field(text, mode, line);
    }

private:
    struct entry {
        std::string name;
        std::string replacement;
        size_t rank = 0;
    };
    struct name_hash {
        size_t operator()(std::string_view s) const { return exact_name_hash(s); }
    };
    // The entry of `name`, or none.
    entry* find(std::string_view name) const;
    // Moves the last entry into the place of `e` and drops the last.
    void drop(entry* e);
    // Whether some name may begin at text[i]: a first character of a name,
    // with room for the shortest name.
    bool may_begin_at(std::string_view text, size_t i) const;
    // The first position from `from` at which some name may begin; npos
    // when there is none.
    size_t next_candidate(std::string_view text, size_t from) const;
    // The occurring name of lowest rank above `after`; none when there is none.
    const entry* next_occurring(std::string_view text, size_t after, bool first) const;
    bool apply_from(const entry* hit, std::string& text, int mode, const source_line* line) const;
    bool apply_to_field(compact_string& text, int mode, const source_line* line) const;

    // The occurring names among a few, compared one by one in length order
    // instead of looked up for every length.
    const entry* next_occurring_among_few(std::string_view text, size_t after, bool first) const;

    static constexpr size_t few_names = 8;
    // The renames are the first `used_` entries of the pool, whose records
    // are kept when the set is emptied, so that a set emptied and filled
    // again for every scope allocates nothing once it has held its most.
    // Past few_names they are also found through `names_` (empty below).
    std::deque<entry> pool_;
    size_t used_ = 0;
    std::unordered_map<std::string_view, entry*, name_hash> names_;
    std::vector<const entry*> by_length_;  // every name, shortest first
    std::vector<std::pair<size_t, size_t>> lengths_;  // (name length, how many names have it), ascending
    std::array<uint32_t, 256> first_chars_{};         // how many names begin with each character
    size_t distinct_first_chars_ = 0;
    char only_first_char_ = 0;  // the one first character, while there is only one
};

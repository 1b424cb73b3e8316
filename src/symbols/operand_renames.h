// A set of label renames applied to operands in one walk over the lines,
// instead of one walk per renamed label.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/records.h"

class operand_renames {
public:
    // Adds or replaces the rename of `name`; `rank` orders the renames
    // applied to one operand (lower first), as if each had been applied to
    // the whole chain on its own, one after the other.
    void set(const std::string& name, const std::string& replacement, size_t rank);
    void erase(const std::string& name);
    bool empty() const { return names_.empty(); }
    bool has(const std::string& name) const { return names_.count(name) != 0; }

    // Rewrites `text` with `replace_element` for every name that occurs in
    // it, in rank order; true when the text changed.
    bool apply(std::string& text, int mode, const source_line* line) const;
    // The same for a line's field, copied out only when some name occurs.
    bool apply(compact_string& text, int mode, const source_line* line) const;

private:
    struct rename {
        std::string replacement;
        size_t rank = 0;
    };
    struct name_hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The occurring name of lowest rank above `after`; none when there is none.
    const std::pair<const std::string, rename>* next_occurring(std::string_view text, size_t after,
                                                               bool first) const;

    std::unordered_map<std::string, rename, name_hash, std::equal_to<>> names_;
    std::map<size_t, size_t> lengths_;  // name length -> how many names have it
    std::map<char, size_t> first_chars_;  // first character -> how many names have it
};

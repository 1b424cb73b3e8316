// Cutting an operand into elements.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

enum split_mode : int {
    name_mode = 0,
    variable_mode = 1,
    expression_mode = 2,
    list_mode = 3,
};

using tab_element = std::vector<std::string>;

// None when the text holds an unterminated string (the message is printed).
// `line` is none for text from a macro definition. Elements have no length
// limit.
std::optional<tab_element> split_operand(std::string_view text, int mode, const source_line* line);
// The same cut without copies: every element is a contiguous piece of `text`,
// so the views stay valid as long as `text` does. False (message printed)
// on an unterminated string; `elements` is cleared first.
bool split_operand_views(std::string_view text, int mode, const source_line* line,
                         std::vector<std::string_view>& elements);

namespace element_separators {

// One table per split mode: which characters end an element. Looked up once
// per character of every operand cut, so a table instead of a search, and
// inline because the cut is the inner loop of several stages.
using table = std::array<bool, 256>;

constexpr table of(std::string_view characters) {
    table t{};
    for (char c : characters) t[static_cast<unsigned char>(c)] = true;
    return t;
}

inline constexpr std::array<table, 4> tables{
    of(" !#%&()*+,-./;<=>[]^{|}"),  // name_mode
    of(" !#%&()*+,-./;<=>[^{|}"),   // variable_mode
    of(" \t\n!#&*+-./<=>{}"),        // expression_mode
    of(","),                        // list_mode
};

}  // namespace element_separators

inline bool is_separator(char c, int mode) {
    if (mode < name_mode || mode > list_mode) return false;
    return element_separators::tables[static_cast<size_t>(mode)][static_cast<unsigned char>(c)];
}
// The text with every whole element equal to `name` replaced. When nothing
// changes the result is the input text itself and `changed` is false; it is
// true whenever the returned text differs from the input. Raises when the
// text cannot be split.
std::string replace_element(std::string_view text, std::string_view name, std::string_view replacement, int mode,
                            const source_line* line, bool* changed = nullptr);

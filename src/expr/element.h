// Cutting an operand into elements.
#pragma once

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
bool is_separator(char c, int mode);
// The text with every whole element equal to `name` replaced. When nothing
// changes the result is the input text itself and `changed` is false; it is
// true whenever the returned text differs from the input. Raises when the
// text cannot be split.
std::string replace_element(const std::string& text, const std::string& name, const std::string& replacement,
                            int mode, const source_line* line, bool* changed = nullptr);

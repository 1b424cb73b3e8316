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
// `line` is none for text from a macro definition.
std::optional<tab_element> split_operand(std::string_view text, int mode, const source_line* line);
bool is_separator(char c, int mode);
// The text with every whole element equal to `name` replaced; the input text
// itself when nothing had to change (`changed` tells which).
std::string replace_element(const std::string& text, const std::string& name, const std::string& replacement,
                            int mode, const source_line* line, bool* changed = nullptr);

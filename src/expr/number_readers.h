// Readers of the number and character forms of an expression element. Each
// reports failure apart from its value (every 64-bit value is a valid
// result); a failure message names the whole element as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Optional "-", then decimal digits; saturates at the 64-bit limits.
bool parse_decimal(std::string_view digits, int64_t& value);
// Text after "$": optional "-", then hexadecimal digits (the last 16 count).
bool parse_hexadecimal(std::string_view digits, int64_t& value);
// Text after "%": "0", "1" and "_" (skipped); the last 64 digits count.
bool parse_binary(std::string_view digits, int64_t& value);
// 'c', "c", 'cd' or "cd": bit 7 cleared between apostrophes, set between
// double quotes.
bool parse_character(std::string_view text, int64_t& value);

// The element without its leading "#" characters.
inline std::string_view skip_hashes(std::string_view element) {
    size_t i = 0;
    while (i < element.size() && element[i] == '#') ++i;
    return element.substr(i);
}

enum class constant_read { not_constant, read, failed };
// Reads an element that begins (after its "#" characters) with a quote, "%"
// or "$"; anything else is not a constant and is left to the symbol lookups.
constant_read read_constant(std::string_view element, int64_t& value, std::string& message);
// The decimal form of an element that names no symbol.
bool read_decimal_element(std::string_view element, int64_t& value, std::string& message);

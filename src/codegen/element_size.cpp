// How many bytes one written value element takes, judged from its written
// form alone (number of digits, characters), not from a computed value.
#include <cstdint>

#include "codegen/instruction.h"
#include "store/store.h"

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Up to 255 (and any negative value) is one byte, then 2 and 3 bytes; a
// larger number is not a decimal element.
std::optional<int> decimal_element_size(std::string_view element) {
    size_t start = !element.empty() && element[0] == '-' ? 1 : 0;
    if (start == element.size()) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = start; i < element.size(); ++i) {
        char c = element[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (value <= 0xFFFFFFFF) value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (start == 1 && value != 0) return 1;
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFF) return 3;
    return std::nullopt;
}

// Two digits a byte, leading zeros included ($0012 is two bytes). With a
// minus sign the digits of the value's own hexadecimal form count instead.
std::optional<int> hexadecimal_element_size(std::string_view element) {
    if (element.size() < 2 || element[0] != '$') return std::nullopt;
    bool negative = element[1] == '-';
    std::string_view digits = element.substr(negative ? 2 : 1);
    for (char c : digits)
        if (!is_hex_digit(c)) return std::nullopt;
    size_t n = digits.size();
    if (negative) {
        // The digits of the value itself: without its leading zeros.
        size_t first = digits.find_first_not_of('0');
        n = first == std::string_view::npos ? 1 : digits.size() - first;
    }
    if (n % 2 == 1) ++n;
    if (n / 2 > 4) return std::nullopt;
    return static_cast<int>(n / 2);
}

// Up to 8 digits is one byte, 16 two, 24 three; "_" only separates.
std::optional<int> binary_element_size(std::string_view element) {
    if (element.size() < 2 || element[0] != '%') return std::nullopt;
    size_t digits = 0;
    for (char c : element.substr(1)) {
        if (c == '0' || c == '1') ++digits;
        else if (c != '_') return std::nullopt;
    }
    if (digits == 0 || digits > 24) return std::nullopt;
    return static_cast<int>((digits + 7) / 8);
}

// One or two characters between matching quotes.
std::optional<int> character_element_size(std::string_view element) {
    if (element.size() < 3 || element.size() > 4) return std::nullopt;
    char quote = element[0];
    if ((quote != '\'' && quote != '"') || element.back() != quote) return std::nullopt;
    return static_cast<int>(element.size() - 2);
}

// A "]name" that is a variable: sized by its current value.
std::optional<int> variable_element_size(std::string_view element, omf_segment& segment) {
    if (element.size() < 2 || element[0] != ']') return std::nullopt;
    const variable* found = table_find(segment.tab_variable, element);
    if (!found) return std::nullopt;
    return variable_size(*found);
}

int variable_size(const variable& entry) {
    if (entry.value < 256) return 1;
    if (entry.value < 65536) return 2;
    return 3;
}

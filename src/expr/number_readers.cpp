/*
 * Turns the text of one expression element into a 64-bit value. read_constant drops the leading
 * "#" characters and lets the next one choose the parser; an element it calls not_constant can
 * still go to read_decimal_element. Each parser writes its value as its last step, so a failed
 * read leaves the caller's value as it was. Failure messages quote the element with its "#"
 * characters.
 */
#include "expr/number_readers.h"

#include <limits>

#include "expr/expression.h"
#include "store/message.h"

namespace {

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The copy supplies the terminating null that "%s" needs and a string_view lacks.
std::string element_message(const char* format, std::string_view element) {
    return str_printf(format, std::string(element).c_str());
}

}  // namespace

bool parse_decimal(std::string_view digits, int64_t& value) {
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return false;
    // The magnitude is kept in 64 unsigned bits; past the limit it stays there.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tests magnitude * 10 + d > limit without overflowing. For the positive limit,
        // 922337203685477580 followed by 7 still fits, while followed by 8 it saturates. Digits
        // after that are still checked, so a stray letter fails even then.
        if (magnitude > (limit - d) / 10)
            magnitude = limit;
        else
            magnitude = magnitude * 10 + d;
    }
    // Subtracting unsigned lets a magnitude of 2^63 become the lowest 64-bit value, which a signed
    // negation could not produce.
    value = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
    return true;
}

bool parse_hexadecimal(std::string_view digits, int64_t& value) {
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return false;
    uint64_t bits = 0;
    for (char c : digits) {
        int d = hex_digit_value(c);
        if (d < 0) return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1 * 16 + 15 = 31, and sixteen
        // "F" digits give -1.
        bits = (bits << 4) | static_cast<uint64_t>(d);
    }
    value = static_cast<int64_t>(negative ? uint64_t{0} - bits : bits);
    return true;
}

bool parse_binary(std::string_view digits, int64_t& value) {
    uint64_t bits = 0;
    bool any = false;
    for (char c : digits) {
        if (c == '_') continue;
        if (c != '0' && c != '1') return false;
        bits = (bits << 1) | static_cast<uint64_t>(c - '0');
        any = true;
    }
    // Without this, an empty text or a lone "_" would read as 0.
    if (!any) return false;
    value = static_cast<int64_t>(bits);
    return true;
}

bool parse_character(std::string_view text, int64_t& value) {
    if (text.size() != 3 && text.size() != 4) return false;
    char quote = text.front();
    if ((quote != '\'' && quote != '"') || text.back() != quote) return false;
    std::string_view inner = text.substr(1, text.size() - 2);
    for (char c : inner)
        if (c < ' ' || c > '~') return false;
    // The first character is the low byte: 'AB' gives 0x41 + 256 * 0x42 = 0x4241, and "AB" gives
    // 0xC2C1.
    int64_t bytes = static_cast<unsigned char>(inner[0]);
    int64_t mask = 0x7F, high = 0x80;
    if (inner.size() == 2) {
        bytes += 256 * static_cast<unsigned char>(inner[1]);
        mask = 0x7F7F;
        high = 0x8080;
    }
    value = quote == '\'' ? (bytes & mask) : (bytes | high);
    return true;
}

constant_read read_constant(std::string_view element, int64_t& value, std::string& message) {
    std::string_view text = skip_hashes(element);
    if (text.empty()) return constant_read::not_constant;
    // The first character settles the form: a malformed constant fails here instead of being
    // passed on as a possible symbol name.
    switch (text[0]) {
    case '\'':
    case '"':
        if (parse_character(text, value)) return constant_read::read;
        message = element_message("'%s' can't be translated as an ascii expression", element);
        return constant_read::failed;
    case '%':
        if (parse_binary(text.substr(1), value)) return constant_read::read;
        message = element_message("'%s' can't be translated as a binary expression", element);
        return constant_read::failed;
    case '$':
        if (parse_hexadecimal(text.substr(1), value)) return constant_read::read;
        message = element_message("'%s' can't be translated as a hexadecimal expression", element);
        return constant_read::failed;
    default:
        return constant_read::not_constant;
    }
}

bool read_decimal_element(std::string_view element, int64_t& value, std::string& message) {
    if (parse_decimal(skip_hashes(element), value)) return true;
    message = element_message("'%s' can't be translated as a numeric expression", element);
    return false;
}

std::string value_txt(int64_t value) { return std::to_string(value); }

// The small readers of link-file operands: numbers, ProDOS names, source
// paths and quoted names.
#include <cctype>

#include "link/link_file.h"

namespace {

// The mask is built in 64 bits, and widths of 32 or more just drop the high half. Width 8 turns
// 0x1FF into 0xFF. The width is a shift count, so it must not be negative.
uint32_t cut_to_width(uint64_t value, int width) {
    if (width >= 32) return static_cast<uint32_t>(value);
    return static_cast<uint32_t>(value & ((uint64_t{1} << width) - 1));
}

// The -1 for any other character is what ends the hexadecimal loop in read_link_number.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Binary digits are read from the right-hand end, so separators such as "_"
// between them change nothing.
uint32_t read_link_number(const std::string& text, int width) {
    // An optional "#" comes first, then "$" or "%" picks the base. Hexadecimal and decimal reading
    // stops at the first character that is not a digit, without an error, and a text with no
    // digits gives 0.
    size_t at = 0;
    if (at < text.size() && text[at] == '#') ++at;
    uint64_t value = 0;
    if (at < text.size() && text[at] == '$') {
        for (++at; at < text.size() && hex_digit(text[at]) >= 0; ++at)
            value = value * 16 + static_cast<uint64_t>(hex_digit(text[at]));
    } else if (at < text.size() && text[at] == '%') {
        uint64_t power = 1;
        // The index stays one past the character read, so the unsigned count never drops below
        // zero. "%10_1" adds 1, skips "_", doubles the power for 0, then adds 4, giving 5.
        for (size_t i = text.size(); i > at + 1; --i) {
            char c = text[i - 1];
            if (c != '0' && c != '1') continue;
            if (c == '1') value += power;
            power <<= 1;
        }
    } else {
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            value = value * 10 + static_cast<uint64_t>(text[at] - '0');
        // Two's complement in 64 bits, cut afterwards: "-1" at width 16 gives 0xFFFF.
        if (negative) value = ~value + 1;
    }
    return cut_to_width(value, width);
}

bool is_prodos_name(const std::string& text) {
    if (text.empty() || text.size() > 15) return false;
    if (!std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

// The folder is joined as it stands, so it must bring its own trailing separator. A name with a
// colon in second place or a leading "/" ignores the folder; one leading backslash is dropped.
// Paths over 1023 characters are cut silently.
std::string make_source_path(const std::string& name, const std::string& folder) {
    constexpr size_t max_path = 1023;
    std::string path;
    if ((name.size() > 1 && name[1] == ':') || (!name.empty() && name[0] == '/'))
        path = name;
    else
        path = folder + (!name.empty() && name[0] == '\\' ? name.substr(1) : name);
    if (path.size() > max_path) path.resize(max_path);
    return path;
}

// Removes one matching pair at most. The size test keeps a lone quote from counting as both ends,
// while two quotes alone become an empty text.
void strip_quotes(std::string& text) {
    if (text.size() < 2) return;
    char mark = text.front();
    if ((mark == '\'' || mark == '"') && text.back() == mark) text = text.substr(1, text.size() - 2);
}

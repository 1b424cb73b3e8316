// Text written by hand through a cursor, into room made beforehand, for the
// output files that have a row per line: format strings and appends of one
// field at a time were most of what such a file cost.
//
// A writer may store up to `cursor_slack` characters past where it stops
// (runs of spaces and short fields are copied in fixed-size blocks), so room
// is always made for that many more characters than are written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "store/compact_string.h"

inline constexpr size_t cursor_slack = 64;

// The text being written: `used` characters, then room left as scratch. The
// room is not cleared, as every character kept is written.
struct cursor_buffer {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;

    explicit cursor_buffer(size_t expected)
        : bytes(new char[expected + cursor_slack]), capacity(expected + cursor_slack) {}

    // A cursor with at least `count` characters and the slack after it.
    char* room(size_t count) {
        if (capacity - used < count + cursor_slack) grow(count + cursor_slack);
        return bytes.get() + used;
    }
    void end_at(const char* cursor) { used = static_cast<size_t>(cursor - bytes.get()); }
    std::string_view text() const { return {bytes.get(), used}; }

private:
    void grow(size_t count) {
        size_t grown = std::max(capacity * 2, used + count);
        std::unique_ptr<char[]> moved(new char[grown]);
        std::memcpy(moved.get(), bytes.get(), used);
        bytes = std::move(moved);
        capacity = grown;
    }
};

inline char* put_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// A field of a line record. A short one is copied as the sixteen bytes
// that may always be read from its start: one store instead of a library call.
inline char* put_field(char* at, const compact_string& field) {
    static_assert(compact_string::readable_bytes >= 16 && cursor_slack >= 16);
    std::string_view text = field.view();
    if (text.size() > 16) return put_text(at, text);
    std::memcpy(at, text.data(), 16);
    return at + text.size();
}

inline char* put_spaces(char* at, int count) {
    static constexpr char spaces[] = "                                ";
    static_assert(sizeof spaces - 1 == 32 && cursor_slack >= 32);
    if (count <= 0) return at;
    if (count <= 32)
        std::memcpy(at, spaces, 32);
    else
        std::memset(at, ' ', static_cast<size_t>(count));
    return at + count;
}

inline char* put_field_left(char* at, const compact_string& field, int width) {
    char* end = put_field(at, field);
    const ptrdiff_t used = end - at;
    return used >= width ? end : put_spaces(end, width - static_cast<int>(used));
}

// `text` right-aligned in `width` characters (printf's "%*s").
inline char* put_right(char* at, std::string_view text, int width) {
    return put_text(put_spaces(at, width - static_cast<int>(text.size())), text);
}

// The decimal digits of `value`, written backwards from `end`, two at a
// time; returns where the first digit is.
template <typename unsigned_type>
char* put_digits_before(char* end, unsigned_type value) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, pairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, pairs + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// `value` in decimal, right-aligned in `width` characters (printf's "%*d").
// A value that fits its field, the usual case, is written from the end of
// the field without counting its digits first.
inline char* put_decimal(char* at, int64_t value, int width) {
    static constexpr int64_t field_limits[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (value >= 0 && width > 0 && width < 9 && value < field_limits[width]) {
        put_spaces(at, width);
        put_digits_before(at + width, static_cast<uint32_t>(value));
        return at + width;
    }
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int length = value < 0 ? 2 : 1;
    for (uint64_t bound = 10; bound != 0 && magnitude >= bound; bound = bound > UINT64_MAX / 10 ? 0 : bound * 10)
        ++length;
    char* end = put_spaces(at, width - length) + length;
    char* first = put_digits_before(end, magnitude);
    if (value < 0) *--first = '-';
    return end;
}

// A byte as two capital hex digits (printf's "%02X" of a byte).
inline char* put_hex_pair(char* at, uint8_t byte) {
    struct hex_pairs {
        char text[512];
        constexpr hex_pairs() : text() {
            constexpr char digits[] = "0123456789ABCDEF";
            for (int value = 0; value < 256; ++value) {
                text[2 * value] = digits[value >> 4];
                text[2 * value + 1] = digits[value & 15];
            }
        }
    };
    static constexpr hex_pairs pairs;
    std::memcpy(at, pairs.text + 2 * byte, 2);
    return at + 2;
}

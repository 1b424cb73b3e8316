#include "output/text_cursor.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace output_test {
namespace {

// Writes through the cursor into a buffer with its slack, and keeps what the
// cursor stopped at.
template <typename write_type>
std::string written(write_type write) {
    cursor_buffer out(0);
    out.end_at(write(out.room(128)));
    return std::string(out.text());
}

// Every value against printf's "%*lld", in fields narrower, as wide as and
// wider than the number, on both sides of the field limits.
TEST(text_cursor, decimals_match_printf) {
    const int64_t values[] = {0,      1,       9,        10,       99,        100,       9999,     10000,
                              99999,  100000,  12345678, 99999999, 100000000, -1,        -9,       -10,
                              -99999, -100000, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN, 0xFFFFF};
    for (int64_t value : values) {
        for (int width : {0, 1, 2, 4, 5, 8, 9, 12, 21, 40}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%*" PRId64, width, value);
            EXPECT_EQ(expected, written([&](char* at) { return put_decimal(at, value, width); }))
                << value << " in " << width;
        }
    }
}

TEST(text_cursor, fields_and_padding) {
    const compact_string short_field("lda");
    const compact_string long_field("a_label_longer_than_sixteen");
    EXPECT_EQ("lda       |", written([&](char* at) { return put_text(put_field_left(at, short_field, 10), "|"); }));
    EXPECT_EQ("a_label_longer_than_sixteen|",
              written([&](char* at) { return put_text(put_field_left(at, long_field, 10), "|"); }));
    EXPECT_EQ(std::string(40, ' ') + "|", written([](char* at) { return put_text(put_spaces(at, 40), "|"); }));
    EXPECT_EQ("|", written([](char* at) { return put_text(put_spaces(at, -3), "|"); }));
    EXPECT_EQ("   ab|", written([](char* at) { return put_text(put_right(at, "ab", 5), "|"); }));
    EXPECT_EQ("00/7F/FF", written([](char* at) {
                  at = put_text(put_hex_pair(at, 0x00), "/");
                  at = put_text(put_hex_pair(at, 0x7F), "/");
                  return put_hex_pair(at, 0xFF);
              }));
}

// Text beyond the room made first moves to a larger allocation intact.
TEST(text_cursor, buffer_grows_and_keeps_its_text) {
    cursor_buffer out(4);
    std::string expected;
    for (int row = 0; row < 1000; ++row) {
        std::string text = "row " + std::to_string(row) + "\n";
        out.end_at(put_text(out.room(text.size()), text));
        expected += text;
    }
    EXPECT_EQ(expected, out.text());
}

}  // namespace
}  // namespace output_test

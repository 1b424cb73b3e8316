#include <gtest/gtest.h>

#include <string>

#include "store/compact_string.h"

namespace {

// A text of `length` characters, each different from its neighbours.
std::string text_of(size_t length, char first = 'a') {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
    return text;
}

// Every length held inside, and the first held apart, over a string that
// held a longer text before, by either copy: the characters come out whole
// and NUL-ended.
TEST(compact_string, assigns_every_length) {
    for (size_t length = 0; length <= 17; ++length) {
        for (size_t before : {size_t{0}, size_t{15}, size_t{20}}) {
            for (bool padded : {false, true}) {
                compact_string held(text_of(before, 'A'));
                // The padded copy reads the 16 bytes from the text's start.
                const std::string buffer = text_of(length) + std::string(16, '#');
                const std::string_view text(buffer.data(), length);
                if (padded)
                    held.assign_padded(text);
                else
                    held = text;
                EXPECT_EQ(text, held.view()) << length << " over " << before << (padded ? " padded" : "");
                EXPECT_EQ(length, held.size());
                EXPECT_EQ('\0', held.c_str()[length]);
                EXPECT_EQ(length == 0, held.empty());
            }
        }
    }
}

// A part of the string's own text, at each place: it is read whole before
// it is written over.
TEST(compact_string, assigns_a_part_of_its_own_text) {
    for (size_t length = 0; length <= 15; ++length) {
        for (size_t from = 0; from + length <= 15; ++from) {
            const std::string whole = text_of(15);
            compact_string held(whole);
            held = held.view().substr(from, length);
            EXPECT_EQ(whole.substr(from, length), held.view()) << length << " from " << from;
            EXPECT_EQ('\0', held.c_str()[length]);
        }
    }
}

}  // namespace

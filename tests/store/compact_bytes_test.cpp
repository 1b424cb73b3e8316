/*
 * Runs compact_bytes through filling, copying, moving, growing and reassigning at sizes around its
 * inside limit, comparing it each time with a plain vector.
 */
#include "store/compact_bytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const compact_bytes& b) { return std::vector<uint8_t>(b.begin(), b.end()); }

// Sizes on both sides of the 12 bytes kept inside.
TEST(compact_bytes, sizes_copies_moves_and_growth) {
    for (size_t size : {0, 1, 11, 12, 13, 70000}) {
        compact_bytes b;
        b.assign(size, 0xA5);
        std::vector<uint8_t> expected(size, 0xA5);
        if (size > 0) {
            // A differing last byte shows up a copy that stops short; size 0 has no last byte.
            b[size - 1] = 7;
            expected[size - 1] = 7;
        }
        EXPECT_TRUE(b == expected) << size;
        EXPECT_EQ(size == 0, b.empty());

        compact_bytes copy = b;
        // At size 12 this append is the step that outgrows the inside storage.
        copy.push_back(9);
        std::vector<uint8_t> grown = expected;
        grown.push_back(9);
        EXPECT_EQ(grown, bytes_of(copy)) << size;
        EXPECT_EQ(expected, bytes_of(b)) << size;  // the copy is its own

        compact_bytes moved = std::move(copy);
        EXPECT_EQ(grown, bytes_of(moved)) << size;
        EXPECT_TRUE(copy.empty());
        b = moved;
        EXPECT_EQ(grown, bytes_of(b)) << size;
        // Assigning three bytes also takes the large sizes back below the limit.
        b = {1, 2, 3};
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytes_of(b)) << size;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/text_arena.h"

namespace {

// Texts of any size, a few bytes or more than a block, keep their
// characters while later ones are made.
TEST(text_arena, texts_stay_where_they_were_made) {
    text_arena arena;
    std::vector<std::pair<const char*, std::string>> made;
    for (size_t size : {1u, 7u, 4000u, 200000u, 3u, 70000u, 0u, 12u}) {
        for (int copy = 0; copy < 40; ++copy) {
            std::string text(size, static_cast<char>('a' + (made.size() % 26)));
            char* at = arena.allocate(size);
            if (size) std::memcpy(at, text.data(), size);
            made.emplace_back(at, text);
        }
    }
    for (const auto& [at, text] : made) EXPECT_EQ(text, std::string(at, text.size()));
}

}  // namespace

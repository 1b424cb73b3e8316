#include "store/source_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A part of a text held in the arena, a kept copy of any size, and a copy
// of either share the characters; a text given anew keeps the old ones
// where they were.
TEST(source_text, parts_and_kept_copies) {
    const std::string file = std::string("LDA #1") + '\0' + std::string(70000, 'x');
    const text_arena::room room = line_texts.allocate(file.size() + 1);
    std::memcpy(room.at, file.data(), file.size() + 1);
    source_text part = source_text::held_at(room.handle, 6);
    source_text part_copy = part;
    EXPECT_EQ(room.at, part_copy.data());
    EXPECT_EQ("LDA #1", part_copy.view());
    EXPECT_STREQ("LDA #1", part_copy.c_str());

    source_text kept;
    kept = std::string_view(file).substr(7);  // longer than any read line
    EXPECT_EQ(70000u, kept.size());
    EXPECT_EQ('\0', kept.c_str()[kept.size()]);
    source_text kept_copy = kept;
    EXPECT_EQ(kept.view(), kept_copy.view());

    const char* old = kept.data();
    kept = kept.view().substr(1, 3);  // a part of its own text
    EXPECT_EQ("xxx", kept.view());
    EXPECT_EQ(std::string(70000, 'x'), std::string_view(old, 70000));
    kept = "";
    EXPECT_TRUE(kept.empty());
    EXPECT_STREQ("", kept.c_str());

    source_text fresh;
    EXPECT_TRUE(fresh.empty());
    EXPECT_STREQ("", fresh.c_str());
}

}  // namespace

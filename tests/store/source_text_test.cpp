#include "store/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A view stays a view of the same characters through copies and moves; a
// kept copy is copied again with its own characters, and the text moved
// from is left empty.
TEST(source_text, views_and_kept_copies) {
    const std::string file = std::string("LDA #1") + '\0' + std::string(70000, 'x');
    source_text view = source_text::view_of_terminated(std::string_view(file.data(), 6));
    source_text view_copy = view;
    EXPECT_EQ(file.data(), view_copy.data());
    EXPECT_EQ("LDA #1", view_copy.view());

    source_text kept;
    kept = std::string_view(file).substr(7);  // longer than any read line
    EXPECT_EQ(70000u, kept.size());
    EXPECT_EQ('\0', kept.c_str()[kept.size()]);
    source_text kept_copy = kept;
    EXPECT_NE(kept.data(), kept_copy.data());
    EXPECT_EQ(kept.view(), kept_copy.view());

    source_text moved = std::move(kept);
    EXPECT_EQ(70000u, moved.size());
    EXPECT_TRUE(kept.empty());
    EXPECT_STREQ("", kept.c_str());
    kept = view;  // a kept text given a view lets its characters go
    EXPECT_EQ(file.data(), kept.data());
    moved = view_copy;
    EXPECT_EQ(file.data(), moved.data());

    source_text fresh;
    EXPECT_TRUE(fresh.empty());
    EXPECT_STREQ("", fresh.c_str());
}

}  // namespace

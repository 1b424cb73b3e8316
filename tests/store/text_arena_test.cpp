#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/text_arena.h"

namespace {

// A small arena: three slots of 64 KB (slot 0 is never used).
using small_arena = basic_text_arena<4>;

// Texts and bytes of any size, a few or more than a chunk, keep their
// characters while later ones are made, and are found again by handle.
TEST(text_arena, texts_stay_where_they_were_made) {
    text_arena& arena = *new text_arena;  // too large for the stack
    arena.name_empty_text();
    struct made_text {
        uint32_t handle;
        const char* at;
        std::string text;
    };
    std::vector<made_text> made;
    for (size_t size : {1u, 7u, 254u, 255u, 4000u, 200000u, 3u, 70000u, 0u, 12u, 600000u}) {
        for (int copy = 0; copy < 20; ++copy) {
            std::string text(size, static_cast<char>('a' + (made.size() % 26)));
            const uint32_t handle = arena.add_text(text.data(), text.size());
            made.push_back({handle, arena.at(handle), text});
        }
    }
    for (const made_text& m : made) {
        EXPECT_EQ(m.at, arena.at(m.handle));
        EXPECT_EQ(m.text.size(), text_arena::text_size(m.at));
        EXPECT_EQ(m.text, std::string(m.at, m.text.size()));
        EXPECT_EQ('\0', m.at[m.text.size()]);
        EXPECT_EQ(m.text.empty(), m.handle == 0);
    }
    const uint32_t bytes = arena.add_bytes(300);
    EXPECT_EQ(300u, text_arena::bytes_size(arena.at(bytes)));
    EXPECT_EQ(0u, text_arena::bytes_size(arena.at(0)));
    EXPECT_STREQ("", arena.at(0));
    delete &arena;
}

// A handle inside a large allocation names the byte at that place, and the
// arena emptied starts again with its first slot.
TEST(text_arena, handles_inside_an_allocation_and_release) {
    small_arena arena;
    arena.name_empty_text();
    const small_arena::room first = arena.allocate(100);
    const small_arena::room large = arena.allocate(100000);
    for (size_t i = 0; i < 100000; ++i) large.at[i] = static_cast<char>(i % 251);
    for (uint32_t at : {0u, 1u, 65535u, 65536u, 99999u})
        EXPECT_EQ(static_cast<char>(at % 251), *arena.at(large.handle + at)) << at;
    EXPECT_NE(0u, first.handle);
    arena.release();
    EXPECT_EQ(first.handle, arena.allocate(100).handle);
}

// A segment's chunks go once its kept texts are copied past them: what was
// made before the segment, and the copies, stay; a short text shared before
// is made anew rather than found in a chunk that is gone.
TEST(text_arena, releases_the_chunks_of_a_segment) {
    using segment_arena = basic_text_arena<16>;
    segment_arena arena;
    arena.name_empty_text();
    const char padded[] = "LDA\0............";
    const uint32_t before = arena.add_text("before", 6);
    const size_t first = arena.next_slot();
    arena.allocate(segment_arena::slot_bytes - 100);  // fills the first chunk: the segment's go past it
    const uint32_t segment_text = arena.add_text(std::string(70000, 's').data(), 70000);
    const uint32_t shared = arena.add_text(padded, 3, true);
    EXPECT_EQ(shared, arena.add_text(padded, 3, true));
    const size_t end = arena.seal();
    const uint32_t kept = arena.add_text(arena.at(segment_text), 5);
    arena.release_slots(first, end);
    EXPECT_EQ("before", std::string_view(arena.at(before), segment_arena::text_size(arena.at(before))));
    EXPECT_EQ("sssss", std::string_view(arena.at(kept), segment_arena::text_size(arena.at(kept))));
    const uint32_t again = arena.add_text(padded, 3, true);
    EXPECT_NE(shared, again);
    EXPECT_STREQ("LDA", arena.at(again));
    // The freed slots are not given again: a handle made before stays void.
    EXPECT_GT(again >> segment_arena::slot_bits, segment_text >> segment_arena::slot_bits);
}

// Once the slots are used up, more texts fail with a message instead of
// handles that would wrap around.
TEST(text_arena, refuses_texts_past_its_slots) {
    small_arena arena;
    arena.name_empty_text();
    arena.allocate(2 * small_arena::slot_bytes);
    const std::string text(small_arena::slot_bytes, 'x');
    EXPECT_THROW(arena.add_text(text.data(), text.size()), std::length_error);
    EXPECT_EQ(1u, small_arena::text_size(arena.at(arena.add_text("y", 1))));  // what fits still does
    try {
        arena.allocate(small_arena::slot_bytes);
        FAIL();
    } catch (const std::length_error& error) {
        EXPECT_NE(std::string(error.what()).find("4 GB"), std::string::npos);
    }
}

}  // namespace

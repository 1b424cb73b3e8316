#include <gtest/gtest.h>

#include "expr/element.h"
#include "symbols/operand_renames.h"

namespace {

// Renames apply in rank order, whole elements only, whatever characters
// the names begin with; erasing a name stops it and leaves the others.
// (Variable mode: "]" does not cut an element there.)
TEST(operand_renames, rename_whole_elements_in_rank_order) {
    operand_renames renames;
    renames.set(":L", "A1", 0);
    renames.set("]V", "B2", 1);
    renames.set("LONGER", "C3", 2);
    renames.set("A1", "D4", 3);  // reached through the rename of :L, which comes first
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {":L", "D4"},           {"]V+1", "B2+1"},   {"LONGER,X", "C3,X"},   {":LOOP", ":LOOP"},
        {"]V+:L", "B2+D4"},     {"#<LONGER", "#<C3"}, {"NONE", "NONE"},     {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(std::string(c.expected) != c.text, renames.apply(text, variable_mode, nullptr)) << c.text;
        EXPECT_EQ(c.expected, text) << c.text;
    }
    renames.erase("]V");
    renames.erase("LONGER");
    renames.erase("A1");
    std::string text = "]V+:L+LONGER";
    EXPECT_TRUE(renames.apply(text, variable_mode, nullptr));
    EXPECT_EQ("]V+A1+LONGER", text);
    renames.clear();
    EXPECT_TRUE(renames.empty());
    EXPECT_FALSE(renames.apply(text, variable_mode, nullptr));
}

// A set of many names finds them by looking up every length instead of
// comparing each name: both give the same renames in the same order.
TEST(operand_renames, many_names_rename_as_few_do) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {":L", "D4"}, {"]V+:L", "B2+D4"}, {"#<LONGER", "#<C3"}, {":LOOP", ":LOOP"}, {"LONGER+A1", "C3+D4"},
    };
    for (int unused_names : {0, 12}) {
        operand_renames renames;
        renames.set(":L", "A1", 0);
        renames.set("]V", "B2", 1);
        renames.set("LONGER", "C3", 2);
        renames.set("A1", "D4", 3);
        for (int i = 0; i < unused_names; ++i) renames.set("UNUSED" + std::to_string(i), "X", 4 + i);
        for (const auto& c : cases) {
            std::string text = c.text;
            renames.apply(text, variable_mode, nullptr);
            EXPECT_EQ(c.expected, text) << c.text << " with " << unused_names << " names unused";
        }
    }
}

// A set emptied and filled again, and one that grows past a few names and
// shrinks back by erasing, renames exactly the names it holds at the time,
// with the last replacement given to each.
TEST(operand_renames, a_set_reused_or_shrunk_holds_only_its_current_names) {
    for (int extra : {0, 12}) {
        SCOPED_TRACE(extra);
        operand_renames renames;
        for (int round = 0; round < 2; ++round) {
            renames.clear();
            const std::string tag = round ? "B" : "A";
            for (int i = 0; i < 4 + extra; ++i) renames.set(tag + std::to_string(i), "R" + std::to_string(i), i);
            renames.set(tag + "2", "Z", 2);  // replaces the rename of the name, keeps its place
            renames.erase(tag + "1");
            renames.erase(tag + std::to_string(3 + extra));
            for (int i = 4; i < 4 + extra; ++i)
                if (i % 2) renames.erase(tag + std::to_string(i));
            EXPECT_TRUE(renames.has(tag + "0"));
            EXPECT_FALSE(renames.has(tag + "1"));
            EXPECT_FALSE(renames.has((round ? "A" : "B") + std::string("0")));
            std::string text = "A0+A1+A2+B0+B1+B2+B3";
            renames.apply(text, name_mode, nullptr);
            const std::string b3 = extra ? "R3" : "B3";  // erased only where it is the last name
            EXPECT_EQ(round ? "A0+A1+A2+R0+B1+Z+" + b3 : "R0+A1+Z+B0+B1+B2+B3", text);
            if (extra) {
                text = tag + "4," + tag + "5," + tag + "6";
                renames.apply(text, name_mode, nullptr);
                EXPECT_EQ("R4," + tag + "5,R6", text);
            }
        }
    }
}

// A line's field takes the same renames as a text, an operand that is one
// name alone included: renamed once, or again when a later rename occurs in
// its replacement, or left as it is when the rename gives the same name.
TEST(operand_renames, fields_rename_as_texts_do) {
    operand_renames renames;
    renames.set(":L", "A1", 0);
    renames.set("LONGER", "C3", 1);
    renames.set("A1", "D4", 2);
    renames.set(":SAME", ":SAME", 3);
    for (const char* operand : {":L", "LONGER", "A1", ":SAME", ":L+1", "LONGER,X", "NONE", "'LONGER'"}) {
        std::string text = operand;
        compact_string field(operand);
        const bool text_changed = renames.apply(text, name_mode, nullptr);
        EXPECT_EQ(text_changed, renames.apply(field, name_mode, nullptr)) << operand;
        EXPECT_EQ(text, field.view()) << operand;
    }
}

}  // namespace

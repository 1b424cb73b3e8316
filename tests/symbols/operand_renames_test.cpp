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

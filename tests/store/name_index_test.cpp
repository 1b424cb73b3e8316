// The name index of the tables: names it cannot hold (by length or first
// character) are refused before any look-up, and that test widens as names
// are added after the index was built, through its growth.
#include <gtest/gtest.h>

#include "store/store.h"

namespace {

std::unique_ptr<label> make_label(const std::string& name) {
    auto entry = std::make_unique<label>();
    entry->name = name;
    return entry;
}

TEST(name_index, names_added_after_the_sort_widen_what_it_may_hold) {
    store_table<label> table;
    table_add(table, make_label("MID"));
    table_sort(table);
    EXPECT_FALSE(table.index.may_hold("MI"));
    EXPECT_FALSE(table.index.may_hold("MIDDLE"));
    EXPECT_FALSE(table.index.may_hold("XID"));
    // Enough names to make the index grow several times past its first size.
    for (int i = 0; i < 200; ++i) table_add(table, make_label("X" + std::to_string(i) + std::string(i % 7, 'Q')));
    table_add(table, make_label("A"));
    table_add(table, make_label("]LONGEST_NAME_OF_ALL"));
    for (const char* name : {"MID", "A", "]LONGEST_NAME_OF_ALL", "X0", "X199QQQ", "X77", "X76QQQQQQ"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(nullptr, table_find(table, name));
        EXPECT_EQ(name, table_find(table, name)->name);
    }
    for (const char* name : {"", "B", "X76Q", "x0", "]LONGEST_NAME_OF_ALL!", "MIDDLE"})
        EXPECT_EQ(nullptr, table_find(table, name)) << name;
}

// A folding index refuses a first letter in neither case, and holds both.
TEST(name_index, a_folding_index_holds_first_letters_in_both_cases) {
    store_table<item> table;
    for (const char* name : {"lda", "STA", "]x"}) table_add(table, name);
    table_sort(table);
    for (const char* name : {"LDA", "lDa", "sta", "]X"}) EXPECT_NE(nullptr, table_find(table, name)) << name;
    EXPECT_FALSE(table.index.may_hold("tax"));
    EXPECT_FALSE(table.index.may_hold("Tax"));
}

}  // namespace

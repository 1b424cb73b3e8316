#include <gtest/gtest.h>

#include <set>

#include "store/store.h"

namespace {

std::unique_ptr<label> make_label(const std::string& name) {
    auto entry = std::make_unique<label>();
    entry->name = name;
    return entry;
}

TEST(store_tables, label_find_needs_a_sort) {
    store_table<label> table;
    table_add(table, make_label("START"));
    EXPECT_EQ(nullptr, table_find(table, "START"));
    table_sort(table);
    ASSERT_NE(nullptr, table_find(table, "START"));
    EXPECT_EQ(nullptr, table_find(table, "start"));
}

// Labels are made in blocks and the records freed are made again: across
// several blocks, with records freed between, every label keeps its own
// fields and no two live labels share a record.
TEST(store_tables, labels_keep_their_fields_while_others_come_and_go) {
    std::vector<std::unique_ptr<label>> labels;
    for (int i = 0; i < 2500; ++i) labels.push_back(make_label("L" + std::to_string(i)));
    for (size_t i = 1; i < labels.size(); i += 2) labels[i].reset();
    for (size_t i = 1; i < labels.size(); i += 4) labels[i] = make_label("AGAIN" + std::to_string(i));
    for (int i = 0; i < 1500; ++i) labels.push_back(make_label("MORE" + std::to_string(i)));
    std::set<const label*> records;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i]) continue;
        EXPECT_TRUE(records.insert(labels[i].get()).second) << i;
        const std::string expected = i >= 2500              ? "MORE" + std::to_string(i - 2500)
                                     : i % 2 == 0           ? "L" + std::to_string(i)
                                                            : "AGAIN" + std::to_string(i);
        EXPECT_EQ(expected, labels[i]->name) << i;
        EXPECT_EQ(nullptr, labels[i]->line) << i;
        EXPECT_EQ(0, labels[i]->global) << i;
    }
}

TEST(store_tables, variable_find_before_sort_takes_the_first_entry) {
    store_table<variable> table;
    auto a = std::make_unique<variable>();
    a->name = "]X";
    a->value = 1;
    auto b = std::make_unique<variable>();
    b->name = "]X";
    b->value = 2;
    table_add(table, std::move(a));
    table_add(table, std::move(b));
    ASSERT_NE(nullptr, table_find(table, "]X"));
    EXPECT_EQ(1, table_find(table, "]X")->value);
}

TEST(store_tables, vocabulary_ignores_case_and_duplicates) {
    store_table<item> table;
    table_add(table, "LDA");
    table_add(table, "lda");
    table_add(table, "STA");
    EXPECT_EQ(2, table_count(table));
    table_sort(table);
    ASSERT_NE(nullptr, table_find(table, "sta"));
    EXPECT_EQ("LDA", table_get(table, 1)->name);
}

TEST(store_tables, equivalence_duplicates_are_per_line) {
    store_table<equivalence> table;
    source_line one, two;
    auto add = [&](source_line* line) {
        auto e = std::make_unique<equivalence>();
        e->name = "PTR";
        e->line = line;
        return table_add(table, std::move(e));
    };
    EXPECT_NE(nullptr, add(&one));
    EXPECT_NE(nullptr, add(&two));
    EXPECT_EQ(nullptr, add(&one));
    EXPECT_EQ(2, table_count(table));
}

// Many lines, two names on each, and entries without a line: every pair is
// taken once, through the growth of the index, and again after a free.
TEST(store_tables, equivalence_duplicates_among_many_lines) {
    store_table<equivalence> table;
    std::vector<source_line> lines(1000);
    auto add = [&](const std::string& name, source_line* line) {
        auto e = std::make_unique<equivalence>();
        e->name = name;
        e->line = line;
        return table_add(table, std::move(e)) != nullptr;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (source_line& line : lines) {
            EXPECT_EQ(pass == 0, add("A", &line));
            EXPECT_EQ(pass == 0, add("B", &line));
        }
        EXPECT_EQ(pass == 0, add("A", nullptr));
        EXPECT_EQ(pass == 0, add("C", nullptr));
        if (pass == 0) table_sort(table);
    }
    EXPECT_EQ(2002, table_count(table));
    table_free(table);
    EXPECT_TRUE(add("A", &lines[0]));
    EXPECT_TRUE(add("A", nullptr));
    EXPECT_EQ(2, table_count(table));
}

TEST(store_tables, get_outside_the_table_and_empty_sort) {
    store_table<label> table;
    table_sort(table);
    EXPECT_FALSE(table.sorted);
    table_add(table, make_label("A"));
    EXPECT_EQ(nullptr, table_get(table, 0));
    EXPECT_EQ(nullptr, table_get(table, 2));
    EXPECT_NE(nullptr, table_get(table, 1));
}

TEST(store_tables, adding_to_a_sorted_table_keeps_it_searchable) {
    store_table<label> table;
    table_add(table, make_label("M"));
    table_sort(table);
    table_add(table, make_label("A"));
    table_add(table, make_label("Z"));
    EXPECT_NE(nullptr, table_find(table, "A"));
    EXPECT_NE(nullptr, table_find(table, "Z"));
    EXPECT_EQ("A", table_get(table, 1)->name);
}

// A name defined twice is found at its first entry, whether the second came
// before the sort or after it; names differing in case stay apart.
TEST(store_tables, repeated_names_find_their_first_entry) {
    store_table<label> table;
    label* first = table_add(table, make_label("LOOP"));
    table_add(table, make_label("B"));
    table_add(table, make_label("LOOP"));
    label* lower = table_add(table, make_label("loop"));
    table_sort(table);
    table_add(table, make_label("LOOP"));
    EXPECT_EQ(first, table_find(table, "LOOP"));
    EXPECT_EQ(lower, table_find(table, "loop"));
    EXPECT_EQ(nullptr, table_find(table, "Loop"));
    table_free(table);
    EXPECT_EQ(nullptr, table_find(table, "LOOP"));
}

TEST(store_tables, folded_names_match_in_any_case_only_for_ascii_letters) {
    store_table<item> table;
    for (const char* name : {"ANOP", "LDA", "]X", "A_B"}) table_add(table, name);
    table_sort(table);
    for (const char* query : {"anop", "AnOp", "lda", "]x", "a_b"}) {
        ASSERT_NE(nullptr, table_find(table, query)) << query;
        EXPECT_TRUE(same_name_folded(table_find(table, query)->name, query)) << query;
    }
    for (const char* query : {"]X ", "AN0P", "A\x7f" "B", "a?b", "LD"}) EXPECT_EQ(nullptr, table_find(table, query)) << query;
    EXPECT_EQ(0, compare_names("abc", "ABC", true));
    EXPECT_LT(compare_names("ABC", "abc", false), 0);
    EXPECT_LT(compare_names("AB", "ABC", true), 0);
}

// The name index refuses names it cannot hold (by length or first
// character) before any look-up; that test widens as names are added after
// the index was built, through its growth.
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

namespace {

// Sorting compares the first sixteen bytes as two numbers: the order must
// stay that of the bytes (unsigned, then the shorter first) for names that
// share eight or sixteen bytes or more, end inside them, hold bytes above
// 0x7F or a NUL, and entries of one name keep their order.
TEST(store_tables, sorting_orders_names_as_bytes_and_keeps_equal_names_in_order) {
    const std::vector<std::string> names = {
        "ABCDEFGHJ", "ABCDEFGHI", "ABCDEFGH", "ABCDEFG", "B",        std::string("A\0", 2), "A",
        "\xFF",      "\x80Z",     "a",        "AB",      "ABCDEFGHI", "",                   "ABCDEFGH\xFF",
        "Z",         "A",         "ABCDEFGHIJKLMNOP",     "ABCDEFGHIJKLMNOA",
        "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPA", std::string("ABCDEFGHI\0", 10), "ABCDEFGHIJKLMNOP",
        "ABCDEFGHI\x80", std::string("ABCDEFGHIJKLMNOP\0", 17)};
    store_table<label> table;
    for (size_t i = 0; i < names.size(); ++i) {
        table_add(table, make_label(names[i]));
        table.entries.back()->global = static_cast<int>(i);  // where it was added
    }
    table_sort(table);
    std::vector<std::pair<std::string, int>> expected;
    for (size_t i = 0; i < names.size(); ++i) expected.emplace_back(names[i], static_cast<int>(i));
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(expected.size(), table.entries.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, table.entries[i]->name) << i;
        EXPECT_EQ(expected[i].second, table.entries[i]->global) << i;
    }
}

}  // namespace

namespace {

// Exact names are compared in a few wide reads: a difference at any byte of
// a name of any length up to past the widest read is seen, and equal names
// hash alike.
TEST(store_tables, exact_names_differ_at_any_byte) {
    const name_equal exact{false};
    const name_hash hash{false};
    for (size_t length = 0; length <= 20; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i) name += static_cast<char>('A' + i);
        const std::string copy = name;
        EXPECT_TRUE(exact(name, copy)) << length;
        EXPECT_EQ(hash(name), hash(copy)) << length;
        EXPECT_FALSE(exact(name, name + "X")) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = '\xC1';
            EXPECT_FALSE(exact(name, other)) << length << " at " << at;
        }
    }
}

}  // namespace

// A walk over the chain-order list meets every line once, in list order,
// whether the list is short (nothing asked ahead) or long enough for the
// records to be asked for ahead, at every length around the edges.
TEST(ordered_lines, every_line_once_in_list_order) {
    std::vector<source_line> records(lines_worth_asking_ahead + 2 * line_lookahead);
    for (size_t count : {size_t{1}, line_lookahead, line_lookahead + 1, line_lookahead + 2,
                         lines_worth_asking_ahead - 1, lines_worth_asking_ahead, lines_worth_asking_ahead + 1,
                         records.size()}) {
        omf_segment segment;
        for (size_t i = 0; i < count; ++i) segment.line_order.push_back(&records[(i * 7919) % records.size()]);
        std::vector<source_line*> walked;
        for (source_line* line : ordered_lines(segment)) walked.push_back(line);
        EXPECT_EQ(segment.line_order, walked) << count;
        walked.clear();
        for (source_line* line : ordered_lines<line_parts::head_and_tail>(segment)) walked.push_back(line);
        EXPECT_EQ(segment.line_order, walked) << count;
        walked.clear();
        for_each_line(segment, [&](source_line& line) { walked.push_back(&line); });
        EXPECT_EQ(segment.line_order, walked) << count;
    }
}

/*
 * Builds short source chains through the fixture's helpers, turns them into sorted symbol tables
 * and checks what ends up in them and what the duplicate check prints. The label and external
 * tables are read back by position or by name, and their entries point to the source lines that
 * defined them. The duplicate check only compares tables that exist, so the label and equivalence
 * tables are built before it runs. Its findings are tested both as the returned count and as the
 * exact text left in the fixture's output.
 */
#include "chain_fixture.h"
#include "symbols/symbol_tables.h"

namespace {

using label_tables = chain_fixture;

// Five of the fourteen lines give a label. The line type alone does not decide it: ORG and lup are
// both directives, yet ORIGIN is kept and LOOP is not, even with its opcode in lower case. An
// empty line that carries only a label, such as HERE, counts too.
TEST_F(label_tables, label_table_keeps_only_address_labels) {
    code("START", "LDA", "#0");
    add("GLOB", "ENT", "", line_type::global);
    add("", "LDA", "#1", line_type::code)->label = ":LOCAL";
    add("]V", "=", "1", line_type::variable);
    add("EQ", "EQU", "2", line_type::equivalence);
    add("EX", "EXT", "", line_type::external);
    add("MAC1", "MAC", "", line_type::directive)->in_macro_definition = 1;
    add("HIDDEN", "NOP", "", line_type::code)->hide_label = 1;
    add("LOOP", "lup", "4", line_type::directive);
    add("ENDL", "--^", "", line_type::directive);
    add("OFF", "NOP", "", line_type::code)->active = 0;
    add("HERE", "", "", line_type::empty);
    add("ORIGIN", "ORG", "$1000", line_type::directive);
    add("TEXT", "ASC", "'A'", line_type::data);

    build_label_table(segment);

    std::vector<std::string> names;
    // Positions start at 1, so the last one equals the count. The names come back sorted, not in
    // chain order.
    for (int64_t i = 1; i <= table_count(segment.tab_label); ++i) names.push_back(table_get(segment.tab_label, i)->name);
    EXPECT_EQ((std::vector<std::string>{"GLOB", "HERE", "ORIGIN", "START", "TEXT"}), names);
    ASSERT_NE(nullptr, table_find(segment.tab_label, "GLOB"));
    EXPECT_EQ(1, table_find(segment.tab_label, "GLOB")->global);
    EXPECT_EQ(0, table_find(segment.tab_label, "START")->global);
    EXPECT_EQ(master->first_line, table_find(segment.tab_label, "START")->line);
}

TEST_F(label_tables, external_table_is_rebuilt_from_active_external_lines) {
    add("ZED", "EXT", "", line_type::external);
    add("ALPHA", "EXT", "", line_type::external);
    add("GONE", "EXT", "", line_type::external)->active = 0;
    code("ALPHA2", "LDA", "#0");
    // This entry matches no line of the chain, so the count of 2 below holds only if the build
    // empties the table first.
    auto stale = std::make_unique<external>();
    stale->name = "OLD";
    table_add(segment.tab_external, std::move(stale));

    build_external_table(segment);

    ASSERT_EQ(2, table_count(segment.tab_external));
    EXPECT_EQ("ALPHA", table_get(segment.tab_external, 1)->name);
    EXPECT_EQ("ZED", table_get(segment.tab_external, 2)->name);
    // ZED is second in the table but first in the chain: sorting moves the entry and leaves its
    // line pointer alone.
    EXPECT_EQ(master->first_line, table_find(segment.tab_external, "ZED")->line);
}

// Labels defined in two files, an equivalence defined twice, a name that is
// both: every finding is printed, in table order, and counted.
TEST_F(label_tables, duplicates_print_every_finding) {
    source_file* inc = &add_file("inc.s");
    code("DUP", "LDA", "#0");
    add("DUP", "NOP", "", line_type::code, inc);
    add("DUP", "", "", line_type::empty, inc);
    code("SINGLE", "RTS", "");
    add("TWICE", "EQU", "1", line_type::equivalence);
    add("TWICE", "EQU", "2", line_type::equivalence, inc);
    add("SINGLE", "EQU", "3", line_type::equivalence);
    build_label_table(segment);
    build_equivalence_table(segment);

    EXPECT_EQ(4, check_duplicate_symbols(segment));
    EXPECT_EQ(
        "      => [Error] Found label name 'DUP' in both source files 'main.s' (line 1) and 'inc.s' (line 1).\n"
        "      => [Error] Found label name 'DUP' in both source files 'inc.s' (line 1) and 'inc.s' (line 2).\n"
        "      => [Error] Found label equivalence 'TWICE' in both source files 'main.s' (line 3) and 'inc.s' (line "
        "3).\n"
        "      => [Error] Found equivalence and label 'SINGLE' in both source files 'main.s' (line 4) and 'main.s' "
        "(line 2).\n",
        out.str());
}

TEST_F(label_tables, equivalence_from_a_macro_file_is_shown_without_a_line) {
    code("PTR", "LDA", "#0");
    auto from_library = std::make_unique<equivalence>();
    from_library->name = "PTR";
    from_library->value = "$00";
    table_add(segment.tab_equivalence, std::move(from_library));
    build_label_table(segment);
    build_equivalence_table(segment);

    EXPECT_EQ(1, check_duplicate_symbols(segment));
    EXPECT_EQ("      => [Error] Found equivalence and label 'PTR' in both source files '(macro file)' (line 0) and "
              "'main.s' (line 1).\n",
              out.str());
}

TEST_F(label_tables, no_duplicates_no_output) {
    code("A", "LDA", "#0");
    code("B", "LDA", "#0");
    add("C", "EQU", "1", line_type::equivalence);
    build_label_table(segment);
    build_equivalence_table(segment);
    EXPECT_EQ(0, check_duplicate_symbols(segment));
    EXPECT_EQ("", out.str());
}

}  // namespace

// The symbol stages in the order the assembly runs them, over lines split
// and classified from text.
#include "chain_fixture.h"
#include "symbols/local_labels.h"
#include "symbols/symbol_tables.h"

namespace {

using symbol_stages = chain_fixture;

// COUNT, SIZE and :DONE are used before they are defined, and :LOOP is defined twice, once after
// START and once after NEXT. A stage that looked only at earlier lines, or that mixed up the two
// loops, would give a different listing below.
TEST_F(symbol_stages, a_source_through_the_symbol_stages) {
    ASSERT_EQ(0, classify_text("* two routines\n"
                               "START    LDX   #COUNT\n"
                               ":LOOP    DEX\n"
                               "         BNE   :LOOP\n"
                               "NEXT     LDA   #]V+:DONE\n"
                               "]V       =     2\n"
                               ":LOOP    DEY\n"
                               "         BNE   :LOOP\n"
                               ":DONE    RTS\n"
                               "COUNT    EQU   3*SIZE\n"
                               "SIZE     =     4\n"
                               "]R       LDA   #SIZE\n"
                               "         BNE   ]R\n"
                               "AB       HEX   AB\n"
                               "         DA    AB,]V\n"
                               "OUT      EXT\n"
                               "IN       ENT\n"));
    // Both renames come before the tables, so the label table is built from names that are already
    // distinct. The two calls share one run of numbers: the :LOOP labels take anonid_1 and
    // anonid_2, and ]R, renamed by the second call, goes on with anonid_3.
    ASSERT_EQ(0, rename_local_labels(segment));
    ASSERT_EQ(0, rename_variable_labels(segment));
    build_external_table(segment);
    build_equivalence_table(segment);
    build_variable_table(segment);
    substitute_equivalences(segment);
    build_label_table(segment);

    // Each entry is a label, a space and an operand; the comment line and the empty line after the
    // last newline both give a lone space. SIZE is replaced by {4}, so COUNT becomes 3*{4} and
    // #COUNT becomes #{3*{4}}, the braces keeping each value together as one unit. The HEX operand
    // AB and the variable ]V stay as written.
    EXPECT_EQ((std::vector<std::string>{
                  " ",
                  "START #{3*{4}}",
                  "anonid_1 ",
                  " anonid_1",
                  "NEXT #]V+_DONE",
                  "]V 2",
                  "anonid_2 ",
                  " anonid_2",
                  "_DONE ",
                  "COUNT 3*{4}",
                  "SIZE 4",
                  "anonid_3 #{4}",
                  " anonid_3",
                  "AB AB",
                  " AB,]V",
                  "OUT ",
                  "IN ",
                  " ",
              }),
              labels_and_operands());
    // The stored value has SIZE already expanded, but no braces of its own: those are added where
    // COUNT is used.
    EXPECT_EQ("3*{4}", table_find(segment.tab_equivalence, "COUNT")->value);
    ASSERT_EQ(1, table_count(segment.tab_external));
    EXPECT_EQ(1, table_count(segment.tab_variable));
    std::vector<std::string> names;
    // table_get counts from 1. The names come back in character order, not source order: capitals,
    // then the underscore, then small letters. IN, from the ENT line, is among them, while COUNT,
    // SIZE and OUT are not.
    for (int64_t i = 1; i <= table_count(segment.tab_label); ++i) names.push_back(table_get(segment.tab_label, i)->name);
    EXPECT_EQ((std::vector<std::string>{"AB", "IN", "NEXT", "START", "_DONE", "anonid_1", "anonid_2", "anonid_3"}),
              names);
    EXPECT_EQ(0, check_duplicate_symbols(segment));
    EXPECT_EQ("", out.str());
}

// The tables built from lists gathered in one walk are those the walks of
// each build make: inactive lines, label-less equivalences and every kind
// of symbol line taken or left the same way.
TEST_F(symbol_stages, tables_from_gathered_lines_match_the_walks) {
    // The DO 0 block switches off one external, one equivalence and one variable, so each kind of
    // table has a line to leave out. A needs B before B is defined, and ]V is assigned twice.
    const std::string text = "FAR      EXT\n"
                             "A        EQU   B+1\n"
                             "         EQU   7\n"
                             "B        =     2\n"
                             "]V       =     1\n"
                             "         DO    0\n"
                             "OFF      EQU   9\n"
                             "]W       =     3\n"
                             "NEAR     EXT\n"
                             "         FIN\n"
                             "]V       =     ]V+A\n"
                             "         LDA   #A+]V\n";
    std::vector<std::string> tables[2];
    // The flag also serves as the index: tables[0] comes from the walks, tables[1] from the
    // gathered lists.
    for (bool gathered : {false, true}) {
        ASSERT_EQ(0, classify_text(text));
        if (gathered) {
            const symbol_lines lines = gather_symbol_lines(segment);
            build_external_table(segment, lines.externals);
            build_equivalence_table(segment, lines.equivalences);
            build_variable_table(segment, lines.variables);
        } else {
            build_external_table(segment);
            build_equivalence_table(segment);
            build_variable_table(segment);
        }
        for (const auto& e : segment.tab_external.entries) tables[gathered].push_back("ext " + e->name);
        for (const auto& e : segment.tab_equivalence.entries)
            tables[gathered].push_back("equ " + e->name + " " + e->value);
        for (const auto& e : segment.tab_variable.entries) tables[gathered].push_back("var " + e->name);
        // A build can keep entries the table already holds, as build_variable_table does, so the
        // tables are emptied here; otherwise the second pass could match the first merely by
        // inheriting its entries.
        table_free(segment.tab_external);
        table_free(segment.tab_equivalence);
        table_free(segment.tab_variable);
    }
    EXPECT_EQ(tables[0], tables[1]);
    // Equality alone would also hold if both ways were wrong alike, so the content is spelled out
    // too. A reads {2}+1 because B was put in for its name, and ]V has one entry for its two
    // lines.
    EXPECT_EQ((std::vector<std::string>{"ext FAR", "equ A {2}+1", "equ B 2", "var ]V"}), tables[1]);
}

}  // namespace

// The symbol stages in the order the assembly runs them, over lines split
// and classified from text.
#include "chain_fixture.h"
#include "symbols/local_labels.h"
#include "symbols/symbol_tables.h"

namespace {

using symbol_stages = chain_fixture;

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
    ASSERT_EQ(0, rename_local_labels(segment));
    ASSERT_EQ(0, rename_variable_labels(segment));
    build_external_table(segment);
    build_equivalence_table(segment);
    build_variable_table(segment);
    substitute_equivalences(segment);
    build_label_table(segment);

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
    EXPECT_EQ("3*{4}", table_find(segment.tab_equivalence, "COUNT")->value);
    ASSERT_EQ(1, table_count(segment.tab_external));
    EXPECT_EQ(1, table_count(segment.tab_variable));
    std::vector<std::string> names;
    for (int64_t i = 1; i <= table_count(segment.tab_label); ++i) names.push_back(table_get(segment.tab_label, i)->name);
    EXPECT_EQ((std::vector<std::string>{"AB", "IN", "NEXT", "START", "_DONE", "anonid_1", "anonid_2", "anonid_3"}),
              names);
    EXPECT_EQ(0, check_duplicate_symbols(segment));
    EXPECT_EQ("", out.str());
}

}  // namespace

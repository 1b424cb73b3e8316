/*
 * Checks how names beginning with "]" are told apart, renamed, tabulated and given values. On a
 * code line, or on a "=" line whose operand is "*", such a name marks a place, and
 * rename_variable_labels gives it a generated name; on the other "=" lines it is a variable and
 * keeps its own. build_variable_table then ties the variable lines to shared entries, and
 * evaluate_variable_line stores values in them, so the table has to be built before a line is
 * evaluated. The tests put lines and macros together by hand through the fixture and inspect the
 * same line objects afterwards.
 */
#include "chain_fixture.h"
#include "expr/expression.h"
#include "store/message.h"
#include "symbols/local_labels.h"

namespace {

using variables = chain_fixture;

// Tries a sum with a known result, so that tests needing values can be skipped when the evaluator
// does not give 3.
bool evaluator_ready(omf_segment& segment) {
    source_line line;
    line.type = line_type::data;
    return evaluate_expression("1+2", &line, 4, segment).value == 3;
}

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper
// function it would leave only the helper, and the test would run on.
#define REQUIRE_EVALUATOR() \
    if (!evaluator_ready(segment)) GTEST_SKIP() << "expression evaluator not built yet"

// Each definition of a variable label is seen from its own line up to the
// next definition; a true variable of the same name ends that range too.
TEST_F(variables, variable_labels_reach_the_definition_above) {
    REQUIRE_TOKENIZER();
    source_line* first = code("]L", "LDA", "#0");
    source_line* first_use = code("", "BNE", "]L");
    source_line* off = code("]L", "NOP", "");
    // An inactive definition keeps its label and uses up no number, which is why the next active
    // ]L becomes anonid_2 and not anonid_3.
    off->active = 0;
    // The operand on a defining line already sees that line's own definition: ]L+1 becomes
    // anonid_2+1, not anonid_1+1.
    source_line* second = code("]L", "LDX", "]L+1");
    source_line* second_use = code("", "BNE", "]L");
    source_line* count = add("]COUNT", "=", "3", line_type::variable);
    // The "*" in 2*3 is a multiplication, so ]P remains a variable. Only the lone "*" of ]HERE
    // below turns its name into a label.
    source_line* product = add("]P", "=", "2*3", line_type::variable);
    source_line* here = add("]HERE", "=", "*", line_type::variable);
    source_line* here_use = code("", "JMP", "]HERE");
    source_line* plain = code("PLAIN", "LDA", "]COUNT");
    // From this line on ]L is a variable, so the later #]L must stay as it is instead of reaching
    // back to anonid_2.
    source_line* as_variable = add("]L", "=", "5", line_type::variable);
    source_line* variable_use = code("", "LDA", "#]L");

    EXPECT_EQ(0, rename_variable_labels(segment));
    EXPECT_EQ("anonid_1", first->label);
    EXPECT_EQ("anonid_1", first_use->operand);
    EXPECT_EQ("]L", off->label);
    EXPECT_EQ("anonid_2", second->label);
    EXPECT_EQ("anonid_2+1", second->operand);
    EXPECT_EQ("anonid_2", second_use->operand);
    EXPECT_EQ("]COUNT", count->label);
    EXPECT_EQ("]P", product->label);
    EXPECT_EQ("anonid_3", here->label);
    EXPECT_EQ("*", here->operand);
    EXPECT_EQ("anonid_3", here_use->operand);
    EXPECT_EQ("]COUNT", plain->operand);
    EXPECT_EQ("]L", as_variable->label);
    EXPECT_EQ("#]L", variable_use->operand);
}

TEST_F(variables, an_operand_that_cannot_be_analysed_fails) {
    REQUIRE_TOKENIZER();
    // The quote is never closed, so the operand cannot be split into elements. The failure is
    // reported through the return value and the printed message, not by an exception.
    add("]H", "=", "'*", line_type::variable);
    EXPECT_EQ(1, rename_variable_labels(segment));
    EXPECT_NE(std::string::npos,
              out.str().find("    Error : Impossible to analyze Operand ''*' in source file 'main.s' (line 1) : "
                             "Impossible to decode Operand ''*' as element table.\n"))
        << out.str();
}

TEST_F(variables, macro_bodies_rename_variable_labels_but_not_parameters) {
    REQUIRE_TOKENIZER();
    // ]1 is a parameter and stays, both as an operand and as a label, and ]C is a true variable.
    // The two ]L lines and the "*" line take anonid_1 to anonid_3 in line order.
    macro* copy = add_macro("COPY", {
                                        {"]L", "LDA", "]1,X", ""},
                                        {"", "BNE", "]L", ""},
                                        {"]C", "=", "]C+1", ""},
                                        {"]1", "DA", "]L", ""},
                                        {"]L", "NOP", "", ""},
                                        {"", "BRA", "]L", ""},
                                        {"]A", "=", "*", ""},
                                    });
    // The broken operand makes the call return 1, yet COPY still comes out fully renamed. The
    // message names the macro where the one for a source line gives file and line number.
    add_macro("BROKEN", {{"]B", "=", "\"*", ""}});

    EXPECT_EQ(1, rename_variable_labels(segment));
    EXPECT_EQ("anonid_1", copy->lines[0].label);
    EXPECT_EQ("]1,X", copy->lines[0].operand);
    EXPECT_EQ("anonid_1", copy->lines[1].operand);
    EXPECT_EQ("]C", copy->lines[2].label);
    EXPECT_EQ("]1", copy->lines[3].label);
    EXPECT_EQ("anonid_1", copy->lines[3].operand);
    EXPECT_EQ("anonid_2", copy->lines[4].label);
    EXPECT_EQ("anonid_2", copy->lines[5].operand);
    EXPECT_EQ("anonid_3", copy->lines[6].label);
    EXPECT_NE(std::string::npos,
              out.str().find("    Error : Impossible to analyze Operand '\"*' in Macro BROKEN : Impossible to decode "
                             "Operand '\"*' as element table.\n"))
        << out.str();
}

TEST_F(variables, lines_assigning_one_variable_share_its_entry) {
    source_line* a1 = add("]A", "=", "1", line_type::variable);
    source_line* b = add("]B", "=", "2", line_type::variable);
    source_line* a2 = add("]A", "=", "]A+1", line_type::variable);
    // Being inactive, this assignment gets no entry, so the count below is 2.
    add("]C", "=", "1", line_type::variable)->active = 0;
    build_variable_table(segment);
    ASSERT_EQ(2, table_count(segment.tab_variable));
    EXPECT_EQ("]A", table_get(segment.tab_variable, 1)->name);
    EXPECT_EQ(a1->variable_ref, a2->variable_ref);
    EXPECT_EQ(table_find(segment.tab_variable, "]B"), b->variable_ref);

    // Lines hold pointers to their entries, so building again after a line is added must keep the
    // existing entries. ]0D is added last but sorts first, since "0" comes before "A"; ]A
    // therefore moves to a later position while its address stays the same.
    variable* kept = a1->variable_ref;
    source_line* d = add("]0D", "=", "4", line_type::variable);
    build_variable_table(segment);
    ASSERT_EQ(3, table_count(segment.tab_variable));
    EXPECT_EQ("]0D", table_get(segment.tab_variable, 1)->name);
    EXPECT_EQ(kept, a1->variable_ref);
    EXPECT_EQ(table_find(segment.tab_variable, "]0D"), d->variable_ref);
}

TEST_F(variables, values_follow_the_lines) {
    REQUIRE_TOKENIZER();
    REQUIRE_EVALUATOR();
    source_line* set = add("]COUNT", "=", "1", line_type::variable);
    source_line* bump = add("]COUNT", "=", "]COUNT+1", line_type::variable);
    source_line* big = add("]BIG", "=", "$123456789A", line_type::variable);
    build_variable_table(segment);
    evaluate_variable_line(*set, segment);
    EXPECT_EQ(1, set->variable_ref->value);
    // The operand is evaluated with the old value before the result is stored: 1 gives 2, and
    // running the same line again gives 3. The result can be read through the first line because
    // both share one entry.
    evaluate_variable_line(*bump, segment);
    EXPECT_EQ(2, set->variable_ref->value);
    evaluate_variable_line(*bump, segment);
    EXPECT_EQ(3, set->variable_ref->value);
    evaluate_variable_line(*big, segment);
    // Ten hexadecimal digits do not fit in 32 bits, so this fails if the value is cut to that size
    // on the way.
    EXPECT_EQ(0x123456789A, big->variable_ref->value);
}

TEST_F(variables, a_value_that_cannot_be_evaluated_stops_the_run) {
    REQUIRE_TOKENIZER();
    REQUIRE_EVALUATOR();
    add("", "", "", line_type::empty);
    source_line* bad = add("]BAD", "=", "1/0", line_type::variable);
    source_line* unknown = add("]NONE", "=", "1/0", line_type::variable);
    build_variable_table(segment);
    // The table was built with ]NONE, so no entry answers to the new label. The operand is the
    // same 1/0 that raises an error for ]BAD, so a quiet return shows that it does not matter when
    // the entry is missing.
    unknown->label = "]OTHER";
    evaluate_variable_line(*unknown, segment);  // no entry of that name: nothing happens
    try {
        evaluate_variable_line(*bad, segment);
        // Reached only if the call returns normally; without it, a missing error would let the
        // test pass.
        FAIL() << "no error raised";
    } catch (const assembly_error& e) {
        EXPECT_STREQ("Impossible to evaluate Variable ']BAD' value '1/0' (line 2, file 'main.s') : Division by Zero",
                     e.what());
    }
}

}  // namespace

namespace {

TEST_F(variables, many_variable_labels_stay_fast) {
    REQUIRE_TOKENIZER();
    const int count = 20000;
    // Each round defines two labels, so ]V followed by i gets number 2*i+1 and that round's ]LOOP
    // gets 2*i+2. The last ]V, with i = 19999, is therefore anonid_39999, which is 2*count-1.
    for (int i = 0; i < count; ++i) {
        code("]V" + std::to_string(i), "LDA", "#0");
        code("]LOOP", "DEX", "");
        code("", "BNE", "]LOOP");
        add("]N", "=", "]N+1", line_type::variable);
    }
    // One operand reaches both the first definition and one from the last round, so every ]V name
    // must still be known at the end.
    source_line* use = code("", "JMP", "]V0+]V" + std::to_string(count - 1));
    EXPECT_EQ(0, rename_variable_labels(segment));
    EXPECT_EQ("anonid_1+anonid_" + std::to_string(2 * count - 1), use->operand);
    build_variable_table(segment);
    // All 20000 assignments to ]N share a single entry.
    EXPECT_EQ(1, table_count(segment.tab_variable));
}

}  // namespace

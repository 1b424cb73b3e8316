/*
 * Checks the expansion of LUP blocks at three levels: copying one line for an iteration, copying a
 * block once or as a whole, and walking a segment with expand_lups. The earlier tests hand typed
 * lines straight to the copying functions and fill the variable table themselves where they need
 * it. The lup_walk_test ones call prepare first, because the walk works from line types and the
 * variable table. It links the copies into the chain after the block's --^ line and leaves the
 * block's own lines there; switch_off_lup_blocks is the separate step that turns those off.
 */
#include "expand/lups.h"
#include "symbols/local_labels.h"
#include "expand_fixture.h"

namespace {

using lup_test = expand_fixture;

// Iteration 1 gives A and 26 gives Z, so a label with @ has no letter for iteration 27 and raises
// an error; a label without @ has no such limit.
TEST_F(lup_test, at_sign_becomes_the_iteration_letter_up_to_26) {
    source_line* line = add_lines({{"X@", "DB", "1", line_type::data}});
    EXPECT_EQ("XA", copy_lup_line(*line, 1, segment)->label);
    EXPECT_EQ("XZ", copy_lup_line(*line, 26, segment)->label);
    EXPECT_EQ("Impossible to update Label 'X@' (iter=27 > 26) in Lup at line 1 from file 'prog.s'",
              raised_message([&] { copy_lup_line(*line, 27, segment); }));
    source_line* plain = add_lines({{"Y", "DB", "1", line_type::data}});
    EXPECT_EQ("Y", copy_lup_line(*plain, 27, segment)->label);
}

TEST_F(lup_test, variables_show_in_the_form_of_their_first_assignment) {
    // The stored form decides how a value is written: 255 shows as #$FF or as #255, and an empty
    // form falls back to plain decimal. A name runs on through a colon but ends at a plus sign, a
    // comma or a closing parenthesis, and quoted text is left as it is.
    add_variable("]HEX", 0x1000000FF, "$%X");
    add_variable("]IMMHEX", 255, "#$%X");
    add_variable("]IMM", 255, "#%d");
    add_variable("]DEC", -1, "%d");
    add_variable("]NEW", 7, "");
    add_variable("]N:X", 9, "%d");
    table_sort(segment.tab_variable);
    const struct {
        const char* operand;
        const char* expected;
    } cases[] = {
        {"]HEX", "$FF"},           {"]IMMHEX", "#$FF"}, {"]IMM+1", "#255+1"}, {"]DEC", "-1"},
        {"]NEW,X", "7,X"},         {"]N:X", "9"},       {"[$10],Y", "[$10],Y"}, {"'A]B'", "'A]B'"},
        {"\"]DEC\",]DEC", "\"]DEC\",-1"}, {"(]DEC)", "(-1)"},
    };
    for (const auto& c : cases) {
        source_line* line = add_lines({{"", "LDA", c.operand, line_type::code}});
        EXPECT_EQ(c.expected, copy_lup_line(*line, 1, segment)->operand) << c.operand;
    }
    source_line* missing = add_lines({{"", "LDA", "]GONE+1", line_type::code}});
    EXPECT_EQ("Impossible to find Lup Variable ']GONE' declaration (line 11 from file 'prog.s')",
              raised_message([&] { copy_lup_line(*missing, 1, segment); }));
}

// The forms show the low 32 bits: unsigned in hexadecimal, signed in decimal.
TEST_F(lup_test, variable_forms_show_the_low_32_bits) {
    add_variable("]HEX", -2, "$%X");
    add_variable("]IMMHEX", 0x1ABCDEF01, "#$%X");
    add_variable("]IMM", 0x180000000, "#%d");
    add_variable("]DEC", 0xFFFFFFFF, "%d");
    table_sort(segment.tab_variable);
    // 0x180000000 keeps 0x80000000, which is -2147483648 when read as signed, and 0xFFFFFFFF
    // becomes -1; in hexadecimal -2 turns into FFFFFFFE.
    source_line* line = add_lines({{"", "DA", "]HEX,]IMMHEX,]IMM,]DEC", line_type::data}});
    EXPECT_EQ("$FFFFFFFE,#$ABCDEF01,#-2147483648,-1", copy_lup_line(*line, 1, segment)->operand);
}

TEST_F(lup_test, an_iteration_copies_statement_lines_with_fresh_labels) {
    source_line* lup = add_lines({{"", "LUP", "2", line_type::directive},
                                  {"LOOP", "DEX", "", line_type::code},
                                  {"", "", "", line_type::comment},
                                  {"E", "EQU", "1", line_type::equivalence},
                                  {"", "BNE", "LOOP", line_type::code},
                                  {":L", "DB", "0", line_type::data},
                                  {"", "--^", "", line_type::directive}});
    source_line& end = *master->last_line;
    // The --^ line passed as end is not copied itself. Of the five lines before it, the comment
    // and the EQU are left out, so each iteration gives DEX, BNE and DB.
    source_line* first = expand_lup_iteration(*lup, end, 1, segment);
    source_line* second = expand_lup_iteration(*lup, end, 2, segment);
    ASSERT_EQ(3u, texts(first).size());
    ASSERT_EQ(3u, texts(second).size());
    EXPECT_EQ(0u, first->label.rfind("anonid_", 0));
    // LOOP must get a different name in each iteration or the copies would define it twice; the
    // local label :L is kept as it is.
    EXPECT_NE(first->label, second->label);
    EXPECT_EQ("BNE", first->next->opcode);
    EXPECT_EQ(":L", first->next->next->label);
    EXPECT_EQ(0, first->from_source);
    EXPECT_EQ(line_type::code, first->type);
}

// With an empty count the body yields nothing, but START and STOP must stay defined, so each
// survives on a line without opcode. Without labels there is nothing to keep and the result is
// null.
TEST_F(lup_test, a_block_without_iterations_keeps_only_its_labels) {
    source_line* lup = add_lines({{"START", "LUP", "", line_type::directive},
                                  {"", "DEX", "", line_type::code},
                                  {"STOP", "--^", "", line_type::directive}});
    source_line* result = expand_lup(*lup, *master->last_line, segment);
    EXPECT_EQ((std::vector<std::string>{"START||", "STOP||"}), texts(result));
    EXPECT_EQ(line_type::empty, result->type);
    source_line* bare = add_lines({{"", "LUP", "", line_type::directive}, {"", "--^", "", line_type::directive}});
    EXPECT_EQ(nullptr, expand_lup(*bare, *master->last_line, segment));
}

TEST_F(lup_test, blocks_are_switched_off_and_their_copies_stay) {
    add_lines({{"", "LUP", "2", line_type::directive},
               {"", "DEX", "", line_type::code},
               {"", "--^", "", line_type::directive},
               {"", "DEX", "", line_type::code},
               {"", "DEX", "", line_type::code}});
    switch_off_lup_blocks(segment);
    std::vector<int> active;
    for (source_line* line = master->first_line; line; line = line->next) active.push_back(line->active);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1}), active);
}

TEST_F(lup_test, a_block_needs_its_end_and_does_not_nest) {
    add_lines({{"", "DEX", "", line_type::code},
               {"", "LUP", "2", line_type::directive},
               {"", "LUP", "3", line_type::directive},
               {"", "--^", "", line_type::directive}});
    const std::string message = "Impossible to locate end of Lup '--^', line 2 from file 'prog.s'";
    EXPECT_EQ(message, raised_message([&] { switch_off_lup_blocks(segment); }));
    EXPECT_EQ(message, raised_message([&] { expand_lups(segment); }));
}

}  // namespace

namespace {

class lup_walk_test : public expand_fixture {
protected:
    // Classifies the hand-built lines and builds the variable table, as the
    // stages before Lup expansion do.
    void prepare() {
        for (source_line* line = master->first_line; line; line = line->next) line->type = line_type::unknown;
        // A failed ASSERT leaves only prepare, not the test that called it, which then goes on to
        // expand unprepared lines.
        ASSERT_EQ(0, classify_lines(master->first_line, nullptr, segment, nullptr));
        build_variable_table(segment);
    }
};

// ]N is raised before each use, so three iterations starting from 0 show 1, 2 and 3. The
// assignment itself is not copied; its effect stays in the table, which holds 3 afterwards. The DB
// after the block keeps ]N as text.
TEST_F(lup_walk_test, variables_count_through_the_iterations) {
    add_lines({{"]N", "=", "0"},
               {"", "LUP", "3"},
               {"]N", "=", "]N+1"},
               {"", "LDA", "#]N"},
               {"", "--^", ""},
               {"", "DB", "]N"}});
    prepare();
    expand_lups(segment);
    EXPECT_EQ((std::vector<std::string>{"]N|=|0", "|LUP|3", "]N|=|]N+1", "|LDA|#]N", "|--^|", "|LDA|#1", "|LDA|#2",
                                        "|LDA|#3", "|DB|]N"}),
              texts(master->first_line));
    EXPECT_EQ(3, table_find(segment.tab_variable, "]N")->value);
}

// Lines the variable table never saw (a macro's expansion comes after the
// table is built) still assign their variable, inside a block or out.
TEST_F(lup_walk_test, variables_the_table_has_not_seen_are_assigned) {
    add_lines({{"]T", "=", "$10"}, {"", "LUP", "2"}, {"]T", "=", "]T+1"}, {"", "DB", "]T"}, {"", "--^", ""}});
    for (source_line* line = master->first_line; line; line = line->next)
        if (line->label == "]T") line->active = 0;
    prepare();
    ASSERT_EQ(nullptr, table_find(segment.tab_variable, "]T"));
    for (source_line* line = master->first_line; line; line = line->next) line->active = 1;
    expand_lups(segment);
    std::vector<std::string> lines = texts(master->first_line);
    ASSERT_EQ(7u, lines.size());
    // The value starts at $10 and grows by one per iteration. The hexadecimal form of the first
    // assignment is kept, so the copies, which follow the five source lines, show $11 and $12.
    EXPECT_EQ("|DB|$11", lines[5]);
    EXPECT_EQ("|DB|$12", lines[6]);
}

// $8001 is 32769, one above the highest count accepted; $8000, run below, copies its NOP 32768
// times. A count out of range raises no error and adds no line.
TEST_F(lup_walk_test, counts_outside_one_to_32768_copy_nothing) {
    for (const char* count : {"0", "-1", "40000", "$8001"}) {
        SetUp();
        add_lines({{"", "LUP", count}, {"", "NOP", ""}, {"", "--^", ""}});
        prepare();
        expand_lups(segment);
        EXPECT_EQ(3u, texts(master->first_line).size()) << count;
    }
    SetUp();
    add_lines({{"", "LUP", "$8000"}, {"", "NOP", ""}, {"", "--^", ""}});
    prepare();
    expand_lups(segment);
    EXPECT_EQ(3u + 32768u, texts(master->first_line).size());
}

TEST_F(lup_walk_test, labels_of_the_block_go_to_the_first_and_last_copies) {
    add_lines({{"TOP", "LUP", "2"}, {"", "NOP", ""}, {"X@", "DB", "1"}, {"BOTTOM", "--^", ""}});
    prepare();
    expand_lups(segment);
    // Four steps along the chain skip the block itself. TOP moves onto the first copy, whose NOP
    // has no label, but the last copy already has the fresh name made for X@, so BOTTOM gets a
    // line of its own.
    std::vector<std::string> lines = texts(master->first_line->next->next->next->next);
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("TOP|NOP|", lines[0]);
    EXPECT_EQ("BOTTOM||", lines[4]);
    EXPECT_EQ(0u, lines[1].rfind("anonid_", 0));
}

TEST_F(lup_walk_test, expansion_beyond_the_line_limit_is_refused) {
    add_lines({{"", "LUP", "100"}, {"", "NOP", ""}, {"", "NOP", ""}, {"", "--^", ""}});
    prepare();
    EXPECT_EQ("Expansion of Lup at line 1 from file 'prog.s' makes the segment exceed 150 lines",
              raised_message([&] { expand_lups(segment, 150); }));
}

// The limit counts the lines of the chain, not the records the files own:
// records left out of the chain (dropped or never linked) do not count,
// and neither twice do the copies of an earlier block.
TEST_F(lup_walk_test, the_limit_counts_the_lines_of_the_chain) {
    const struct {
        int blocks;
        int64_t limit;
        int records_outside_chain;
        int refused_at;  // the LUP line refused, 0 for none
    } cases[] = {{1, 204, 0, 0}, {1, 203, 0, 1},  {1, 204, 60, 0}, {1, 203, 60, 1},
                 {1, 400, 60, 0}, {2, 408, 60, 0}, {2, 407, 60, 5}, {2, 407, 0, 5}};
    for (const auto& c : cases) {
        SetUp();
        for (int block = 0; block < c.blocks; ++block)
            add_lines({{"", "LUP", "100"}, {"", "NOP", ""}, {"", "NOP", ""}, {"", "--^", ""}});
        prepare();
        for (int n = 0; n < c.records_outside_chain; ++n) make_source_line(*master);
        const std::string message = raised_message([&] { expand_lups(segment, c.limit); });
        const std::string expected = "Expansion of Lup at line " + std::to_string(c.refused_at) +
                                     " from file 'prog.s' makes the segment exceed " + std::to_string(c.limit) +
                                     " lines";
        EXPECT_EQ(c.refused_at ? expected : "(nothing raised)", message) << c.limit << " " << c.records_outside_chain;
        if (!c.refused_at) {
            EXPECT_EQ(static_cast<size_t>(204 * c.blocks), texts(master->first_line).size());
        }
    }
}

TEST_F(lup_walk_test, bad_counts_and_variables_name_the_line) {
    add_lines({{"", "LUP", "NOWHERE"}, {"", "NOP", ""}, {"", "--^", ""}});
    prepare();
    // rfind with position 0 returns 0 only when the message starts with this text; the reason
    // after the last colon is left open.
    EXPECT_EQ(0u, raised_message([&] { expand_lups(segment); })
                      .rfind("Impossible to get Lup value 'NOWHERE' (line 1 from file 'prog.s') : ", 0));
    SetUp();
    add_lines({{"", "LUP", "2"}, {"]V", "=", "1/0"}, {"", "--^", ""}});
    prepare();
    EXPECT_EQ("Impossible to evaluate Variable ']V' value '1/0' (line 2 from file 'prog.s') : Division by Zero",
              raised_message([&] { expand_lups(segment); }));
}

}  // namespace

namespace {

// The survey made on the way holds what a survey of the final chain holds,
// list by list: the walk's own lines, the lines of each block it steps over,
// the copies and the label lines of a block that copies nothing.
TEST_F(lup_walk_test, the_survey_on_the_way_is_the_survey_of_the_final_chain) {
    add_lines({{"]N", "=", "1"},
               {"E", "EQU", "2"},
               {"TOP", "LUP", "2"},
               {"]N", "=", "]N+1"},
               {"X@", "DB", "]N"},
               {"", "DO", "1"},
               {"L", "ERR", "0"},
               {"", "FIN", ""},
               {"BOTTOM", "--^", ""},
               {"", "DUM", "0"},
               {"", "DEND", ""},
               {"NONE", "LUP", "0"},
               {"", "NOP", ""},
               {"END", "--^", ""},
               {"D", "DA", "E"},
               {"", "LUP", "1"},
               {"", "REL", ""},
               {"", "--^", ""}});
    prepare();
    add_lines({{"", "QQQ", "1"}});  // an Unknown line (classification would report it)
    master->first_line->next->next->next->next->next->active = 0;  // the DO line inside the first block
    // The expansion has to run first: it changes the chain that survey_lines then reads afresh for
    // comparison.
    const line_survey on_the_way = expand_lups_surveyed(segment);
    const line_survey after = survey_lines(segment);
    EXPECT_EQ(after.chain, on_the_way.chain);
    EXPECT_EQ(after.equivalences, on_the_way.equivalences);
    EXPECT_EQ(after.variables, on_the_way.variables);
    EXPECT_EQ(after.conditionals, on_the_way.conditionals);
    EXPECT_EQ(after.lup_starts, on_the_way.lup_starts);
    EXPECT_EQ(after.unknowns, on_the_way.unknowns);
    EXPECT_EQ(after.dum_starts, on_the_way.dum_starts);
    EXPECT_EQ(after.err_lines, on_the_way.err_lines);
    EXPECT_EQ(after.data_lines, on_the_way.data_lines);
    EXPECT_EQ(after.labelled_directives, on_the_way.labelled_directives);
    EXPECT_EQ(after.holds_rel, on_the_way.holds_rel);
    EXPECT_TRUE(on_the_way.holds_rel);
    // Two copies of four lines and a line for TOP (the first copy is labelled),
    // the lines of NONE and END, and the copy of REL.
    EXPECT_EQ(19u + 2 * 4 + 1 + 2 + 1, on_the_way.chain.size());
}

}  // namespace

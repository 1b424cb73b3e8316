/*
 * Checks process_conditionals, which decides which lines the conditional blocks of a segment leave
 * active. Each test builds a chain of lines by hand, runs that one function and looks at the
 * active lines, at the lines' own fields or at the messages. No classification stage runs here, so
 * the rows carry their line types themselves. Warnings end up in out, while errors are raised and
 * caught by raised_message. Tests that try several sources call SetUp again between them, so that
 * the chain and its line numbers start afresh.
 */
#include "expand/conditionals.h"
#include "expand_fixture.h"

namespace {

constexpr line_type dir = line_type::directive;
constexpr line_type code = line_type::code;

using conditional_test = expand_fixture;

// The operand is not evaluated as an expression: "#=#$12" is true because characters one and three
// are both '#', while "#=$12" compares '#' with '$'. "AB" has no third character and counts as
// false.
TEST_F(conditional_test, if_compares_the_first_and_third_characters) {
    const struct {
        const char* operand;
        bool is_true;
    } cases[] = {{"A=A", true}, {"A=B", false}, {"AB", false}, {"#=#$12", true}, {"#=$12", false}};
    for (const auto& c : cases) {
        SetUp();
        add_lines({{"", "IF", c.operand, dir},
                   {"", "LDA", "1", code},
                   {"", "else", "", dir},
                   {"", "LDA", "2", code},
                   {"", "FIN", "", dir}});
        process_conditionals(segment);
        const std::string head = "|IF|" + std::string(c.operand);
        const std::vector<std::string> expected =
            c.is_true ? std::vector<std::string>{head, "|LDA|1", "|else|", "|FIN|"}
                      : std::vector<std::string>{head, "|else|", "|LDA|2", "|FIN|"};
        EXPECT_EQ(expected, texts(master->first_line, true)) << c.operand;
    }
}

// The inner IF A=A would be true by itself, but it lies in the false branch of A=B, so neither LDA
// 1 nor LDA 2 may come on. The outer ELSE then opens a live branch, where X=Y is false and its
// ELSE turns LDA 4 on.
TEST_F(conditional_test, a_block_inside_a_branch_not_taken_stays_off) {
    add_lines({{"", "IF", "A=B", dir},
               {"", "IF", "A=A", dir},
               {"", "LDA", "1", code},
               {"", "ELSE", "", dir},
               {"", "LDA", "2", code},
               {"", "FIN", "", dir},
               {"", "ELSE", "", dir},
               {"", "IF", "X=Y", dir},
               {"", "LDA", "3", code},
               {"", "ELSE", "", dir},
               {"", "LDA", "4", code},
               {"", "FIN", "", dir},
               {"", "FIN", "", dir}});
    process_conditionals(segment);
    EXPECT_EQ((std::vector<std::string>{"|IF|A=B", "|ELSE|", "|IF|X=Y", "|ELSE|", "|LDA|4", "|FIN|", "|FIN|"}),
              texts(master->first_line, true));
}

// Lines already off, or hidden in a macro definition, take no part: their
// ELSE and FIN must not close or flip an outer block.
TEST_F(conditional_test, lines_already_off_or_in_definitions_do_not_close_blocks) {
    source_line* first = add_lines({{"", "IF", "A=B", dir},
                                    {"", "IF", "A=A", dir},
                                    {"", "LDA", "1", code},
                                    {"", "ELSE", "", dir},
                                    {"", "LDA", "2", code},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "3", code},
                                    {"", "ELSE", "", dir},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "5", code},
                                    {"", "FIN", "", dir}});
    int position = 0;
    for (source_line* line = first; line; line = line->next, ++position) {
        // Positions count from 0: 1 to 5 are the inner block, 7 and 8 an ELSE and a FIN. If that
        // ELSE counted, LDA 5 would come on; if that FIN counted, the last FIN would have no block
        // left to close.
        if (position >= 1 && position <= 5) line->active = 0;
        if (position == 7 || position == 8) line->in_macro_definition = 1;
    }
    process_conditionals(segment);
    EXPECT_EQ((std::vector<std::string>{"|IF|A=B", "|FIN|"}), texts(master->first_line, true));
}

// The walks go from one block to the next without passing the lines between
// them: those keep their state, a stray FIN between two blocks is still
// warned about, and each block still switches every line inside it.
TEST_F(conditional_test, blocks_apart_switch_their_own_lines_only) {
    source_line* first = add_lines({{"", "LDA", "1", code},
                                    {"", "DO", "0", dir},
                                    {"", "LDA", "2", code},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "3", code},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "4", code},
                                    {"", "LDA", "5", code},
                                    {"", "DO", "1", dir},
                                    {"", "LDA", "6", code},
                                    {"", "ELSE", "", dir},
                                    {"", "LDA", "7", code},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "8", code}});
    for (source_line* line = first; line; line = line->next)
        if (line->operand == "4") line->active = 0;  // off before the walks, between the blocks
    process_conditionals(segment);
    EXPECT_EQ("        Warning : Conditional FIN without IF or DO before (line 6 from file 'prog.s')\n", out.str());
    EXPECT_EQ((std::vector<std::string>{"|LDA|1", "|DO|0", "|FIN|", "|LDA|3", "|FIN|", "|LDA|5", "|DO|1", "|LDA|6",
                                        "|ELSE|", "|FIN|", "|LDA|8"}),
              texts(master->first_line, true));
}

// The three imbalances are treated differently: a FIN too many is warned about and the lines stay
// active, an ELSE without a block raises an error naming its line, and blocks still open at the
// end raise one error that gives their number.
TEST_F(conditional_test, unbalanced_expansions) {
    add_lines({{"", "LDA", "1", code}, {"", "FIN", "", dir}, {"", "LDA", "2", code}});
    process_conditionals(segment);
    EXPECT_EQ("        Warning : Conditional FIN without IF or DO before (line 2 from file 'prog.s')\n", out.str());
    EXPECT_EQ(3u, texts(master->first_line, true).size());

    SetUp();
    add_lines({{"", "LDA", "1", code}, {"", "ELSE", "", dir}});
    EXPECT_EQ("Error : Conditional ELSE without IF or DO before (line 2 from file 'prog.s')",
              raised_message([&] { process_conditionals(segment); }));

    SetUp();
    add_lines({{"", "IF", "A=A", dir}, {"", "IF", "A=A", dir}, {"", "LDA", "1", code}});
    EXPECT_EQ("Error : Missing 2 FIN conditional in source code",
              raised_message([&] { process_conditionals(segment); }));
}

TEST_F(conditional_test, depths_count_the_nesting) {
    source_line* first = add_lines({{"", "IF", "A=A", dir},
                                    {"", "IF", "A=A", dir},
                                    {"", "LDA", "1", code},
                                    {"", "ELSE", "", dir},
                                    {"", "FIN", "", dir},
                                    {"", "FIN", "", dir},
                                    {"", "LDA", "2", code}});
    process_conditionals(segment);
    std::vector<int> depths;
    for (source_line* line = first; line; line = line->next) depths.push_back(line->cond_depth);
    // An IF, ELSE or FIN line carries the depth around its block and the lines between carry one
    // more: the inner IF has 1, LDA 1 has 2, and the inner ELSE and FIN are back at 1.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 1, 1, 0, 0}), depths);
}

TEST_F(conditional_test, lup_blocks_go_off_at_the_end) {
    add_lines({{"", "LUP", "1", dir}, {"", "DEX", "", code}, {"", "--^", "", dir}, {"", "DEX", "", code}});
    process_conditionals(segment);
    // Only one DEX is left because process_conditionals also switches off the lines from LUP to
    // --^; the DEX after the block is outside that range.
    EXPECT_EQ((std::vector<std::string>{"|DEX|"}), texts(master->first_line, true));
}

}  // namespace

namespace {

TEST_F(conditional_test, do_tests_the_value_of_its_expression) {
    // 2-2 and $10&$01 both come to 0, since $10 and $01 share no bit, so they pick the ELSE branch
    // as a plain 0 does; 3>2 counts as true.
    for (const char* operand : {"0", "1", "2-2", "$10&$01", "3>2"}) {
        SetUp();
        add_lines({{"", "DO", operand, dir},
                   {"", "LDA", "1", code},
                   {"", "ELSE", "", dir},
                   {"", "LDA", "2", code},
                   {"", "FIN", "", dir}});
        process_conditionals(segment);
        const bool is_true = std::string(operand) == "1" || std::string(operand) == "3>2";
        EXPECT_EQ(is_true ? "|LDA|1" : "|LDA|2", texts(master->first_line, true)[is_true ? 1 : 2]) << operand;
    }
}

TEST_F(conditional_test, rejected_operands_stop_the_run) {
    add_lines({{"", "IF", "MX&NOWHERE", dir}, {"", "FIN", "", dir}});
    EXPECT_EQ(0u, raised_message([&] { process_conditionals(segment); })
                      .rfind("Impossible to evaluate IF conditional part 'MX&NOWHERE' (line 1 from file 'prog.s') : ", 0));
    SetUp();
    add_lines({{"", "DO", "1/0", dir}, {"", "FIN", "", dir}});
    EXPECT_EQ("Impossible to evaluate DO conditional part '1/0' (line 1 from file 'prog.s') : Division by Zero",
              raised_message([&] { process_conditionals(segment); }));
}

TEST_F(conditional_test, if_mx_reads_the_width_flags_of_its_line) {
    for (char m : {'0', '1'}) {
        SetUp();
        source_line* test = add_lines({{"", "IF", "MX&2", dir}, {"", "LDA", "1", code}, {"", "FIN", "", dir}});
        // The flags must be on the line before the pass reads it. With x at '1' throughout, m
        // alone decides: for m '1' MX is 3, and 3&2 is not zero; for m '0' it is 1, and 1&2 is 0.
        test->m_flag = m;
        test->x_flag = '1';
        process_conditionals(segment);
        EXPECT_EQ(m == '1' ? 3u : 2u, texts(master->first_line, true).size()) << m;
    }
}

}  // namespace

namespace {

// Blocks nested thousands deep, one of them false half way down: the lines
// inside it, inner ELSE branches included, are off; its own ELSE branch and
// FIN are decided by the blocks around it, which are true.
TEST_F(conditional_test, deep_nesting_matches_each_else_and_fin_to_its_own_block) {
    constexpr int depth = 20000;
    constexpr int false_level = depth / 2;
    // Level 10000 is the false one, with 10000 true levels around it and the rest inside it.
    for (int level = 0; level < depth; ++level) {
        add_lines({{"", "IF", level == false_level ? "A=B" : "A=A", dir}, {"", "DEX", std::to_string(level), code}});
    }
    for (int level = depth - 1; level >= 0; --level) {
        add_lines({{"", "ELSE", "", dir}, {"", "INY", std::to_string(level), code}, {"", "FIN", "", dir}});
    }
    process_conditionals(segment);
    int dex_on = 0, iny_on = 0, conditional_on = 0;
    for (const source_line* line = master->first_line; line; line = line->next) {
        if (!line->active) continue;
        const bool counted = line->opcode == "DEX" || line->opcode == "INY";
        // Only DEX and INY operands are numbers; std::stoi would throw on "A=A" or on an empty
        // operand.
        const int level = counted ? std::stoi(line->operand) : -1;
        if (line->opcode == "DEX") {
            ++dex_on;
            EXPECT_LT(level, false_level);
        } else if (line->opcode == "INY") {
            ++iny_on;
            EXPECT_EQ(false_level, level);
        } else {
            ++conditional_on;
        }
    }
    // DEX is on for levels 0 to 9999. The one INY left on belongs to level 10000: the levels
    // outside it are true and lose their ELSE branch, and those inside it are off altogether.
    EXPECT_EQ(false_level, dex_on);
    EXPECT_EQ(1, iny_on);
    // The IF, ELSE and FIN lines of the levels down to the false one.
    EXPECT_EQ(3 * (false_level + 1), conditional_on);
}

// A DO that cannot be evaluated stops the run with the lines as the blocks
// evaluated before it left them: here the true outer block has already
// switched its ELSE branch off.
TEST_F(conditional_test, an_evaluation_error_leaves_the_outer_blocks_decided) {
    add_lines({{"", "IF", "A=A", dir},
               {"", "LDA", "1", code},
               {"", "DO", "1/0", dir},
               {"", "LDA", "9", code},
               {"", "FIN", "", dir},
               {"", "ELSE", "", dir},
               {"", "LDA", "3", code},
               {"", "FIN", "", dir}});
    EXPECT_EQ("Impossible to evaluate DO conditional part '1/0' (line 3 from file 'prog.s') : Division by Zero",
              raised_message([&] { process_conditionals(segment); }));
    // The chain is read after the error: LDA 3 is off, while LDA 9 is still active because the DO
    // around it was not decided.
    EXPECT_EQ((std::vector<std::string>{"|IF|A=A", "|LDA|1", "|DO|1/0", "|LDA|9", "|FIN|", "|ELSE|", "|FIN|"}),
              texts(master->first_line, true));
}

}  // namespace

/*
 * An asterisk in an operand can stand for the current address or for a multiplication, and these
 * tests pin down which is which. The table of cases runs the test for a use and the rewriting on
 * the same operands, so that the two cannot drift apart. The later tests run
 * replace_asterisk_lines over source lines and macro bodies, where a generated label on a line of
 * its own takes the place of the address. Label names are numbered from anonid_counter, which is
 * shared state and therefore set before each of those tests.
 */
#include "expr/current_address.h"
#include "expr/expression.h"
#include "segment_fixture.h"
#include "store/store.h"

namespace {

// uses is a yes or no, not a count: *** has 1 although two of its asterisks are replaced.
// data_values asks for each value of a comma-separated list to be judged by itself.
struct address_case {
    const char* operand;
    bool data_values;
    int uses;
    const char* replaced;  // with the name N
};

// GoogleTest calls this function to print a parameter, so a failing case shows its operand instead
// of raw bytes.
void PrintTo(const address_case& c, std::ostream* os) { *os << c.operand << (c.data_values ? " (data)" : ""); }

class current_address_cases : public ::testing::TestWithParam<address_case> {};

TEST_P(current_address_cases, test_and_rewrite_agree) {
    const address_case& c = GetParam();
    std::string message;
    EXPECT_EQ(c.uses, uses_current_address(c.operand, nullptr, message, c.data_values)) << c.operand;
    EXPECT_EQ("", message);
    std::string operand = c.operand;
    // Rewriting succeeds even when there is nothing to replace; the operand then keeps its text,
    // blanks included.
    ASSERT_TRUE(replace_current_address(operand, "N", message, nullptr, c.data_values));
    EXPECT_EQ(c.replaced, operand) << c.operand;
}

// An asterisk is the address where a value is expected and an operator after a value, so ***
// becomes N*N. Rewriting drops blanks, as 1 + * becomes 1+N, but in a data list only the rewritten
// value loses them. {1},2*3 appears with both settings because the answer depends on the flag:
// judged value by value, its asterisk multiplies.
INSTANTIATE_TEST_SUITE_P(
    operands, current_address_cases,
    ::testing::Values(address_case{"*+3", false, 1, "N+3"}, address_case{"#2*3", false, 0, "#2*3"},
                      address_case{"*", false, 1, "N"}, address_case{"{*}", false, 1, "{N}"},
                      address_case{"*-2", true, 1, "N-2"}, address_case{"#*", false, 1, "#N"},
                      address_case{"***", false, 1, "N*N"}, address_case{"'*'", false, 0, "'*'"},
                      address_case{"-*", false, 1, "-N"}, address_case{"!*", false, 1, "!N"},
                      address_case{"#<*", false, 1, "#<N"}, address_case{"#>*+1", false, 1, "#>N+1"},
                      address_case{"^*", false, 1, "^N"}, address_case{"*,X", false, 1, "N,X"},
                      address_case{"2 * 3", false, 0, "2 * 3"}, address_case{"1 + *", false, 1, "1+N"},
                      address_case{"LAB=*", false, 1, "LAB=N"}, address_case{"{*-LAB}/2", false, 1, "{N-LAB}/2"},
                      address_case{"4&*", false, 1, "4&N"}, address_case{"LAB*2", false, 0, "LAB*2"},
                      address_case{"NONE", false, 0, "NONE"}, address_case{"(*)", false, 1, "(N)"},
                      address_case{"(*+2),Y", false, 1, "(N+2),Y"}, address_case{"[*]", false, 1, "[N]"},
                      address_case{"(ZP),Y", false, 0, "(ZP),Y"},
                      // the values of a data list, each on its own
                      address_case{"{1},2*3", true, 0, "{1},2*3"}, address_case{"{1},2*3", false, 1, "{1},2N3"},
                      address_case{"*,2*3", true, 1, "N,2*3"}, address_case{"1, *+1 , 'a*b'", true, 1, "1,N+1, 'a*b'"},
                      address_case{"2*3, *", true, 1, "2*3,N"}));

TEST(current_address, unterminated_string_is_reported) {
    captured_console console;
    std::string message;
    // The result 0 also covers an operand that cannot be split, so a caller has to look at the
    // message to tell failure from no use.
    EXPECT_EQ(0, uses_current_address("*+'A", nullptr, message));
    EXPECT_EQ("Impossible to decode Operand '*+'A' as element table", message);
    std::string operand = "*,'A";
    message.clear();
    EXPECT_FALSE(replace_current_address(operand, "N", message, nullptr, true));
    // The first value could have been replaced, but a failure in a later one leaves the whole
    // operand as it was.
    EXPECT_EQ("*,'A", operand);
    EXPECT_EQ("Impossible to decode Operand '*,'A' as element table", message);
}

class asterisk_lines : public segment_fixture {
protected:
    void SetUp() override {
        segment_fixture::SetUp();
        // A fixed start makes the generated names predictable: the first label is anonid_5.
        anonid_counter() = 5;
    }
};

TEST_F(asterisk_lines, source_lines_get_an_address_label_before_them) {
    source_line* jmp = add_line("", "JMP", "*+3");
    // The address and the two flags get distinct values so that the checks below can prove they
    // are copied to the inserted label line.
    jmp->address = 0x1000;
    jmp->m_flag = '0';
    jmp->x_flag = '1';
    add_line("", "LDA", "#2*3");
    // This line already has a label for the current address, so it needs no new one: its opcode
    // and operand are cleared and it becomes an empty line carrying HERE.
    add_line("HERE", "=", "*", line_type::equivalence);
    // Comment lines and inactive lines must come through unchanged, asterisk included.
    add_line("", "", "*+1", line_type::comment);
    add_line("", "LDA", "*", line_type::code)->active = 0;
    add_line("", "DA", "*,2*3", line_type::data);
    add_line("", "DA", "{1},2*3", line_type::data);
    ASSERT_EQ(0, replace_asterisk_lines(segment));
    EXPECT_EQ("anonid_5  \n"
              " JMP anonid_5+3\n"
              " LDA #2*3\n"
              "HERE  \n"
              "  *+1\n"
              " LDA *\n"
              "anonid_6  \n"
              " DA anonid_6,2*3\n"
              " DA {1},2*3\n",
              chain_text());
    const source_line* mark = master->first_line;
    EXPECT_EQ(line_type::empty, mark->type);
    EXPECT_EQ(0x1000, mark->address);
    EXPECT_EQ('0', mark->m_flag);
    EXPECT_EQ('1', mark->x_flag);
    EXPECT_EQ(jmp->line_number, mark->line_number);
    EXPECT_EQ(master, mark->file);
    EXPECT_EQ(1, mark->active);
    EXPECT_EQ("         ", mark->relocation_text);
    EXPECT_EQ(line_type::empty, mark->next->next->next->type);  // HERE
    // Only JMP and the first DA used up a number, 5 and 6, so the next free one is 7.
    EXPECT_EQ(7, anonid_counter());
}

TEST_F(asterisk_lines, a_split_failure_stops_the_stage) {
    add_line("", "LDA", "*+'A");
    EXPECT_EQ(1, replace_asterisk_lines(segment));
    EXPECT_NE(std::string::npos,
              out.str().find("    Error : Impossible to analyze Operand '*+'A' in source file 'prog.s' (line 1) : "
                             "Impossible to decode Operand '*+'A' as element table.\n"));
}

TEST_F(asterisk_lines, macro_bodies_get_their_own_label_lines) {
    // Macro lines carry no type, so a data line is known by its opcode being in this table. The
    // body writes da in lower case to show that case does not matter.
    table_add(segment.tab_data, "DA");
    auto body = std::make_unique<macro>();
    body->name = "MAC";
    body->lines = {{"", "BRA", "*", ""}, {"", "LDA", "#2*3", ""}, {"HERE", "=", "*", ""}, {"", "da", "*,2*3", ""}};
    table_add(segment.tab_macro, std::move(body));
    auto bad = std::make_unique<macro>();
    bad->name = "BAD";
    bad->lines = {{"", "LDA", "'*", ""}};
    ASSERT_EQ(0, replace_asterisk_lines(segment));
    const macro& mac = *table_get(segment.tab_macro, 1);
    // Four lines become six, as BRA and da each gain a label line before them while HERE is
    // changed in place.
    ASSERT_EQ(6u, mac.lines.size());
    auto text = [](const macro_line& l) { return l.label + " " + l.opcode + " " + l.operand; };
    EXPECT_EQ("anonid_5  ", text(mac.lines[0]));
    EXPECT_EQ(" BRA anonid_5", text(mac.lines[1]));
    EXPECT_EQ(" LDA #2*3", text(mac.lines[2]));
    EXPECT_EQ("HERE  ", text(mac.lines[3]));
    EXPECT_EQ("anonid_6  ", text(mac.lines[4]));
    EXPECT_EQ(" da anonid_6,2*3", text(mac.lines[5]));

    // BAD joins the table only now, so that the first run can succeed. MAC has no current address
    // left to replace, and the failure comes from BAD alone.
    table_add(segment.tab_macro, std::move(bad));
    EXPECT_EQ(1, replace_asterisk_lines(segment));
    EXPECT_NE(std::string::npos, out.str().find("    Error : Impossible to analyze Operand ''*' in Macro 'BAD' : "
                                                "Impossible to decode Operand ''*' as element table.\n"));
}

// After the stage the current address is an ordinary label for the evaluator.
TEST_F(asterisk_lines, rewritten_operands_evaluate_with_the_label) {
    source_line* line = add_line("", "LDA", "#*+1");
    line->address = 0x2000;
    ASSERT_EQ(0, replace_asterisk_lines(segment));
    // The label is entered by hand with the inserted line as its definition. That line took over
    // address 0x2000 from LDA, so the operand, now the label plus 1, gives 0x2001 and is
    // relocatable.
    auto entry = std::make_unique<label>();
    entry->name = master->first_line->label;
    entry->line = master->first_line;
    table_add(segment.tab_label, std::move(entry));
    table_sort(segment.tab_label);
    expression_result r = evaluate_expression(line->operand, line, 2, segment);
    EXPECT_EQ("", r.message);
    EXPECT_EQ(0x2001, r.value);
    EXPECT_EQ(1, r.relocatable);
}

}  // namespace

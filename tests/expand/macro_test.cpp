/*
 * Macro handling is checked from the substitution of one parameter up to the expansion of a whole
 * segment. Definitions come either from source lines through collect_source_macros or straight
 * from add_macro, and calls are added as lines that already point to their macro.
 * expand_macro_call returns the new lines of one call as a chain, while expand_macros works
 * through the segment and links each chain in after its call. Nested calls are found by name in
 * the segment's macro table, so that table must be filled and sorted before expansion.
 */
#include "expand_fixture.h"
#include "expand/expansion.h"
#include "expand/macro_definitions.h"
#include "expand/macros.h"

namespace {

TEST(substitute_parameters, replaces_zero_to_eight_only) {
    // Slot 0 holds the number of parameters as text, and the values start at slot 1. Thus ]4,
    // which was not given, becomes empty, while ]9 is no parameter at all and stays as written. In
    // ]]1 the first bracket has no digit after it, so it is kept and only ]1 is replaced, giving
    // ]A.
    macro_parameters parameters{"3", "A", "", "C"};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"]1", "A"},       {"#]1+]3", "#A+C"}, {"]2", ""},   {"]0", "3"},  {"]4", ""},
        {"]9", "]9"},      {"]]1", "]A"},      {"X]", "X]"}, {"]LOOP", "]LOOP"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, substitute_parameters(c.text, parameters)) << c.text;
}

// The words that open and close a macro definition, in any case, and the
// opcodes that only share a length or a first character with them.
TEST(is_definition_keyword, only_mac_eom_and_the_chevrons) {
    for (const char* word : {"MAC", "mac", "mAc", "EOM", "eom", "<<<"})
        EXPECT_TRUE(is_definition_keyword(word)) << word;
    for (const char* word : {"", "M", "MA", "MACX", "MVN", "EOR", "END", "EQU", "<<", "<<<<", "<<=", ">>>", "LDA",
                             "\xCD\xC1\xC3", "NOM"})
        EXPECT_FALSE(is_definition_keyword(word)) << word;
}

class macro_test : public expand_fixture {
protected:
    // The table takes ownership of the macro, and the returned pointer is for use in add_call.
    // Sorting after each addition keeps the table ready for lookups by name, but it may change the
    // position of earlier entries.
    macro* add_macro(const std::string& name, std::initializer_list<macro_line> body) {
        auto entry = std::make_unique<macro>();
        entry->name = name;
        entry->file_name = "LIB.Macs.s";
        entry->mac_line = 1;
        entry->lines = body;
        macro* raw = table_add(segment.tab_macro, std::move(entry));
        table_sort(segment.tab_macro);
        return raw;
    }
    // The type and the macro pointer are set by hand, so a call can be expanded without first
    // being recognised. The macro is passed apart from the opcode because PMC and >>> name it in
    // the operand.
    source_line* add_call(macro* called, const std::string& opcode, const std::string& operand) {
        source_line* call = add_lines({{"", opcode, operand, line_type::macro}});
        call->macro = called;
        return call;
    }
};

TEST_F(macro_test, consecutive_mac_lines_share_one_body) {
    source_line* first = add_lines({{"A", "MAC", ""},
                                    {"B", "mac", ""},
                                    {"", "LDA", "#]1"},
                                    {"", "EOM", ""},
                                    {"", "RTS", ""}});
    collect_source_macros(segment);
    ASSERT_EQ(2, table_count(segment.tab_macro));
    // Table positions start at 1. Both macros must hold the same single LDA line, as the second
    // MAC line is not part of the first body.
    for (int64_t position : {1, 2}) {
        const macro* entry = table_get(segment.tab_macro, position);
        ASSERT_EQ(1u, entry->lines.size());
        EXPECT_EQ("#]1", entry->lines[0].operand);
        EXPECT_EQ("prog.s", entry->file_name);
    }
    EXPECT_EQ("A", table_get(segment.tab_macro, 1)->name);
    // Each name keeps the number of its own MAC line, even though the body is shared.
    EXPECT_EQ(2, table_get(segment.tab_macro, 2)->mac_line);
    int hidden = 0;
    for (source_line* line = first; line; line = line->next)
        if (line->in_macro_definition) {
            ++hidden;
            EXPECT_EQ(line_type::directive, line->type);
            EXPECT_EQ(1, line->hide_label);
        }
    // The four lines are both MAC lines, LDA and EOM. RTS comes after the end, so it stays
    // unmarked and keeps its unknown type.
    EXPECT_EQ(4, hidden);
    EXPECT_EQ(line_type::unknown, master->last_line->type);
}

TEST_F(macro_test, labelled_end_line_and_a_mac_inside_a_body) {
    add_lines({{"OUTER", "MAC", ""},
               {"", "INX", ""},
               {"INNER", "MAC", ""},
               {"", "INY", ""},
               {"DONE", "<<<", ""},
               {"", "EOM", ""}});
    collect_source_macros(segment);
    ASSERT_EQ(2, table_count(segment.tab_macro));
    const macro* outer = table_get(segment.tab_macro, 1);
    const macro* inner = table_get(segment.tab_macro, 2);
    // INNER opens while OUTER is still open, so the lines that follow go to both bodies. OUTER
    // gets INX, INY and DONE, INNER gets INY and DONE, and the one <<< closes both. The inner MAC
    // line itself is stored in neither body, and the label of the closing line survives as a line
    // without an opcode.
    ASSERT_EQ(3u, outer->lines.size());
    EXPECT_EQ("INX", outer->lines[0].opcode);
    EXPECT_EQ("INY", outer->lines[1].opcode);
    EXPECT_EQ("DONE", outer->lines[2].label);
    EXPECT_EQ("", outer->lines[2].opcode);
    ASSERT_EQ(2u, inner->lines.size());
    EXPECT_EQ("INY", inner->lines[0].opcode);
    // The stray EOM outside any definition is consumed too.
    EXPECT_EQ(1, master->last_line->in_macro_definition);
}

TEST_F(macro_test, duplicate_names_warn_once_per_pair) {
    for (const char* file : {"A.Macs.s", "B.Macs.s"}) {
        auto entry = std::make_unique<macro>();
        entry->name = "MOVE";
        entry->file_name = file;
        table_add(segment.tab_macro, std::move(entry));
    }
    auto other = std::make_unique<macro>();
    // MOVED begins with the other name, which shows that whole names are compared and not just
    // their beginnings.
    other->name = "MOVED";
    table_add(segment.tab_macro, std::move(other));
    table_sort(segment.tab_macro);
    warn_duplicate_macros(segment);
    EXPECT_EQ("    [Warning] Macro : 'MOVE' found in 'A.Macs.s' and 'B.Macs.s'\n", out.str());
}

TEST_F(macro_test, parameters_fill_the_body_lines) {
    // The last line uses ]0 for the parameter count and has ]4 in its comment, so comments must be
    // substituted too. As no call below gives four parameters, that comment always ends up as ";
    // p4=.".
    macro* body = add_macro("SHOW", {{"", "LDA", "]1", ""},
                                     {"", "LDX", "]2", ""},
                                     {"", "LDY", "]3", ""},
                                     {"", "DB", "]0", "; p4=]4."}});
    // When the opcode is the macro name, the whole operand is the parameter list; with PMC or >>>
    // the name comes first, followed by a comma or a full stop. An empty parameter between
    // semicolons still counts: A;;C gives three parameters with ]2 empty. An empty operand gives a
    // count of 0.
    const struct {
        const char* opcode;
        const char* operand;
        std::vector<std::string> expected;
    } cases[] = {
        {"SHOW", "A;;C", {"|LDA|A", "|LDX|", "|LDY|C", "|DB|3"}},
        {"SHOW", "", {"|LDA|", "|LDX|", "|LDY|", "|DB|0"}},
        {"PMC", "SHOW,X;Y", {"|LDA|X", "|LDX|Y", "|LDY|", "|DB|2"}},
        {">>>", "SHOW.#1", {"|LDA|#1", "|LDX|", "|LDY|", "|DB|1"}},
        {"PMC", "SHOW", {"|LDA|", "|LDX|", "|LDY|", "|DB|0"}},
    };
    for (const auto& c : cases) {
        source_line* call = add_call(body, c.opcode, c.operand);
        source_line* expansion = expand_macro_call(*call, segment, nullptr);
        EXPECT_EQ(c.expected, texts(expansion)) << c.opcode << " " << c.operand;
        ASSERT_NE(nullptr, expansion);
        EXPECT_EQ("; p4=.", last_of_chain(expansion)->comment);
        // Inserted lines take the line number and file of their call and are marked as not coming
        // from the source, so a later message can point to the call.
        for (source_line* line = expansion; line; line = line->next) {
            EXPECT_EQ(0, line->from_source);
            EXPECT_EQ(call->line_number, line->line_number);
            EXPECT_EQ(master, line->file);
        }
    }
}

TEST_F(macro_test, global_labels_get_a_new_name_per_call_local_and_variable_ones_stay) {
    // LOOP2 is there to show that only the whole name LOOP is replaced in operands, not the same
    // letters inside a longer name.
    macro* body = add_macro("WAIT", {{"LOOP", "DEX", "", ""},
                                     {":L", "DEY", "", ""},
                                     {"]V", "=", "1", ""},
                                     {"", "BNE", "LOOP", ""},
                                     {"", "BRA", "LOOP2", ""}});
    source_line* first = expand_macro_call(*add_call(body, "WAIT", ""), segment, nullptr);
    source_line* second = expand_macro_call(*add_call(body, "WAIT", ""), segment, nullptr);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Searching backwards from position 0 can only match at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(0u, first->label.rfind("anonid_", 0));
    EXPECT_NE(first->label, second->label);
    EXPECT_EQ(":L", first->next->label);
    EXPECT_EQ("]V", first->next->next->label);
    // The branch must use the new name given in its own expansion, otherwise two calls would share
    // one target.
    EXPECT_EQ(first->label, first->next->next->next->operand);
    EXPECT_EQ(second->label, second->next->next->next->operand);
    EXPECT_EQ("LOOP2", last_of_chain(first)->operand);
}

TEST_F(macro_test, nested_calls_expand_in_place) {
    macro* inner = add_macro("INNER", {{"", "INX", "]1", ""}});
    macro* outer = add_macro("OUTER", {{"", "INNER", "]1", ""}, {"", "PMC", "INNER,]2", ""}, {"", "RTS", "", ""}});
    (void)inner;
    source_line* expansion = expand_macro_call(*add_call(outer, "OUTER", "A;B"), segment, nullptr);
    // A nested call line stays in the chain, directly followed by its own expansion. With A;B, the
    // first line passes A on through ]1, and the PMC line first becomes INNER,B and then yields
    // INX with B.
    EXPECT_EQ((std::vector<std::string>{"|INNER|A", "|INX|A", "|PMC|INNER,B", "|INX|B", "|RTS|"}), texts(expansion));
    EXPECT_EQ(line_type::macro, expansion->type);
    EXPECT_EQ(line_type::code, expansion->next->type);
}

TEST_F(macro_test, a_macro_calling_itself_stops_at_the_nesting_limit) {
    macro* ping = add_macro("PING", {{"", "PONG", "", ""}});
    add_macro("PONG", {{"", "NOP", "", ""}, {"", "PING", "", ""}});
    add_lines({{"", "NOP", "", line_type::code}});
    add_call(ping, "PING", "");
    EXPECT_EQ("Macro 'PING' nested more than 100 levels deep: a Macro calling itself? (line 2 from file 'prog.s')",
              raised_message([&] { expand_macros(segment, nullptr); }));
}

TEST_F(macro_test, expansion_beyond_the_line_limit_is_refused) {
    add_macro("TEN", {{"", "NOP", "", ""}, {"", "NOP", "", ""}, {"", "NOP", "", ""}, {"", "NOP", "", ""},
                      {"", "NOP", "", ""}, {"", "NOP", "", ""}, {"", "NOP", "", ""}, {"", "NOP", "", ""},
                      {"", "NOP", "", ""}, {"", "NOP", "", ""}});
    macro* hundred = add_macro("HUNDRED", {{"", "TEN", "", ""}, {"", "TEN", "", ""}, {"", "TEN", "", ""},
                                           {"", "TEN", "", ""}, {"", "TEN", "", ""}, {"", "TEN", "", ""},
                                           {"", "TEN", "", ""}, {"", "TEN", "", ""}, {"", "TEN", "", ""},
                                           {"", "TEN", "", ""}});
    // One call of HUNDRED comes to 111 lines: the call, ten TEN lines and a hundred NOP lines. Two
    // calls give 222, within the limit of 300, and three would give 333.
    add_call(hundred, "HUNDRED", "");
    add_call(hundred, "HUNDRED", "");
    EXPECT_EQ(0, expand_macros(segment, nullptr, 300));
    SetUp();
    add_call(hundred, "HUNDRED", "");
    add_call(hundred, "HUNDRED", "");
    add_call(hundred, "HUNDRED", "");
    EXPECT_EQ("Expansion of Macro 'TEN' at line 3 from file 'prog.s' makes the segment exceed 300 lines",
              raised_message([&] { expand_macros(segment, nullptr, 300); }));
}

TEST_F(macro_test, unknown_lines_of_an_expansion_fail_the_call) {
    macro* body = add_macro("BAD", {{"", "NOSUCH", "1", ""}});
    add_call(body, "BAD", "");
    // An unknown line does not raise an error: it is printed with its place in the macro file and
    // that of the call, and the result becomes 1.
    EXPECT_EQ(1, expand_macros(segment, nullptr));
    EXPECT_EQ("      => [Error] Unknown Macro line ' NOSUCH 1' from Macro file 'LIB.Macs.s' (line 1), inserted in "
              "source file 'prog.s' (line 1).\n",
              out.str());
}

TEST_F(macro_test, oversized_calls_are_refused) {
    macro* body = add_macro("M", {{"", "DB", "]1", ""}});
    source_line* nine = add_call(body, "M", "1;2;3;4;5;6;7;8;9");
    EXPECT_EQ("Macro 'M' called with more than 8 parameters (line 1 from file 'prog.s')",
              raised_message([&] { expand_macro_call(*nine, segment, nullptr); }));
    source_line* eight = add_call(body, "M", "1;2;3;4;5;6;7;8");
    EXPECT_NE(nullptr, expand_macro_call(*eight, segment, nullptr));
    source_line* long_one = add_call(body, "M", "1;" + std::string(256, 'x'));
    EXPECT_EQ("Parameter 2 of Macro 'M' is longer than 255 characters (line 3 from file 'prog.s')",
              raised_message([&] { expand_macro_call(*long_one, segment, nullptr); }));
    // Exactly 255 characters are still accepted and must arrive in the operand uncut.
    source_line* longest = add_call(body, "M", std::string(255, 'x'));
    source_line* expansion = expand_macro_call(*longest, segment, nullptr);
    ASSERT_NE(nullptr, expansion);
    EXPECT_EQ(255u, expansion->operand.size());
}

TEST_F(macro_test, expand_macros_splices_each_expansion_after_its_call) {
    macro* body = add_macro("TWO", {{"", "INX", "", ""}, {"", "INY", "", ""}});
    add_call(body, "TWO", "");
    add_lines({{"", "RTS", "", line_type::code}});
    add_call(body, "TWO", "");
    // An empty body is allowed: the call line stays and nothing follows it.
    add_call(add_macro("NONE", {}), "NONE", "");
    ASSERT_EQ(0, expand_macros(segment, nullptr));
    EXPECT_EQ((std::vector<std::string>{"|TWO|", "|INX|", "|INY|", "|RTS|", "|TWO|", "|INX|", "|INY|", "|NONE|"}),
              texts(master->first_line));
}

}  // namespace

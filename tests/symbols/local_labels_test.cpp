#include "chain_fixture.h"
#include "symbols/local_labels.h"

namespace {

using local_labels = chain_fixture;

TEST_F(local_labels, a_first_label_that_is_local_is_an_error) {
    add("", "", "", line_type::comment)->label = "NOTE";
    code(":START", "LDA", "#0");
    code(":START", "BNE", ":START");
    EXPECT_EQ(1, rename_local_labels(segment));
    EXPECT_EQ("      => [Error] Wrong Local Label : ':START' in file 'main.s' (line 2).\n", out.str());
}

// A local label defined once anywhere becomes "_" + name, and every Code,
// Data or Macro line of the segment sees it, across scopes; it stops being
// a local label and no longer delimits anything.
TEST_F(local_labels, a_label_used_once_gets_a_plain_name) {
    source_line* far_use = code("MAIN", "BNE", ":ONCE");
    source_line* once = code(":ONCE", "NOP", "");
    source_line* off = code(":ONCE", "NOP", "");
    off->active = 0;
    source_line* other = code("OTHER", "JMP", ":ONCE+1");
    source_line* data = add("", "DA", ":ONCE", line_type::data);
    source_line* directive = add("", "ORG", ":ONCE", line_type::directive);
    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("_ONCE", once->label);
    EXPECT_EQ(1, once->from_local_label);
    EXPECT_EQ("_ONCE", off->label);
    EXPECT_EQ("_ONCE", far_use->operand);
    EXPECT_EQ("_ONCE+1", other->operand);
    EXPECT_EQ("_ONCE", data->operand);
    EXPECT_EQ(":ONCE", directive->operand);
    EXPECT_EQ(1, anonid_counter());
}

TEST_F(local_labels, a_taken_plain_name_falls_back_to_a_generated_one) {
    code("MAIN", "BNE", ":L");
    source_line* local = code(":L", "NOP", "");
    code("_L", "RTS", "");
    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("anonid_1", local->label);
    EXPECT_EQ("anonid_1", master->first_line->operand);
}

// Two routines with their own :LOOP: each reference reaches the label of
// its own scope, including one on the line of the next ordinary label. A
// label made from a local label used once does not cut a scope.
TEST_F(local_labels, each_scope_gets_its_own_names) {
    code("ONE", "NOP", "");
    source_line* first_loop = code(":LOOP", "DEX", "");
    source_line* first_branch = code("", "BNE", ":LOOP");
    source_line* two = code("TWO", "BEQ", ":LOOP");
    source_line* second_loop = code(":LOOP", "DEY", "");
    source_line* once = code(":ONCE", "NOP", "");
    source_line* second_branch = code("", "BNE", ":LOOP");
    source_line* three = code("THREE", "BRA", ":LOOP");
    source_line* outside = code("", "BRA", ":LOOP");
    EXPECT_EQ(0, rename_local_labels(segment));

    EXPECT_EQ("anonid_1", first_loop->label);
    EXPECT_EQ("anonid_1", first_branch->operand);
    EXPECT_EQ("anonid_1", two->operand);
    EXPECT_EQ("_ONCE", once->label);
    EXPECT_EQ("anonid_2", second_loop->label);
    EXPECT_EQ("anonid_2", second_branch->operand);
    EXPECT_EQ("anonid_2", three->operand);
    EXPECT_EQ(":LOOP", outside->operand);
    EXPECT_EQ(1, second_loop->from_local_label);
}

// Lines that play no part in renaming (no label, a ]label, an inactive
// ordinary label) may stand before the first ordinary label, inside scopes
// and after the last line with a part: scopes and uses are as without them.
TEST_F(local_labels, lines_without_a_part_change_no_scope) {
    code("]V", "LDA", "#1");
    code("OFF", "NOP", "")->active = 0;
    code("", "NOP", "");
    code("MAIN", "NOP", "");
    source_line* loop = code(":LOOP", "DEX", "");
    code("", "NOP", "");
    code("OFF2", "NOP", ":LOOP")->active = 0;
    source_line* branch = code("", "BNE", ":LOOP");
    source_line* again = code(":LOOP", "DEY", "");
    source_line* next = code("NEXT", "BRA", ":LOOP");
    source_line* after = code("", "BRA", ":LOOP");
    code("", "NOP", "");
    add("", "", "", line_type::comment);
    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("anonid_1", loop->label);
    EXPECT_EQ("anonid_2", again->label);
    EXPECT_EQ("anonid_1", branch->operand);
    EXPECT_EQ("anonid_1", next->operand);
    EXPECT_EQ(":LOOP", after->operand);
}

TEST_F(local_labels, a_label_defined_twice_in_a_scope_is_reached_through_the_first) {
    code("MAIN", "NOP", "");
    source_line* a = code(":L", "NOP", "");
    source_line* b = code(":L", "NOP", "");
    source_line* use = code("", "BRA", ":L");
    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("anonid_1", a->label);
    EXPECT_EQ("anonid_2", b->label);
    EXPECT_EQ("anonid_1", use->operand);
}

// In a macro body every local label gets a generated name, the first label
// of the body included, and references reach the label of their scope.
TEST_F(local_labels, macro_bodies_are_renamed_per_scope) {
    macro* wait = add_macro("WAIT", {
                                        {"", "LDX", "#0", ""},
                                        {":L", "DEX", "", ""},
                                        {"", "BNE", ":L", ""},
                                        {"NEXT", "LDA", ":L", ""},
                                        {":L", "DEY", "", ""},
                                        {"", "BNE", ":L", ""},
                                        {"]V", "=", ":L", ""},
                                    });
    macro* only = add_macro("LONE", {{":ONLY", "NOP", "", ""}, {"", "BRA", ":ONLY", ""}});
    code("MAIN", "NOP", "");

    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("anonid_1", wait->lines[1].label);
    EXPECT_EQ("anonid_1", wait->lines[2].operand);
    EXPECT_EQ("anonid_1", wait->lines[3].operand);
    EXPECT_EQ("anonid_2", wait->lines[4].label);
    EXPECT_EQ("anonid_2", wait->lines[5].operand);
    EXPECT_EQ("anonid_2", wait->lines[6].operand);
    EXPECT_EQ("anonid_3", only->lines[0].label);
    EXPECT_EQ("anonid_3", only->lines[1].operand);
}

TEST_F(local_labels, many_labels_stay_fast) {
    const int routines = 20000;
    for (int i = 0; i < routines; ++i) {
        code("R" + std::to_string(i), "LDX", "#3");
        code(":LOOP", "DEX", "");
        code("", "BNE", ":LOOP");
        code(":U" + std::to_string(i), "RTS", "");
    }
    EXPECT_EQ(0, rename_local_labels(segment));
    EXPECT_EQ("_U" + std::to_string(routines - 1), last->label);
    EXPECT_EQ(routines + 1, anonid_counter());
}

}  // namespace

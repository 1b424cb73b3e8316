/*
 * Builds short chains of source lines with layout_segment, runs compute_line_addresses over them
 * and compares the address, object position, bank and size left on the lines. Tests with DUM
 * blocks run check_dum_lines first and tests with DS lines run compute_data_sizes first, so that
 * the marks and sizes are in place for the walk. Where the walk has to stop, raised hands back the
 * error text. The last test turns to check_err_lines.
 */
#include <gtest/gtest.h>

#include "codegen/addresses.h"
#include "codegen/data.h"
#include "layout_fixture.h"

namespace {

// Two counters run side by side: the address a line is assembled for and its position in the
// object. The first ORG sets both to $1000. The second sets the address alone to $2000, so the 2
// bytes of b stay at object position $1003 and the bare ORG resumes at $1005.
TEST(address_walk, org_moves_the_object_position_only_the_first_time) {
    layout_segment s;
    source_line& first = s.directive("ORG", "$1000");
    source_line& a = s.code(3);
    source_line& second = s.directive("org", "$2000");
    source_line& b = s.code(2);
    source_line& back = s.directive("ORG");
    source_line& c = s.code(1);
    compute_line_addresses(s.segment, s.project);
    // The ORG line carries the state before it.
    EXPECT_EQ(0x8000, first.address);
    EXPECT_EQ(0x8000, first.object_address);
    EXPECT_EQ(0x1000, a.address);
    EXPECT_EQ(0x1000, a.object_address);
    EXPECT_EQ(0x1003, second.address);
    EXPECT_EQ(0x2000, b.address);
    EXPECT_EQ(0x1003, b.object_address);
    EXPECT_EQ(1, b.org_active);
    EXPECT_EQ(0x1005, back.address);  // ORG without operand is placed after the reset
    EXPECT_EQ(0x1005, back.object_address);
    EXPECT_EQ(0x1005, c.address);
    EXPECT_EQ(0x1005, c.object_address);
    EXPECT_EQ(1, c.org_active);
}

TEST(address_walk, org_sets_the_bank) {
    layout_segment s;
    s.directive("ORG", "$20000");
    source_line& line = s.code(1);
    s.directive("ORG", "$51000");
    source_line& moved = s.code(1);
    s.directive("ORG", "");
    source_line& back = s.code(1);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(2, line.bank);
    EXPECT_EQ(0, line.address);
    EXPECT_EQ(5, moved.bank);
    // A bare ORG goes back to the object position (past the two lines), in the
    // bank of the first ORG.
    EXPECT_EQ(2, back.bank);
    EXPECT_EQ(2, back.address);
}

TEST(address_walk, an_omf_project_keeps_its_object_position_at_org) {
    layout_segment s;
    s.project.omf_output = 1;
    s.code(2);
    s.directive("ORG", "$1000");
    source_line& moved = s.code(1);
    s.directive("ORG");
    source_line& back = s.code(1);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0x1000, moved.address);
    // With omf_output set, even the first ORG leaves the object position alone: it stays at 2,
    // after the two bytes above.
    EXPECT_EQ(2, moved.object_address);
    EXPECT_EQ(1, moved.org_active);
    EXPECT_EQ(3, back.address);
    // Back at the object position, 2 + 1 = 3, the line is no longer under an ORG. In the single
    // source above the flag stays 1.
    EXPECT_EQ(0, back.org_active);
}

TEST(address_walk, dum_blocks_count_on_their_own) {
    layout_segment s;
    s.code(2);
    source_line& dum = s.directive("DUM", "$10");
    source_line& inside = s.code(3);
    source_line& dend = s.directive("DEND");
    source_line& after = s.code(1);
    ASSERT_EQ(0, check_dum_lines(s.segment));
    compute_line_addresses(s.segment, s.project);
    // Unlike an ORG line, a DUM line already carries the new address. The block counts from $10 to
    // $13 while the object position waits at $8002, where the line after DEND continues.
    EXPECT_EQ(0x10, dum.address);
    EXPECT_EQ(0x10, inside.address);
    EXPECT_EQ(0x8002, inside.object_address);
    EXPECT_EQ(0x13, dend.address);
    EXPECT_EQ(0x8002, after.address);
}

TEST(address_walk, a_dum_block_may_end_at_the_end_of_the_bank) {
    layout_segment s;
    s.directive("DUM", "$FFF0");
    s.code(0x10);
    s.directive("DEND");
    ASSERT_EQ(0, check_dum_lines(s.segment));
    compute_line_addresses(s.segment, s.project);
    s.last->size = 1;
    EXPECT_EQ("Error : DUM Object code size > 64 KB (line 3, file 'prog.s')",
              raised([&] { compute_line_addresses(s.segment, s.project); }));
}

TEST(address_walk, unreadable_org_and_dum_operands_stop_the_run) {
    layout_segment org;
    org.directive("ORG", "1/0");
    EXPECT_EQ("Error : Impossible to evaluate ORG Address : '1/0' (line 1, file 'prog.s') : Division by Zero",
              raised([&] { compute_line_addresses(org.segment, org.project); }));
    layout_segment dum;
    dum.directive("DUM", "1/0");
    dum.directive("DEND");
    ASSERT_EQ(0, check_dum_lines(dum.segment));
    EXPECT_EQ("Error : Impossible to evaluate DUM Address : '1/0' (line 1, file 'prog.s') : Division by Zero",
              raised([&] { compute_line_addresses(dum.segment, dum.project); }));
}

TEST(address_walk, ds_counts_naming_labels_above_are_sized_by_the_walk) {
    layout_segment s;
    source_line& start = s.code(3, "START");
    source_line& end = s.code(2, "END");
    source_line& ds = s.data("DS", "END-START,$FF");
    source_line& after = s.code(1);
    s.define_label(start);
    s.define_label(end);
    compute_data_sizes(s.segment);
    // $FFFFF marks a count that cannot be evaluated before the labels have addresses. The walk
    // replaces it on reaching the line: $8003 - $8000 = 3.
    EXPECT_EQ(0xFFFFF, ds.size);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(3, ds.size);
    EXPECT_EQ(4u, ds.object.size());
    EXPECT_EQ(0x8008, after.address);
    // A later pass where the code above got shorter: the count follows.
    start.size = 2;
    compute_data_sizes(s.segment);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(2, ds.size);
    EXPECT_EQ(0x8006, after.address);
    build_data_lines(s.segment);
    // Two fill bytes, then the spare byte of the buffer, which stays 0.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0x00}), ds.object);
}

TEST(address_walk, ds_counts_naming_labels_below_stop_the_run) {
    layout_segment s;
    s.data("DS", "LATER");
    source_line& later = s.code(1, "LATER");
    s.define_label(later);
    // Sizing accepts the unresolved label; the walk raises the error, because LATER gets its
    // address after the DS line needs it.
    compute_data_sizes(s.segment);
    EXPECT_EQ("Error : Impossible to evaluate DS data size : 'LATER' (line 1, file 'prog.s') : "
              "Address of label 'LATER' is unknown at this time",
              raised([&] { compute_line_addresses(s.segment, s.project); }));
}

TEST(address_walk, ds_counts_that_turn_negative_stop_the_run) {
    layout_segment s;
    source_line& start = s.code(3, "START");
    source_line& end = s.code(2, "END");
    s.data("DS", "START-END");
    s.define_label(start);
    s.define_label(end);
    compute_data_sizes(s.segment);
    EXPECT_EQ("Error : Evaluation of DS data size ends up as negative value (-3) : 'START-END' (line 3, file 'prog.s')",
              raised([&] { compute_line_addresses(s.segment, s.project); }));
}

TEST(address_walk, a_count_of_ffff_is_a_count_not_a_page_fill) {
    layout_segment s;
    s.project.omf_output = 1;
    // $FFFF is also the size that marks a DS to the next page. Taken for that marker at address 0,
    // the line would shrink to 256 bytes and last would land at $100.
    source_line& ds = s.data("DS", "$FFFF");
    source_line& last = s.code(1);
    compute_data_sizes(s.segment);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0xFFFF, ds.size);
    EXPECT_EQ(0xFFFF, last.address);
}

TEST(address_walk, huge_ds_counts_stop_at_the_end_of_the_bank) {
    // The first count is one byte more than a bank holds. The second is the largest signed 64-bit
    // value, so adding it unchecked to a nonzero address would overflow.
    for (const char* count : {"$10001", "$7FFFFFFFFFFFFFFF"}) {
        layout_segment s;
        s.project.omf_output = 1;
        s.data("DS", count);
        compute_data_sizes(s.segment);
        EXPECT_EQ("Error : Object code size > 64 KB (line 1, file 'prog.s')",
                  raised([&] { compute_line_addresses(s.segment, s.project); }))
            << count;
    }
}

TEST(err_lines, pass_only_when_every_expression_is_zero) {
    // An operand that is nonzero or cannot be evaluated is printed and makes the result 1, without
    // stopping the run. Negative values print as 32 bits, so 1-2 shows as 0xFFFFFFFF.
    struct {
        const char* operand;
        int result;
        const char* printed;
    } cases[] = {
        {"0", 0, ""},
        {"2-2", 0, ""},
        {"1", 1, "      => [Error] The evaluation of ERR expression '1' is '0x1' (line 1, file 'prog.s')\n"},
        {"$1F*16", 1, "      => [Error] The evaluation of ERR expression '$1F*16' is '0x1F0' (line 1, file 'prog.s')\n"},
        {"1-2", 1, "      => [Error] The evaluation of ERR expression '1-2' is '0xFFFFFFFF' (line 1, file 'prog.s')\n"},
        {"1/0", 1,
         "      => [Error] Impossible to evaluate ERR expression '1/0' (line 1, file 'prog.s') : Division by Zero\n"},
    };
    for (const auto& c : cases) {
        layout_segment s;
        // Entered as code with a lowercase opcode: the check still recognises it and turns the
        // line into a directive.
        source_line& err = s.add(line_type::code, "", "err", c.operand);
        EXPECT_EQ(c.result, check_err_lines(s.segment)) << c.operand;
        EXPECT_EQ(c.printed, s.out.str());
        EXPECT_EQ(line_type::directive, err.type);
    }
}

}  // namespace

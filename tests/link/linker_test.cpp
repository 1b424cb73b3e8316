/*
 * Checks the linker on projects built in memory: externals are matched to global labels, object
 * bytes are patched, and each segment gets its output body. A case adds segments, labels,
 * externals and relocation records, runs link_segment or apply_binary_fixups, then compares bytes,
 * results and the captured console text. link_segment covers the whole path from search to body,
 * while the fixup tests start from externals already resolved and so reach only the patching. Zero
 * means success in both calls, and a refused patch leaves its bytes at the fill value.
 */
#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/linker.h"

namespace {

TEST(link_segment, resolves_against_global_labels_of_all_segments) {
    link_project p;
    omf_segment& first = p.add_segment(1, 4, "ONE", "one.s");
    // `first` stays valid when this segment is added, because the project holds its segments by
    // pointer and only the pointers move.
    omf_segment& second = p.add_segment(2, 4, "TWO", "two.s");
    external* there = p.add_external(first, "there");
    external* here = p.add_external(first, "here");
    label* target = p.add_label(second, "there", 0x0010);
    label* own = p.add_label(first, "here", 0x0002);
    p.add_record(first, 2, 0, 0, 0, there);
    p.add_record(first, 2, 0, 2, 0, here);
    ASSERT_EQ(0, link_segment(first, p.project)) << p.out.str();
    // Pointers are compared, not names: the external must lead to the very segment and label that
    // define it, be it another segment or its own.
    EXPECT_EQ(&second, there->resolved_segment);
    EXPECT_EQ(target, there->resolved_label);
    EXPECT_EQ(&first, here->resolved_segment);
    EXPECT_EQ(own, here->resolved_label);
    EXPECT_EQ("", p.out.str());
}

TEST(link_segment, resolution_failures) {
    {
        link_project p;
        omf_segment& first = p.add_segment(1, 4, "ONE", "one.s");
        omf_segment& second = p.add_segment(2, 4, "TWO", "two.s");
        omf_segment& third = p.add_segment(3, 4, "THREE", "three.s");
        p.add_record(first, 2, 0, 0, 0, p.add_external(first, "twice"));
        p.add_label(second, "twice", 0, 0, 1, 7);
        p.add_label(third, "twice", 0, 0, 1, 9);
        EXPECT_EQ(1, link_segment(first, p.project));
        EXPECT_EQ("     => Error : We have found 2 External Labels with the same name 'twice' (File 'src/three.s', Line 9).\n",
                  p.out.str());
    }
    {
        link_project p;
        omf_segment& first = p.add_segment(1, 4, "ONE", "one.s");
        omf_segment& second = p.add_segment(2, 4, "TWO", "two.s");
        p.add_record(first, 2, 0, 0, 0, p.add_external(first, "local", 5));
        p.add_label(second, "local", 0, 0, 0);  // not declared global
        p.add_label(second, "Local", 0, 0, 1);  // another name: case counts
        EXPECT_EQ(1, link_segment(first, p.project));
        EXPECT_EQ("     => Error : Can't find External Label named 'local' (File 'src/one.s', Line 5).\n", p.out.str());
    }
}

// An external resolved once is not searched again, even by another record.
TEST(link_segment, resolved_external_is_not_searched_again) {
    link_project p;
    omf_segment& first = p.add_segment(1, 4);
    omf_segment& second = p.add_segment(2, 4);
    // resolved() fills in both the segment and the label, the state an earlier search would leave
    // behind.
    external* reference = p.resolved(first, second, "done", 0);
    reference->resolved_label->global = 0;  // a new search would fail
    p.add_record(first, 2, 0, 0, 0, reference);
    p.add_record(first, 2, 0, 2, 0, reference);
    EXPECT_EQ(0, link_segment(first, p.project)) << p.out.str();
    EXPECT_EQ(&second, reference->resolved_segment);
}

TEST(link_segment, body_by_project_kind) {
    {
        link_project p;
        omf_segment& segment = p.add_segment(1, 3);
        ASSERT_EQ(0, link_segment(segment, p.project));
        // Five bytes precede the code, $F2 and a four-byte count, and one end byte follows it: 5 +
        // 3 + 1 = 9.
        EXPECT_EQ(3 + 6, segment.body_length);
        EXPECT_GE(segment.body_capacity, segment.body_length);
        EXPECT_EQ(0xF2, segment.body[0]);
        EXPECT_EQ(64, segment.header_length);
    }
    {
        link_project p;
        p.project.binary_output = 1;
        omf_segment& segment = p.add_segment(1, 4);
        segment.org = 0x2000;
        // Record offsets include the org, so $2001 is index 1 of the code. The label's $2003 plus
        // the record's value 1 gives $2004, stored low byte first as 04 20 between two untouched
        // fill bytes.
        p.add_record(segment, 2, 0, 0x2001, 1, p.add_external(segment, "entry"));
        p.add_label(segment, "entry", 0x2003, 0, 1);
        ASSERT_EQ(0, link_segment(segment, p.project));
        EXPECT_EQ((std::vector<uint8_t>{0xEA, 0x04, 0x20, 0xEA}), segment.object_code);
        // The body of a binary segment is the patched code itself, with no header and no record
        // bytes around it.
        EXPECT_EQ(segment.object_code, segment.body);
        EXPECT_EQ(4, segment.body_length);
        EXPECT_EQ(4, segment.body_capacity);
        EXPECT_EQ(0, segment.header_length);
    }
    {
        // A binary patch that cannot be made fails the link once every
        // record has been tried.
        link_project p;
        p.project.binary_output = 1;
        omf_segment& segment = p.add_segment(1, 4);
        segment.org = 0x2000;
        external* entry = p.add_external(segment, "entry");
        // $1FFF lies below the org. The next record starts on the last byte, $2003, and its second
        // byte would fall outside the four bytes of code.
        p.add_record(segment, 2, 0, 0x1FFF, 0, entry);
        p.add_record(segment, 2, 0, 0x2003, 0, entry);
        p.add_label(segment, "entry", 0x2003, 0, 1);
        EXPECT_EQ(link_fixups_failed, link_segment(segment, p.project));
        EXPECT_EQ("     => Error : Can't relocate Address at 1FFF (Object Org Address is 2000).\n"
                  "     => Error : Can't relocate Address at 2003 (Object Length is 0004 with Org Address 2000).\n",
                  p.out.str());
    }
}

// A binary project with code at $8000-$80FF, plus a second segment that holds the labels to be
// reached.
struct binary_project : link_project {
    omf_segment& segment;
    omf_segment& other;
    // The line that fixup messages quote: its opcode, operand and number 12 appear in the expected
    // text.
    source_line& branch;

    // The base class is built first, so add_segment and add_line can be used here. Members are set
    // in the order of their declaration, and `branch` needs `segment`, so `segment` must stay
    // declared before it.
    binary_project()
        : segment(add_segment(1, 0x100)), other(add_segment(2, 0x10)), branch(add_line(segment, 12, 0x8000)) {
        project.binary_output = 1;
        segment.org = 0x8000;
        branch.opcode = "BRA";
        branch.operand = "far";
    }

    // A one-byte branch operand at `offset` to an external at `target`.
    relocate_address& add_branch(uint16_t offset, int64_t target) {
        // The external arrives resolved, so apply_binary_fixups can be called without
        // link_segment. The label goes into `other`, but only its address counts for the distance.
        relocate_address& record = add_record(segment, 1, 0, offset, 0, resolved(segment, other, "far", target));
        record.pc_relative = 1;
        record.line = &branch;
        return record;
    }
    // Holds only while the code starts at $8000, and the address is not checked against the end.
    uint8_t code_at(uint16_t address) const { return segment.object_code[address - 0x8000]; }
};

TEST(binary_fixups, branch_displacements) {
    const std::string forward =
        "     => Error : Bad forward AM_PC_RELATIVE fixup for instruction 'BRA far' (line 12, file 'prog.s') during linking.\n";
    const std::string backward =
        "     => Error : Bad backward AM_PC_RELATIVE fixup for instruction 'BRA far' (line 12, file 'prog.s') during linking.\n";
    struct branch_case {
        int64_t target;  // relative to the byte after the operand ($8022)
        uint8_t byte;
        std::string message;
    };
    // The distance runs from the byte after the operand. With the operand at $8021, a target of
    // $80A1 is 127 away and gives $7F, while $80A2 is 128 away, too far for a signed byte, so the
    // fill $EA stays. Backward, -128 gives $80 and -129 is refused.
    const branch_case cases[] = {
        {0, 0x00, ""}, {127, 0x7F, ""}, {128, 0xEA, forward}, {-128, 0x80, ""}, {-129, 0xEA, backward}, {-1, 0xFF, ""},
    };
    for (const branch_case& c : cases) {
        // A new project for each case brings back the fill bytes and an empty console.
        binary_project p;
        p.add_branch(0x8021, 0x8022 + c.target);
        EXPECT_EQ(c.message.empty() ? 0 : 1, apply_binary_fixups(p.segment)) << c.target;
        EXPECT_EQ(c.byte, p.code_at(0x8021)) << c.target;
        EXPECT_EQ(c.message, p.out.str()) << c.target;
    }
}

TEST(binary_fixups, two_byte_displacement_limits) {
    struct wide_case {
        uint16_t offset;
        int64_t target;
        std::vector<uint8_t> bytes;
        std::string direction;
    };
    // With two operand bytes the distance runs from offset + 2: from $0003, 32767 is stored as FF
    // 7F, and from $9002, -32768 as 00 80. The forward cases start low and the backward ones high
    // so that all targets stay between 0 and $FFFF.
    const wide_case cases[] = {
        {0x0001, 0x0003 + 32767, {0xFF, 0x7F}, ""},
        {0x0001, 0x0003 + 32768, {0xEA, 0xEA}, "forward"},
        {0x9000, 0x9002 - 32768, {0x00, 0x80}, ""},
        {0x9000, 0x9002 - 32769, {0xEA, 0xEA}, "backward"},
    };
    for (const wide_case& c : cases) {
        binary_project p;
        // With org 0 and $10000 bytes of code, an offset is also its index. The length is changed
        // along with the code because the bounds check goes by it.
        p.segment.org = 0;
        p.segment.object_code.assign(0x10000, 0xEA);
        p.segment.object_length = 0x10000;
        // add_branch makes a one-byte record; the reference it returns is used to widen it before
        // the fixups run.
        p.add_branch(c.offset, c.target).byte_count = 2;
        EXPECT_EQ(c.direction.empty() ? 0 : 1, apply_binary_fixups(p.segment)) << c.target;
        // Read straight from the code, as code_at would subtract $8000.
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(p.segment.object_code.begin() + c.offset,
                                                p.segment.object_code.begin() + c.offset + 2))
            << c.target;
        EXPECT_EQ(c.direction.empty(), p.out.str().empty()) << p.out.str();
        if (!c.direction.empty()) {
            EXPECT_NE(std::string::npos, p.out.str().find("Bad " + c.direction));
        }
    }
}

TEST(binary_fixups, values_shifts_and_bounds) {
    binary_project p;
    // Receives a second copy of the patched bytes. It needs room for the record's three bytes and
    // must outlive the fixup call.
    uint8_t line_bytes[3] = {};
    // Bank $05 and address $1234 form $051234. Plus 2, the three-byte record stores 36 12 05; a
    // shift of -16 leaves $05 and one of -8 leaves $12.
    external* far = p.resolved(p.segment, p.other, "far", 0x1234, 0x05);
    p.add_record(p.segment, 2, 0, 0x7FFF, 0, far);                        // below the start
    p.add_record(p.segment, 3, 0, 0x8010, 2, far).line_bytes = line_bytes;  // long address plus 2
    p.add_record(p.segment, 1, -16, 0x8020, 0, far);                      // bank byte
    p.add_record(p.segment, 1, -8, 0x8021, 0, far);                       // high byte
    p.add_record(p.segment, 2, 0, 0x80FE, 0, far);                        // last two bytes: fits
    p.add_record(p.segment, 2, 0, 0x80FF, 0, far);                        // one past the end
    // The result counts the refused records; the four good ones are patched all the same.
    EXPECT_EQ(2, apply_binary_fixups(p.segment));
    EXPECT_EQ(0x36, p.code_at(0x8010));
    EXPECT_EQ(0x12, p.code_at(0x8011));
    EXPECT_EQ(0x05, p.code_at(0x8012));
    EXPECT_EQ((std::vector<uint8_t>{0x36, 0x12, 0x05}), std::vector<uint8_t>(line_bytes, line_bytes + 3));
    EXPECT_EQ(0x05, p.code_at(0x8020));
    EXPECT_EQ(0x12, p.code_at(0x8021));
    EXPECT_EQ(0x34, p.code_at(0x80FE));
    // This $12 is the high byte of the record at $80FE. Had the refused record at $80FF written
    // anything, its low byte $34 would stand here.
    EXPECT_EQ(0x12, p.code_at(0x80FF));
    EXPECT_EQ("     => Error : Can't relocate Address at 7FFF (Object Org Address is 8000).\n"
              "     => Error : Can't relocate Address at 80FF (Object Length is 0100 with Org Address 8000).\n",
              p.out.str());
}

// A named binary segment starts at its fixed address; internal records are
// left alone.
TEST(binary_fixups, fixed_org_and_internal_records) {
    binary_project p;
    p.segment.has_fixed_org = 1;
    // This replaces the org of $8000 set by the fixture. Record offsets have 16 bits, so they
    // match the low part of the address: $C002 is index 2.
    p.segment.fixed_org = 0x02C000;
    // No external is given, which makes the record internal: its value $1111 must not reach the
    // code.
    p.add_record(p.segment, 2, 0, 0xC000, 0x1111);
    p.add_record(p.segment, 2, 0, 0xC002, 0, p.resolved(p.segment, p.other, "far", 0xABCD));
    EXPECT_EQ(0, apply_binary_fixups(p.segment));
    EXPECT_EQ(0xEA, p.segment.object_code[0]);
    EXPECT_EQ(0xCD, p.segment.object_code[2]);
    EXPECT_EQ(0xAB, p.segment.object_code[3]);
    EXPECT_EQ("", p.out.str());
}

}  // namespace

namespace {

// In a relocatable segment a relative branch to an external of the segment
// itself is resolved to its displacement; one into another segment is
// refused, since the distance is not known before loading.
TEST(link_segment, relative_branches_to_externals_in_omf_projects) {
    {
        link_project p;
        omf_segment& segment = p.add_segment(1, 0x10);
        source_line& line = p.add_line(segment, 3, 0x0004);
        // The operand is at 5, so the distance to the label at $000A is counted from 6 and comes
        // to 4.
        relocate_address& record = p.add_record(segment, 1, 0, 0x0005, 0, p.add_external(segment, "ahead"));
        record.pc_relative = 1;
        record.line = &line;
        p.add_label(segment, "ahead", 0x000A);
        ASSERT_EQ(0, link_segment(segment, p.project)) << p.out.str();
        EXPECT_EQ(0x04, segment.object_code[5]);
        EXPECT_EQ(5 + 0x10 + 1, segment.body_length);  // no relocation record
        // The code starts five bytes into the body, so byte 5 of the code is byte 10 here. The
        // patch must therefore be made before the body is built.
        EXPECT_EQ(0x04, segment.body[5 + 5]);
    }
    {
        link_project p;
        omf_segment& segment = p.add_segment(1, 0x10, "SEG", "one.s");
        omf_segment& other = p.add_segment(2, 0x10);
        source_line& line = p.add_line(segment, 3, 0x0004);
        relocate_address& record = p.add_record(segment, 1, 0, 0x0005, 0, p.add_external(segment, "away"));
        record.pc_relative = 1;
        record.line = &line;
        p.add_label(other, "away", 0x0000);
        EXPECT_EQ(1, link_segment(segment, p.project));
        EXPECT_EQ("     => Error : A relative branch can't reach External Label 'away' of another Segment "
                  "(File 'src/one.s', Line 3).\n",
                  p.out.str());
    }
}

}  // namespace

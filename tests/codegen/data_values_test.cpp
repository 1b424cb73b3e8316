/*
 * Covers data directives made of expressions. The first half feeds one line at a time to build_one
 * and compares bytes or error messages. The second half sets up a relocatable segment, places data
 * lines at fixed offsets and checks the relocation records that building leaves in the segment,
 * along with the relocation_text of the lines.
 */
#include <gtest/gtest.h>

#include "layout_fixture.h"

namespace {

TEST(data_values, give_their_bytes_in_the_directive_order) {
    // The opcode fixes the width: one byte for DB and DFB, two for DA, DW and DDB (high byte
    // first), three for ADR, four for ADRL. Higher bytes are dropped, so ADRL $123456789A keeps 9A
    // 78 56 34. The prefix > takes the value from its second byte and ^ from its third. DS repeats
    // the low byte of its fill value, 34 for $1234.
    struct {
        const char* opcode;
        const char* operand;
        const char* bytes;
    } cases[] = {
        {"DA", "$1234,$5678", "34 12 78 56"}, {"dw", "$1234", "34 12"},      {"DDB", "$1234", "12 34"},
        {"ADR", "$1234", "34 12 00"},         {"ADRL", "1", "01 00 00 00"}, {"DB", "$1234", "34"},
        {"DFB", "1,2,3", "01 02 03"},         {"DB", ">$1234", "12"},       {"DB", "^$123456", "12"},
        {"DA", "<$123456", "56 34"},          {"DA", "{1},2*3", "01 00 06 00"}, {"DA", "-1", "FF FF"},
        {"ADRL", "$123456789A", "9A 78 56 34"}, {"DB", "'A',\"A\"", "41 C1"},
        {"DS", "3", "00 00 00"},              {"DS", "3,$EA", "EA EA EA"},  {"DS", "0", ""},
        {"DS", "2,$1234", "34 34"},
    };
    for (const auto& c : cases) {
        built result = build_one(c.opcode, c.operand);
        EXPECT_EQ("", result.error) << c.opcode << " " << c.operand;
        EXPECT_EQ(c.bytes, result.text) << c.opcode << " " << c.operand;
    }
}

TEST(data_values, report_bad_operands_inside_the_stage_messages) {
    // Sizing needs the DS count but leaves list elements and fill values to building. So 1/0 as a
    // DS count fails here, while 2/0 in a DA list or 1/0 as a fill value surfaces in the later
    // stage.
    const std::string sizing = "Impossible to decode Data format for instruction ";
    const std::string building = "Impossible to build Data line ";
    struct {
        const char* opcode;
        const char* operand;
        std::string message;
    } cases[] = {
        {"DA", "1,,2", sizing + "'DA  1,,2' (line 1, file 'prog.s') : Empty Data in Operand '1,,2'"},
        {"DA", ",1", sizing + "'DA  ,1' (line 1, file 'prog.s') : Empty Data in Operand ',1'"},
        {"DB", "1,", sizing + "'DB  1,' (line 1, file 'prog.s') : Empty Data in Operand '1,'"},
        {"DW", "", sizing + "'DW  ' (line 1, file 'prog.s') : Empty Data in Operand ''"},
        {"DA", "'A", sizing + "'DA  'A' (line 1, file 'prog.s') : Impossible to decode Operand ''A' as element table"},
        {"DS", "3,1,2", sizing + "'DS  3,1,2' (line 1, file 'prog.s') : Wrong DS Format Data in Operand '3,1,2'"},
        {"DS", "3,", sizing + "'DS  3,' (line 1, file 'prog.s') : Wrong DS Format Data in Operand '3,'"},
        {"DS", "", sizing + "'DS  ' (line 1, file 'prog.s') : Wrong DS Format Data in Operand ''"},
        {"DS", "-1", sizing + "'DS  -1' (line 1, file 'prog.s') : Wrong DS Value in Operand '-1' : Negative value (-1)"},
        {"DS", "1/0", sizing + "'DS  1/0' (line 1, file 'prog.s') : Wrong DS Format Data in Operand '1/0' (Division by Zero)"},
        {"DA", "1,2/0", building + "'DA  1,2/0' (line 1, file 'prog.s') : Impossible to evaluate DA Data '2/0' (Division by Zero)"},
        {"DS", "2,1/0",
         building + "'DS  2,1/0' (line 1, file 'prog.s') : Impossible to evaluate DS Data '1/0' in Operand '2,1/0' (Division by Zero)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, build_one(c.opcode, c.operand).error) << c.operand;
}

// A relocatable segment: LABEL at offset $0010, data lines placed by hand.
struct relocatable_segment : layout_segment {
    source_line& target;
    relocatable_segment() : target(code(1, "LABEL")) {
        project.omf_output = 1;
        segment.is_relocatable = 1;
        target.address = target.object_address = 0x10;
        // The label's line is not placed by ORG, which makes the label relocatable, so references
        // to it need records.
        target.org_active = 0;
        define_label(target);
    }
    source_line& place(const std::string& opcode, const std::string& operand, int64_t address) {
        source_line& line = data(opcode, operand);
        // No address walk runs in these tests, so both positions are given by hand.
        line.address = line.object_address = address;
        return line;
    }
    void build() {
        // Sizing allocates the object that building fills, so the order matters.
        compute_data_sizes(segment);
        build_data_lines(segment);
    }
};

TEST(data_relocation, words_get_one_record_at_their_position) {
    relocatable_segment s;
    source_line& dw = s.place("DW", "1,LABEL+2", 0x20);
    s.build();
    EXPECT_EQ("01 00 12 00", object_text(dw));
    ASSERT_EQ(1, s.segment.relocation_count);
    const relocate_address& r = *s.segment.relocations[0];
    EXPECT_EQ(2, r.byte_count);
    EXPECT_EQ(0, r.shift);
    // $20 plus the 2 bytes of the first element, which is a constant and gets no record.
    EXPECT_EQ(0x22, r.offset);
    EXPECT_EQ(0x12, r.value);
    // The record points into the object vector; reallocating the vector afterwards would leave the
    // pointer dangling.
    EXPECT_EQ(&dw.object[2], r.line_bytes);
    EXPECT_EQ(nullptr, r.external_ref);
    EXPECT_EQ("  2      ", dw.relocation_text);
}

TEST(data_relocation, ddb_makes_one_record_per_byte_high_byte_first) {
    relocatable_segment s;
    source_line& ddb = s.place("DDB", "LABEL", 0x30);
    s.build();
    EXPECT_EQ("00 10", object_text(ddb));
    ASSERT_EQ(2, s.segment.relocation_count);
    const relocate_address& high = *s.segment.relocations[0];
    const relocate_address& low = *s.segment.relocations[1];
    EXPECT_EQ(1, high.byte_count);
    // The high byte is the value shifted right by 8. The two bytes stand in the reverse of the DW
    // order, so each has its own record; relocation_text shows the first one.
    EXPECT_EQ(-8, high.shift);
    EXPECT_EQ(0x30, high.offset);
    EXPECT_EQ(&ddb.object[0], high.line_bytes);
    EXPECT_EQ(1, low.byte_count);
    EXPECT_EQ(0, low.shift);
    EXPECT_EQ(0x31, low.offset);
    EXPECT_EQ(&ddb.object[1], low.line_bytes);
    EXPECT_EQ(0x10, low.value);
    EXPECT_EQ("  1 >> 8 ", ddb.relocation_text);
}

TEST(data_relocation, byte_selections_and_long_values_shape_the_record) {
    relocatable_segment s;
    source_line& high = s.place("DB", ">LABEL", 0x40);
    source_line& adrl = s.place("ADRL", "LABEL", 0x41);
    s.build();
    ASSERT_EQ(2, s.segment.relocation_count);
    EXPECT_EQ(1, s.segment.relocations[0]->byte_count);
    EXPECT_EQ(-8, s.segment.relocations[0]->shift);
    EXPECT_EQ("  1 >> 8 ", high.relocation_text);
    // ADRL stores four bytes, but the record covers three, a 24-bit address.
    EXPECT_EQ(3, s.segment.relocations[1]->byte_count);
    EXPECT_EQ(0x41, s.segment.relocations[1]->offset);
    EXPECT_EQ("  3      ", adrl.relocation_text);
}

TEST(data_relocation, records_take_the_object_position_when_org_moved_the_address) {
    relocatable_segment s;
    source_line& da = s.place("DA", "LABEL", 0x1000);
    da.org_active = 1;
    da.object_address = 0x50;
    s.build();
    ASSERT_EQ(1, s.segment.relocation_count);
    // $50 and not $1000: the offset locates the bytes in the object, whatever address they are
    // assembled for.
    EXPECT_EQ(0x50, s.segment.relocations[0]->offset);
}

TEST(data_relocation, differences_of_labels_and_dum_lines_are_not_relocated) {
    relocatable_segment s;
    // Both operands move together, so their difference is the constant 0.
    s.place("DA", "LABEL-LABEL", 0x60);
    source_line& in_dum = s.place("DA", "LABEL", 0x62);
    in_dum.in_dum = 1;
    s.build();
    EXPECT_EQ(0, s.segment.relocation_count);
    // A line in a DUM block is not built, so the text is nine blanks, the same width as a filled
    // one.
    EXPECT_EQ("         ", in_dum.relocation_text);
}

}  // namespace

// Address-mode decoding and instruction sizes from the operand's written form.
#include "codegen/instruction.h"
#include "codegen/operand_form.h"

#include "codegen_fixture.h"
#include "store/message.h"

namespace {

using am = address_mode;

// One instruction with the state it is decoded under, and the opcode byte, total size in bytes and
// address mode it must get.
struct decode_case {
    const char* opcode;
    const char* operand;
    // '1' is an 8-bit register, '0' a 16-bit one and '?' a width not known. With "01" LDA #$12
    // takes three bytes, because m decides for the accumulator, while LDY #$1234 takes two,
    // because x decides for the index registers.
    const char* flags;  // m, x, then optional 'N' (no_direct_page) and 'D' (direct_page)
    int opcode_byte;
    int size;
    am stored;
};

// The values are chosen so that size and value can be told apart. label2-label1 is $10, which fits
// in one byte, so a three- or four-byte result must come from reading the difference as an
// address. label is $1234, which does not fit, so a two-byte result must come from the form of the
// operand.
struct AddressMode : codegen_fixture {
    AddressMode() {
        add_label("label", 0x1234);
        add_label("label1", 0x1000);
        add_label("label2", 0x1010);
        add_external("far");
    }
    // The first two characters of flags must be present. With nothing after them, rest is empty
    // and both direct-page marks are cleared.
    source_line& line_for(const char* opcode, const char* operand, const char* flags) {
        source_line& line = code(opcode, operand, flags[0], flags[1]);
        std::string rest(flags + 2);
        line.no_direct_page = rest.find('N') != std::string::npos;
        line.direct_page = rest.find('D') != std::string::npos;
        return line;
    }
    // Each call adds one more line to the segment, so the line number in the message grows with
    // every call inside a test.
    std::string decode_error(const char* opcode, const char* operand, const char* flags = "11") {
        source_line& line = line_for(opcode, operand, flags);
        return raised([&] { decode_instruction(line, segment); }, "no error");
    }
};

TEST_F(AddressMode, DecodesTheWrittenForm) {
    // Hex numbers are sized by their digits and decimal ones by value: $12 is direct but $0012
    // absolute, 18 is direct but 300 absolute. For LDA only ">" or the L suffix gives the long
    // form; a bare $FFFFFF stays absolute. An immediate follows the register width, and the
    // written value decides only when the width is "?". LDA and LDX read a bare difference of
    // labels as an immediate, while STA, which has no immediate form, reads it as an address.
    const decode_case cases[] = {
        {"ASL", "", "11", 0x0A, 1, am::implied},
        {"asl", "a", "11", 0x0A, 1, am::implied},
        {"LDA", "$12", "11", 0xA5, 2, am::direct},
        {"LDA", "$0012", "11", 0xAD, 3, am::absolute},
        {"LDA", "18", "11", 0xA5, 2, am::direct},
        {"LDA", "300", "11", 0xAD, 3, am::absolute},
        {"LDA", "{$12}", "11", 0xA5, 2, am::direct},
        {"LDA", "$12", "11N", 0xAD, 3, am::absolute},
        {"LDA", "label", "11", 0xAD, 3, am::absolute},
        {"LDA", "label", "11D", 0xA5, 2, am::direct},
        {"LDA", ">label", "11", 0xAF, 4, am::long_},
        {"LDAL", "$12", "11", 0xAF, 4, am::long_},
        {"LDA", "!$12", "11", 0xAD, 3, am::absolute},
        {"LDA", "|$12", "11", 0xAD, 3, am::absolute},
        {"LDA", "<label", "11", 0xAD, 3, am::absolute},
        {"LDA", "$FFFFFF", "11", 0xAD, 3, am::absolute},
        {"LDA", "far", "11", 0xAD, 3, am::absolute},
        {"LDA", ">$FFFFFF", "11", 0xAF, 4, am::long_},
        {"LDA", "-1", "11", 0xA5, 2, am::direct},
        {"LDA", "label+$10", "11", 0xAD, 3, am::absolute},
        {"LDA", "#$12", "11", 0xA9, 2, am::immediate_8},
        {"LDA", "#$12", "01", 0xA9, 3, am::immediate_16},
        {"LDA", "#$12", "??", 0xA9, 2, am::immediate_8},
        {"LDA", "#$1234", "??", 0xA9, 3, am::immediate_16},
        {"LDA", "#<label", "11", 0xA9, 2, am::immediate_8},
        {"LDX", "#$12", "10", 0xA2, 3, am::immediate_16},
        {"LDY", "#$1234", "01", 0xA0, 2, am::immediate_8},
        {"LDA", "label2-label1", "11", 0xA9, 2, am::immediate_8},
        {"LDA", "label2-label1", "01", 0xA9, 3, am::immediate_16},
        {"LDA", "label2-label1,X", "11", 0xB5, 2, am::direct_x},
        // a difference of labels is an address where the line asks for one
        {"LDAL", "label2-label1", "11", 0xAF, 4, am::long_},
        {"STAL", "label2-label1", "11", 0x8F, 4, am::long_},
        {"ADCL", "label2-label1", "01", 0x6F, 4, am::long_},
        {"LDA", ">label2-label1", "11", 0xAF, 4, am::long_},
        {"LDA", "!label2-label1", "11", 0xAD, 3, am::absolute},
        {"LDA", "|label2-label1", "01", 0xAD, 3, am::absolute},
        {"STA", "label2-label1", "11", 0x8D, 3, am::absolute},
        {"STX", "label2-label1", "11", 0x8E, 3, am::absolute},
        {"STZ", "label2-label1", "11", 0x9C, 3, am::absolute},
        {"STZ", "label2-label1,X", "11", 0x9E, 3, am::absolute_x},
        {"INC", "label2-label1", "11", 0xEE, 3, am::absolute},
        {"JMP", "label2-label1", "11", 0x4C, 3, am::absolute},
        {"JSR", "label2-label1", "11", 0x20, 3, am::absolute},
        {"JSL", "label2-label1", "11", 0x22, 4, am::long_},
        {"JML", "label2-label1", "11", 0x5C, 4, am::long_},
        {"LDAL", "label2-label1,X", "11", 0xBF, 4, am::long_x},
        // a stack offset or a direct-page pointer keeps the plain-number size
        {"STA", "label2-label1,S", "11", 0x83, 2, am::stack_relative},
        {"STA", "(label2-label1,S),Y", "11", 0x93, 2, am::stack_relative_indirect_indexed},
        {"STA", "(label2-label1),Y", "11", 0x91, 2, am::direct_indirect_indexed},
        {"PEI", "(label2-label1)", "11", 0xD4, 2, am::direct_indirect},
        {"STA", "label2-label1+$123456", "11", 0x8D, 3, am::absolute},
        {"LDX", "label2-label1", "11", 0xA2, 2, am::immediate_8},
        {"PEA", "label2-label1", "01", 0xF4, 3, am::absolute},
        {"LDA", "#label2-label1", "01", 0xA9, 3, am::immediate_16},
        // "<" in front of an element (a substituted "<value" equivalence) sizes by the value
        {"LDA", "#1+<$12", "??", 0xA9, 2, am::immediate_8},
        {"LDA", "#1+<$1234", "??", 0xA9, 3, am::immediate_16},
        {"LDA", "1+<$1234", "11", 0xAD, 3, am::absolute},
        {"LDA", "$12,X", "11", 0xB5, 2, am::direct_x},
        {"LDA", "$1234,x", "11", 0xBD, 3, am::absolute_x},
        {"LDA", ">$123456,X", "11", 0xBF, 4, am::long_x},
        {"LDAL", "$12,X", "11", 0xBF, 4, am::long_x},
        {"ADC", "$12,Y", "11", 0x79, 3, am::absolute_y},
        {"LDX", "$12,Y", "11", 0xB6, 2, am::direct_y},
        {"LDX", "$1234,Y", "11", 0xBE, 3, am::absolute_y},
        {"LDA", "[$12],Y", "11", 0xB7, 2, am::direct_indirect_long_indexed},
        {"LDA", "($12),y", "11", 0xB1, 2, am::direct_indirect_indexed},
        {"LDA", "($1234),Y", "11", 0xB1, 2, am::direct_indirect_indexed},
        {"LDA", "($12,S),Y", "11", 0xB3, 2, am::stack_relative_indirect_indexed},
        {"LDA", "$12,s", "11", 0xA3, 2, am::stack_relative},
        {"LDA", "($12,X)", "11", 0xA1, 2, am::direct_indexed_indirect},
        {"LDA", "($12)", "11", 0xB2, 2, am::direct_indirect},
        {"LDA", "(label)", "11", 0xB2, 2, am::direct_indirect},
        {"LDA", "[$12]", "11", 0xA7, 2, am::direct_indirect_long},
        {"STA", "[label]", "11", 0x87, 2, am::direct_indirect_long},
        {"JMP", "($1234)", "11", 0x6C, 3, am::absolute_indirect},
        {"JMP", "($12)", "11", 0x6C, 3, am::absolute_indirect},
        {"JMP", "($1234,X)", "11", 0x7C, 3, am::absolute_indexed_indirect},
        {"JMP", "($12,X)", "11", 0x7C, 3, am::absolute_indexed_indirect},
        {"JMP", "[$12]", "11", 0xDC, 3, am::absolute_indirect_long},
        {"JML", "[$1234]", "11", 0xDC, 3, am::absolute_indirect_long},
        {"JML", "($1234)", "11", 0xDC, 3, am::absolute_indirect_long},
        {"jmpl", "($12)", "11", 0xDC, 3, am::absolute_indirect_long},
        {"JMP", "label", "11", 0x4C, 3, am::absolute},
        {"JMP", "$12", "11", 0x4C, 3, am::absolute},
        {"JML", "label", "11", 0x5C, 4, am::long_},
        {"JSR", "($12,X)", "11", 0xFC, 3, am::absolute_indexed_indirect},
        {"JSL", "label", "11", 0x22, 4, am::long_},
        {"PEA", "#$1234", "11", 0xF4, 3, am::absolute},
        {"PEI", "($12)", "11", 0xD4, 2, am::direct_indirect},
        {"REP", "#$30", "01", 0xC2, 2, am::immediate_8},
        {"MVN", "1,2", "11", 0x54, 3, am::block_move},
        {"MVP", "label1,label2", "11", 0x44, 3, am::block_move},
        {"BRK", "", "11", 0x00, 1, am::implied},
        {"BRK", "$12", "11", 0x00, 2, am::immediate_8},
        {"BRK", "#$12", "11", 0x00, 2, am::immediate_8},
        {"BNE", "label", "11", 0xD0, 2, am::relative_8},
        {"BLT", "$1014", "11", 0x90, 2, am::relative_8},
        {"BRL", "label", "11", 0x82, 3, am::relative_16},
        {"PER", "label", "11", 0x62, 3, am::relative_16},
        {"ROL", ">$FFFFFF", "11", 0x2E, 3, am::absolute},
        {"LDY", ">$FFFFFF", "11", 0xAC, 3, am::absolute},
    };
    // Every row gets a line of its own, since decoding writes its results into the line.
    for (const decode_case& c : cases) {
        source_line& line = line_for(c.opcode, c.operand, c.flags);
        decode_instruction(line, segment);
        std::string what = std::string(c.opcode) + " " + c.operand + " [" + c.flags + "]";
        EXPECT_EQ(line.opcode_byte, c.opcode_byte) << what;
        EXPECT_EQ(line.size, c.size) << what;
        EXPECT_EQ(line.address_mode, mode_number(c.stored)) << what;
    }
}

// $12 alone would be a direct-page operand, so each prefix has to leave a mark on the line that
// rules out the short form.
TEST_F(AddressMode, ForcingSetsNoDirectPageForGood) {
    for (const char* operand : {"!$12", "|$12", ">$12"}) {
        source_line& line = code("LDA", operand);
        decode_instruction(line, segment);
        EXPECT_EQ(line.no_direct_page, 1) << operand;
    }
    // The L suffix on the opcode sets the same mark without any prefix on the operand.
    source_line& line = code("LDAL", "$12");
    decode_instruction(line, segment);
    EXPECT_EQ(line.no_direct_page, 1);
    // The counterpart: without prefix or suffix the mark stays 0, so the values above come from
    // the forcing and not from a default.
    source_line& plain = code("LDA", "$12");
    decode_instruction(plain, segment);
    EXPECT_EQ(plain.no_direct_page, 0);
}

// A difference of labels taken as an address keeps its absolute or long
// size: it is never compacted to the direct page. As an immediate it leaves
// the flag alone, and so does a plain label address.
TEST_F(AddressMode, LabelDifferenceAddressIsNeverDirectPage) {
    struct flag_case {
        const char* opcode;
        const char* operand;
        int no_direct_page;
    };
    // STA and JMP have no immediate form, so the bare difference is already an address for them.
    // LDA needs "!" or the L suffix to read it as one; without either it becomes an immediate and
    // the flag stays 0.
    const flag_case cases[] = {{"STA", "label2-label1", 1}, {"JMP", "label2-label1", 1},
                               {"LDA", "!label2-label1", 1}, {"LDAL", "label2-label1", 1},
                               {"LDA", "label2-label1", 0}, {"STA", "label", 0}};
    for (const flag_case& c : cases) {
        source_line& line = code(c.opcode, c.operand);
        decode_instruction(line, segment);
        EXPECT_EQ(line.no_direct_page, c.no_direct_page) << c.opcode << " " << c.operand;
    }
}

// The expected message is the shared head, then opcode, two blanks, operand, line and file. Where
// an element of the operand could not be sized, the reason follows after a colon.
TEST_F(AddressMode, RefusedForms) {
    const char* head = "Impossible to decode address mode for instruction '";
    struct refused {
        const char* opcode;
        const char* operand;
        const char* flags;
        const char* tail;
    };
    // The line numbers are the positions of the rows, because each row adds a line to the same
    // segment: a row put in the middle shifts the numbers of all rows after it. Some rows depend
    // on the flags or the opcode: BRK #$12 is refused with a 16-bit accumulator but decodes with
    // an 8-bit one, and LDA A is refused where ASL A is implied. An expression alternates values
    // and operators, so its count of elements must be odd; "$12+" has two. The "<<" row fails on a
    // "<" standing where a value is due.
    const refused cases[] = {
        {"LDA", "A", "11", "LDA  A' (line 1, file 'prog.s')"},
        {"STY", "$1234,Y", "11", "STY  $1234,Y' (line 2, file 'prog.s')"},
        {"STZ", "(label)", "11", "STZ  (label)' (line 3, file 'prog.s')"},
        {"LDA", "$1234,S", "11", "LDA  $1234,S' (line 4, file 'prog.s')"},
        {"MVN", "1", "11", "MVN  1' (line 5, file 'prog.s')"},
        {"BRK", "#$12", "01", "BRK  #$12' (line 6, file 'prog.s')"},
        {"BNE", "18", "11", "BNE  18' (line 7, file 'prog.s')"},
        {"ASL", ">$FFFFFF", "11", "ASL  >$FFFFFF' (line 8, file 'prog.s')"},
        {"LDA", "#$123456", "??", "LDA  #$123456' (line 9, file 'prog.s')"},
        {"STA", "#$12", "11", "STA  #$12' (line 10, file 'prog.s')"},
        {"LDA", "nowhere", "11",
         "LDA  nowhere' (line 11, file 'prog.s') : Can't find format for element 'nowhere' in Operand 'nowhere'"},
        {"LDA", "(nowhere),Y", "11",
         "LDA  (nowhere),Y' (line 12, file 'prog.s') : Can't find format for element 'nowhere' in Operand "
         "'nowhere'"},
        {"LDA", "$12+", "11",
         "LDA  $12+' (line 13, file 'prog.s') : The number of element in '$12+' is even (should be value "
         "[operator value [operator value]...])"},
        {"LDA", "$12+label1-label2<<", "11",
         "LDA  $12+label1-label2<<' (line 14, file 'prog.s') : Can't find format for element '<' in Operand "
         "'$12+label1-label2<<'"},
        {"STZ", "(nowhere)", "11",
         "STZ  (nowhere)' (line 15, file 'prog.s') : Can't find format for element 'nowhere' in Operand 'nowhere'"},
        {"LDAL", "label2-label1,Y", "11", "LDAL  label2-label1,Y' (line 16, file 'prog.s')"},
    };
    for (const refused& c : cases)
        EXPECT_EQ(decode_error(c.opcode, c.operand, c.flags), std::string(head) + c.tail);
}

// The undefined name does not stop this form: LDA has a direct-page indirect opcode, and that is
// chosen without a size for the name. The exception is narrow. RefusedForms shows the same name
// refused as a bare operand, in (nowhere),Y and for STZ, which has no such indirect form.
TEST_F(AddressMode, UnsizedOperandInParenthesesIsLeftToEvaluation) {
    source_line& line = code("LDA", "(nowhere)");
    decode_instruction(line, segment);
    EXPECT_EQ(line.opcode_byte, 0xB2);
    EXPECT_EQ(line.address_mode, mode_number(am::direct_indirect));
}

// The indirect and indexed forms that exist only on the direct page accept a
// label (two-byte size): they take the direct-page opcode, and the value is
// checked against the direct page once it is known.
TEST_F(AddressMode, DirectPageOnlyFormsTakeLabels) {
    struct promoted {
        const char* opcode;
        const char* operand;
        int opcode_byte;
        am stored;
    };
    // label is $1234, too large for the single operand byte, and still no row is refused here. STX
    // label,Y and STY label,X belong in the table because these opcodes have no absolute indexed
    // form to fall back on, unlike LDX, where $1234,Y decodes as absolute_y.
    const promoted cases[] = {
        {"ADC", "(label)", 0x72, am::direct_indirect},
        {"EOR", "[label]", 0x47, am::direct_indirect_long},
        {"ORA", "(label,X)", 0x01, am::direct_indexed_indirect},
        {"LDA", "(label,X)", 0xA1, am::direct_indexed_indirect},
        {"STX", "label,Y", 0x96, am::direct_y},
        {"STY", "label,X", 0x94, am::direct_x},
        {"PEI", "(label)", 0xD4, am::direct_indirect},
    };
    for (const promoted& c : cases) {
        source_line& line = code(c.opcode, c.operand);
        decode_instruction(line, segment);
        EXPECT_EQ(line.opcode_byte, c.opcode_byte) << c.opcode << " " << c.operand;
        // Two bytes in every row: the opcode and a one-byte operand.
        EXPECT_EQ(line.size, 2) << c.opcode << " " << c.operand;
        EXPECT_EQ(line.address_mode, mode_number(c.stored)) << c.opcode << " " << c.operand;
    }
}

// Runs the sizing stage once over a segment that mixes the kinds of line, to show which ones it
// decodes and which it passes over.
TEST_F(AddressMode, StageSizesEveryLineKind) {
    source_line& inactive = code("LDA", "$12");
    // Decoded, this line would take two bytes; its size of 0 below shows that an inactive line is
    // skipped.
    inactive.active = 0;
    source_line& data = add_line(line_type::data, "HEX", "01");
    // HEX 01 stands for one byte, so a size of 5 can only survive if the stage leaves data lines
    // as it finds them.
    data.size = 5;
    source_line& directive = add_line(line_type::directive, "ORG", "$1000");
    // ERR is a code line that puts out no bytes: it gets an address mode but keeps size 0, so it
    // does not move the lines after it.
    source_line& err = code("ERR", "*-1");
    source_line& lda = code("LDA", "#1");
    operand_forms forms;
    compute_code_sizes(segment, forms);
    EXPECT_EQ(inactive.size, 0);
    EXPECT_EQ(data.size, 5);
    EXPECT_EQ(directive.size, 0);
    EXPECT_EQ(err.size, 0);
    EXPECT_EQ(err.address_mode, mode_number(am::immediate_16));
    // This line comes last, so its size also shows that the stage carries on past the lines it
    // does not size.
    EXPECT_EQ(lda.size, 2);
}

}  // namespace

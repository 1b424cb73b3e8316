// Operand bytes, branch displacements and relocation records of single lines.
#include "codegen/encode.h"

#include "codegen/instruction.h"
#include "codegen/operand_form.h"
#include "codegen_fixture.h"
#include "store/message.h"

namespace {

using am = address_mode;

// The report gathers what encoding finds wrong with branches. It lives as long as one test, since
// googletest builds a new fixture object for each, and all lines assembled in that test share it.
struct Encode : codegen_fixture {
    pass_report report;

    // Decodes and encodes one line placed at `address`.
    source_line& assemble(const char* opcode, const char* operand, int64_t address = 0x1000, char m = '1') {
        source_line& line = code(opcode, operand, m, '1');
        // A 24-bit position is split into offset and bank: 0x21000 becomes address 0x1000 in bank
        // 2.
        line.address = address & 0xFFFF;
        line.bank = static_cast<int>(address >> 16);
        // Equal positions mean that no ORG is in play, so a relocation offset can be checked
        // against the address given to the call.
        line.object_address = line.address;
        decode_instruction(line, segment);
        encode_instruction(line, segment, report);
        return line;
    }
    static std::vector<int> bytes(const source_line& line) {
        // The line size includes the opcode byte, so a size of 3 adds two operand bytes and a size
        // of 1 adds none.
        std::vector<int> out{line.opcode_byte};
        for (int64_t i = 0; i + 1 < line.size; ++i) out.push_back(line.operand_bytes[i]);
        return out;
    }
};

TEST_F(Encode, BranchLimits) {
    struct branch_case {
        const char* opcode;
        int64_t address;
        const char* target;
        std::vector<int> bytes;
        int bad;
    };
    // Displacements count from the next line. BRA at $1000 to itself is $1000 - $1002 = -2, byte
    // FE. BRL is three bytes long, so from $9000 to $1003 it is $1003 - $9003 = -32768, stored low
    // byte first as 00 80. A target out of reach leaves zero bytes and an error in the report.
    const branch_case cases[] = {
        {"BRA", 0x1000, "$1000", {0x80, 0xFE}, 0},
        {"BRA", 0x1000, "$1002", {0x80, 0x00}, 0},
        {"BNE", 0x1000, "$0F82", {0xD0, 0x80}, 0},  // 128 back from the next line
        {"BNE", 0x1000, "$0F81", {0xD0, 0x00}, 1},  // 129 back
        {"BEQ", 0x1000, "$1081", {0xF0, 0x7F}, 0},  // 127 forward
        {"BEQ", 0x1000, "$1082", {0xF0, 0x00}, 1},  // 128 forward
        {"BRL", 0x1000, "$1003", {0x82, 0x00, 0x00}, 0},
        {"BRL", 0x9000, "$1003", {0x82, 0x00, 0x80}, 0},  // 32768 back
        {"BRL", 0x9000, "$1002", {0x82, 0x00, 0x00}, 1},  // 32769 back
        {"BRL", 0x1000, "$9002", {0x82, 0xFF, 0x7F}, 0},  // 32767 forward
        {"PER", 0x1000, "$9003", {0x62, 0x00, 0x00}, 1},  // 32768 forward
        {"PER", 0x1000, "$0FFF", {0x62, 0xFC, 0xFF}, 0},
        {"BCC", 0x21000, "$21010", {0x90, 0x0E}, 0},  // the bank plays no part
    };
    for (const branch_case& c : cases) {
        // The report keeps the first error it meets, so without a fresh one a bad row would make
        // the rows after it look bad too.
        report = pass_report{};
        source_line& line = assemble(c.opcode, c.target, c.address);
        EXPECT_EQ(bytes(line), c.bytes) << c.opcode << " " << c.target;
        EXPECT_EQ(report.branch_error.has_value(), c.bad == 1) << c.opcode << " " << c.target;
    }
}

// Both branches are out of reach, but only the first may fill the report; the second must not
// overwrite its message or its place.
TEST_F(Encode, FirstBadJumpOfAPassIsTheOneReported) {
    assemble("BNE", "$2000");
    source_line& second = assemble("BRA", "$3000");
    ASSERT_TRUE(report.branch_error);
    // The second branch still gets the zero displacement of a failed one, although its error is
    // not recorded.
    EXPECT_EQ(second.operand_value, 0);
    EXPECT_EQ(report.branch_error->message,
              "Bad Jump for instruction 'BNE  $2000' (line 1, file 'prog.s') : Too long");
    EXPECT_EQ(report.branch_error->place.line, 1);
}

TEST_F(Encode, OperandBytesFollowTheSize) {
    // These labels differ in their bank byte, 1 and 3, which is the part a block move encodes.
    // "MVP label1,label2" gives 44 03 01: the operand names the source first, the bytes hold the
    // destination first.
    add_label("label1", 0x010000);
    add_label("label2", 0x030000);
    EXPECT_EQ(bytes(assemble("LDA", "#$1234", 0x1000, '0')), (std::vector<int>{0xA9, 0x34, 0x12}));
    // With m at '1' the accumulator is 8 bits wide, so only the low byte of $1234 is kept.
    EXPECT_EQ(bytes(assemble("LDA", "#$1234", 0x1000, '1')), (std::vector<int>{0xA9, 0x34}));
    EXPECT_EQ(bytes(assemble("LDA", ">$123456,X")), (std::vector<int>{0xBF, 0x56, 0x34, 0x12}));
    EXPECT_EQ(bytes(assemble("LDA", "($12,S),Y")), (std::vector<int>{0xB3, 0x12}));
    EXPECT_EQ(bytes(assemble("JMP", "($1234,X)")), (std::vector<int>{0x7C, 0x34, 0x12}));
    EXPECT_EQ(bytes(assemble("JML", "($1234)")), (std::vector<int>{0xDC, 0x34, 0x12}));
    EXPECT_EQ(bytes(assemble("MVN", "$01,$02")), (std::vector<int>{0x54, 0x02, 0x01}));
    EXPECT_EQ(bytes(assemble("MVP", "label1,label2")), (std::vector<int>{0x44, 0x03, 0x01}));
    // A block move takes a one-byte number as the bank itself, but $1234 as an address, whose bank
    // is 0.
    EXPECT_EQ(bytes(assemble("MVN", "$1234,$02")), (std::vector<int>{0x54, 0x02, 0x00}));
    source_line& lda = assemble("LDA", "$FFFFFF");
    EXPECT_EQ(bytes(lda), (std::vector<int>{0xAD, 0xFF, 0xFF}));
    // The instruction holds only the two low bytes, while the line keeps the whole value with its
    // bank.
    EXPECT_EQ(lda.full_value, 0xFFFFFF);
}

TEST_F(Encode, BankByteForbidsTheDirectPage) {
    add_label("far_data", 0x020080);
    source_line& line = assemble("LDA", "far_data");
    EXPECT_EQ(line.no_direct_page, 1);
    // The mark depends on the value and not on the mode: an immediate operand with a bank byte
    // sets it as well.
    source_line& near = assemble("LDA", "#$020000");
    EXPECT_EQ(near.no_direct_page, 1);
    source_line& small = assemble("LDA", "$0080");
    EXPECT_EQ(small.no_direct_page, 0);
}

TEST_F(Encode, EvaluationFailureNamesTheReducedOperand) {
    source_line& line = code("LDA", "(nowhere)");
    line.address = 0x1000;
    // Decoding stays outside the try block, so an error raised there fails the test and cannot
    // pass for the evaluation error expected below.
    decode_instruction(line, segment);
    try {
        encode_instruction(line, segment, report);
        FAIL() << "no error";
    } catch (const assembly_error& e) {
        // Finding the text at position 0 makes this a prefix check, which leaves the reason after
        // the last colon open. The operand is quoted without its parentheses, the instruction as
        // it was written.
        EXPECT_EQ(std::string(e.what()).rfind("Impossible to evaluate Operand 'nowhere' for instruction "
                                              "'LDA  (nowhere)' (line 1, file 'prog.s') : ",
                                              0),
                  0u)
            << e.what();
    }
}

TEST_F(Encode, RelocatableOperandsMakeRecords) {
    segment.is_relocatable = 1;
    add_label("start", 0x0040, true);
    add_label("other", 0x0100, true);
    source_line& jsl = assemble("JSL", "start", 0x0200);
    EXPECT_EQ(jsl.relocated, 1);
    ASSERT_EQ(segment.relocations.size(), 1u);
    const relocate_address& r = *segment.relocations[0];
    EXPECT_EQ(r.byte_count, 3);
    // The record points past the opcode byte: 0x0200 + 1.
    EXPECT_EQ(r.offset, 0x0201);
    EXPECT_EQ(r.value, 0x0040);
    // The record holds a pointer into the line's own bytes, not a copy, so the line must stay
    // where it is for as long as the record is used.
    EXPECT_EQ(r.line_bytes, &jsl.operand_bytes[0]);
    EXPECT_EQ(r.pc_relative, 0);
    EXPECT_EQ(jsl.relocation_text, "  3      ");

    // A branch inside the segment needs no record; a label difference is a number.
    EXPECT_EQ(assemble("BRA", "start", 0x0050).relocated, 0);
    // Both labels move together when the segment is loaded, so 0x0100 - 0x0040 stays 0xC0 and
    // needs no patch.
    EXPECT_EQ(assemble("LDA", "other-start", 0x0060).relocated, 0);
    EXPECT_EQ(segment.relocations.size(), 1u);

    // Block move: the source record sits at the second operand byte.
    source_line& mvn = assemble("MVN", "start,other", 0x0300);
    // One block move adds two records, one for each bank byte, in the order of the bytes:
    // destination "other" first, then source "start". Each record's value is the label's full
    // value, not its bank.
    ASSERT_EQ(segment.relocations.size(), 3u);
    EXPECT_EQ(segment.relocations[1]->offset, 0x0301);
    EXPECT_EQ(segment.relocations[1]->line_bytes, &mvn.operand_bytes[0]);
    EXPECT_EQ(segment.relocations[1]->value, 0x0100);
    EXPECT_EQ(segment.relocations[2]->offset, 0x0302);
    EXPECT_EQ(segment.relocations[2]->line_bytes, &mvn.operand_bytes[1]);
    EXPECT_EQ(segment.relocations[2]->value, 0x0040);
    // The text has fixed columns: 'E' or a blank for external, then the byte count, then the
    // shift. Here one byte is taken from the address shifted right by 16.
    EXPECT_EQ(mvn.relocation_text, "  1 >>16 ");
}

TEST_F(Encode, ExternalOperands) {
    external* far = add_external("far");
    // The distance to an external is unknown at this point, so the displacement stays zero, no
    // range error is reported and the record is marked as relative to the program counter.
    source_line& bne = assemble("BNE", "far", 0x1000);
    EXPECT_EQ(bytes(bne), (std::vector<int>{0xD0, 0x00}));
    EXPECT_FALSE(report.branch_error);
    ASSERT_EQ(segment.relocations.size(), 1u);
    const relocate_address& r = *segment.relocations[0];
    EXPECT_EQ(r.pc_relative, 1);
    EXPECT_EQ(r.line, &bne);
    EXPECT_EQ(r.external_ref, far);
    // Line and record refer to each other, so neither may move or go away while the other is still
    // in use.
    EXPECT_EQ(bne.external_relocation, &r);
    EXPECT_EQ(bne.relocation_text, "E 1      ");

    // BRL and PER to an external are patched by linking like the short branches.
    source_line& brl = assemble("BRL", "far", 0x1010);
    EXPECT_EQ(bytes(brl), (std::vector<int>{0x82, 0x00, 0x00}));
    EXPECT_EQ(brl.relocated, 1);
    ASSERT_EQ(segment.relocations.size(), 2u);
    EXPECT_EQ(segment.relocations[1]->pc_relative, 1);
    EXPECT_EQ(segment.relocations[1]->byte_count, 2);
    EXPECT_EQ(segment.relocations[1]->offset, 0x1011);
    EXPECT_EQ(segment.relocations[1]->line, &brl);
    EXPECT_EQ(brl.relocation_text, "E 2      ");

    source_line& jsl = assemble("JSL", "far+2", 0x1020);
    EXPECT_EQ(jsl.relocated, 1);
    EXPECT_EQ(segment.relocations.back()->offset, 0x1021);
    // The record keeps the constant part of "far+2" as its value and names the symbol separately.
    EXPECT_EQ(segment.relocations.back()->value, 2);
    EXPECT_EQ(jsl.relocation_text, "E 3      ");
}

TEST_F(Encode, RecordsUseTheObjectPositionUnderOrg) {
    external* far = add_external("far");
    (void)far;
    source_line& line = code("JSR", "far", '1', '1');
    // The two positions differ on purpose: the record must say 0x1011, one past the object
    // position, and not 0x2001.
    line.address = 0x2000;
    line.object_address = 0x1010;
    line.org_active = 1;
    decode_instruction(line, segment);
    encode_instruction(line, segment, report);
    ASSERT_EQ(segment.relocations.size(), 1u);
    EXPECT_EQ(segment.relocations[0]->offset, 0x1011);
}

TEST_F(Encode, StageWalksCodeVariablesAndTheFirstOutputName) {
    // This is the first directive that names an output, yet it belongs to a macro body and must be
    // passed over; the name has to come from the DSK line below.
    add_line(line_type::directive, "LNK", "]1").in_macro_definition = 1;  // a macro body
    add_line(line_type::directive, "DSK", "prog.L");
    source_line& in_dum = code("LDA", "$1234");
    in_dum.in_dum = 1;
    source_line& lda = code("LDA", "$1234");
    add_line(line_type::directive, "sav", "other");
    // The stage expects placed and decoded lines, so the loop does by hand what earlier stages
    // would do. The line inside the dummy section is decoded too, so its untouched operand further
    // down is the work of the stage itself.
    for (source_line* l = master->first_line; l; l = l->next) {
        l->address = 0x1000;
        if (l->type == line_type::code) decode_instruction(*l, segment);
    }
    operand_forms forms;
    build_code_lines(segment, forms);
    // The ".L" suffix is dropped, and the later "sav" does not replace the name.
    EXPECT_EQ(segment.output_name, "prog");
    EXPECT_EQ(lda.operand_value, 0x1234);
    // -1 is the value of an operand that was never built: lines in a dummy section are skipped.
    EXPECT_EQ(in_dum.operand_value, -1);
}

}  // namespace

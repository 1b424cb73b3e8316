// Every instruction and address mode written in this assembler's syntax,
// decoded and encoded at $1000, against the bytes of another 65816 assembler
// (tests/codegen/opcode_sheet.txt).
#include <fstream>
#include <sstream>

#include "codegen/encode.h"
#include "codegen/instruction.h"
#include "codegen_fixture.h"
#include "store/message.h"

namespace {

struct OpcodeSheet : codegen_fixture {};

std::string trim(const std::string& s) {
    // Only spaces are stripped; a tab or carriage return stays. A string of blanks finds no first
    // character and gives an empty result.
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST_F(OpcodeSheet, EveryLineGivesTheReferenceBytes) {
    std::ifstream in(std::string(ASM816_TEST_DATA) + "/codegen/opcode_sheet.txt");
    ASSERT_TRUE(in) << "opcode_sheet.txt";
    char m = '1', x = '1';
    int checked = 0;
    for (std::string text; std::getline(in, text);) {
        text = trim(text);
        if (text.empty() || text[0] == ';') continue;
        // "MX %10" sets m to '1' and x to '0' for the lines that follow, until the next such row.
        if (text.rfind("MX %", 0) == 0) {
            m = text[4];
            x = text[5];
            continue;
        }
        size_t arrow = text.find("; =>");
        ASSERT_NE(arrow, std::string::npos) << text;
        std::string source = trim(text.substr(0, arrow));
        // Only the first space separates, so the operand keeps later ones. Without a space the
        // whole text is the opcode and the operand is empty.
        size_t space = source.find(' ');
        std::string opcode = source.substr(0, space);
        std::string operand = space == std::string::npos ? "" : source.substr(space + 1);
        std::vector<int> want;
        std::istringstream bytes(text.substr(arrow + 4));
        for (std::string b; bytes >> b;) want.push_back(std::stoi(b, nullptr, 16));

        source_line& line = code(opcode, operand, m, x);
        line.address = 0x1000;
        line.object_address = 0x1000;
        // A new report for each line keeps a branch error from being blamed on the lines after it.
        pass_report report;
        try {
            decode_instruction(line, segment);
            encode_instruction(line, segment, report);
        } catch (const assembly_error& e) {
            // The failure is recorded and the loop goes on, so one run shows all the lines that
            // raise an error.
            ADD_FAILURE() << source << ": " << e.what();
            continue;
        }
        std::vector<int> got{line.opcode_byte};
        for (int64_t i = 0; i + 1 < line.size; ++i) got.push_back(line.operand_bytes[i]);
        EXPECT_EQ(got, want) << source << " with MX %" << m << x;
        EXPECT_FALSE(report.branch_error) << source;
        ++checked;
    }
    // Guards against a sheet that is empty or cut short, which would otherwise pass without
    // comparing much.
    EXPECT_GT(checked, 300);
}

}  // namespace

/*
 * Runs single data directives through build_one and compares the resulting bytes, as hex text, or
 * the error message. Two parameterised tables hold the string and hex cases, one for good operands
 * and one for bad; plain tests then cover the length limits. The last two tests call the sizing
 * and building stages on a segment to show what they leave on a line.
 */
#include <gtest/gtest.h>

#include "layout_fixture.h"

namespace {

struct bytes_case {
    const char* opcode;
    const char* operand;
    const char* bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints a case as opcode and operand; it
// has to stay in the namespace of bytes_case.
void PrintTo(const bytes_case& c, std::ostream* os) { *os << c.opcode << "  " << c.operand; }

class data_bytes : public testing::TestWithParam<bytes_case> {};

TEST_P(data_bytes, give_the_expected_object) {
    const bytes_case& c = GetParam();
    built result = build_one(c.opcode, c.operand);
    ASSERT_EQ("", result.error);
    EXPECT_EQ(c.bytes, result.text);
}

// Double quotes set the high bit and single quotes leave it clear: A is C1 or 41. Unquoted parts
// are hex bytes. DCI flips the high bit of the last character, so 'AB' gives 41 C2 and "AB" gives
// C1 42. INV turns @ ($40) into $00 and _ ($5F) into $1F. STR puts a one-byte length in front,
// STRL a two-byte one with the low byte first. Empty strings are legal: DCI yields nothing, STR a
// zero length.
INSTANTIATE_TEST_SUITE_P(strings_and_hex, data_bytes,
                         testing::Values(bytes_case{"HEX", "0102FF", "01 02 FF"},
                                         bytes_case{"hex", "01,02,ff", "01 02 FF"},
                                         bytes_case{"HEX", "", ""},
                                         bytes_case{"ASC", "\"AB\"", "C1 C2"},
                                         bytes_case{"ASC", "'AB'", "41 42"},
                                         bytes_case{"ASC", "\"AB\",8D", "C1 C2 8D"},
                                         bytes_case{"ASC", "'A\"B'", "41 22 42"},
                                         bytes_case{"ASC", "8D,'A',\"B\"", "8D 41 C2"},
                                         bytes_case{"DCI", "'AB'", "41 C2"},
                                         bytes_case{"DCI", "\"AB\"", "C1 42"},
                                         bytes_case{"DCI", "''", ""},
                                         bytes_case{"INV", "\"AB\"", "01 02"},
                                         bytes_case{"INV", "'@_'", "00 1F"},
                                         bytes_case{"FLS", "\"AB\"", "41 42"},
                                         bytes_case{"STR", "'AB'", "02 41 42"},
                                         bytes_case{"STR", "''", "00"},
                                         bytes_case{"STRL", "'AB'", "02 00 41 42"},
                                         bytes_case{"REV", "\"ABC\"", "C3 C2 C1"},
                                         bytes_case{"REV", "'ABC'", "43 42 41"},
                                         bytes_case{"CHK", "", "00"}));

// The message is compared whole, including the stage prefix, the line as written and its position.
struct error_case {
    const char* opcode;
    const char* operand;
    const char* message;
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.opcode << "  " << c.operand; }

class data_errors : public testing::TestWithParam<error_case> {};

TEST_P(data_errors, stop_with_the_stage_message) {
    const error_case& c = GetParam();
    EXPECT_EQ(c.message, build_one(c.opcode, c.operand).error);
}

// The prefix tells which stage refused the line. Malformed operands, such as an odd number of hex
// digits or an unclosed quote, fail while sizing; a well-formed string with a character the
// directive cannot encode, like a lowercase a for INV or a tab for ASC, gets as far as building.
// DC and de fail on the opcode, with a message about the mode that keeps the opcode's case.
INSTANTIATE_TEST_SUITE_P(
    strings_and_hex, data_errors,
    testing::Values(
        error_case{"HEX", "012",
                   "Impossible to decode Data format for instruction 'HEX  012' (line 1, file 'prog.s') : "
                   "Wrong Hex Format Data in Operand '012'"},
        error_case{"HEX", "0,12",
                   "Impossible to decode Data format for instruction 'HEX  0,12' (line 1, file 'prog.s') : "
                   "Wrong Hex Format Data in Operand '0,12'"},
        error_case{"HEX", "01 02",
                   "Impossible to decode Data format for instruction 'HEX  01 02' (line 1, file 'prog.s') : "
                   "Wrong Hex Format Data in Operand '01 02'"},
        error_case{"ASC", "'AB",
                   "Impossible to decode Data format for instruction 'ASC  'AB' (line 1, file 'prog.s') : "
                   "Wrong String Format Data in Operand ''AB' : End-of-String character is missing"},
        error_case{"ASC", "8'A'",
                   "Impossible to decode Data format for instruction 'ASC  8'A'' (line 1, file 'prog.s') : "
                   "Wrong Data String format in Operand '8'A''"},
        error_case{"ASC", "'A',8",
                   "Impossible to decode Data format for instruction 'ASC  'A',8' (line 1, file 'prog.s') : "
                   "Wrong Data String format in Operand ''A',8'"},
        error_case{"ASC", "8,D",
                   "Impossible to decode Data format for instruction 'ASC  8,D' (line 1, file 'prog.s') : "
                   "Wrong Data String format in Operand '8,D'"},
        error_case{"REV", "'AB",
                   "Impossible to decode Data format for instruction 'REV  'AB' (line 1, file 'prog.s') : "
                   "Wrong Data String format in Operand ''AB'"},
        error_case{"REV", "'",
                   "Impossible to decode Data format for instruction 'REV  '' (line 1, file 'prog.s') : "
                   "Wrong Data String format in Operand '''"},
        error_case{"INV", "'a'",
                   "Impossible to build Data line 'INV  'a'' (line 1, file 'prog.s') : "
                   "The character 'a' is not valid with Directive INV"},
        error_case{"ASC", "'A\tB'",
                   "Impossible to build Data line 'ASC  'A\tB'' (line 1, file 'prog.s') : "
                   "The character '\t' is not valid with Directive ASC"},
        error_case{"DC", "1", "Impossible to decode Data mode for instruction 'DC  1' (line 1, file 'prog.s')"},
        error_case{"de", "1", "Impossible to decode Data mode for instruction 'de  1' (line 1, file 'prog.s')"}));

TEST(data_strings, str_takes_at_most_255_bytes) {
    // 255 characters plus the length byte make 256; one more character would not fit a one-byte
    // length.
    EXPECT_EQ(256u, build_one("STR", "'" + std::string(255, 'x') + "'").bytes.size());
    std::string long_text = "'" + std::string(256, 'x') + "'";
    EXPECT_EQ("Impossible to decode Data format for instruction 'STR  " + long_text +
                  "' (line 1, file 'prog.s') : STR String is too long in Operand '" + long_text + "'",
              build_one("STR", long_text).error);
}

TEST(data_strings, a_string_directive_yields_at_most_64000_bytes) {
    // 63999 characters and the hex byte 41 add up to exactly 64000, the largest size accepted.
    std::string fits = "'" + std::string(63999, 'A') + "',41";
    built ok = build_one("ASC", fits);
    ASSERT_EQ("", ok.error);
    EXPECT_EQ(64000u, ok.bytes.size());
    EXPECT_EQ(0x41, ok.bytes.back());
    for (const char* opcode : {"ASC", "STRL", "REV"}) {
        std::string too_long = "'" + std::string(64001, 'A') + "'";
        std::string error = build_one(opcode, too_long).error;
        // Searches for the fixed part, as the full message also repeats the huge operand.
        EXPECT_NE(std::string::npos, error.find(" : String Data is longer than 64000 bytes in Operand '")) << opcode;
    }
    // Quoted and hex parts count together: 63999 + 2 = 64001.
    std::string hex_pairs = "'" + std::string(63999, 'A') + "'," + "4142";
    EXPECT_NE(std::string::npos, build_one("DCI", hex_pairs).error.find("longer than 64000 bytes"));
}

TEST(data_sizes, inactive_lines_get_size_zero_and_other_lines_are_left_alone) {
    layout_segment s;
    source_line& off = s.data("ASC", "'AB'");
    off.active = 0;
    source_line& code = s.code(3);
    source_line& asc = s.data("asc", "'AB'");
    compute_data_sizes(s.segment);
    EXPECT_EQ(0, off.size);
    EXPECT_EQ(3, code.size);
    EXPECT_EQ(2, asc.size);
    // The sizing stage allocates the object with one byte beyond the size.
    EXPECT_EQ(3u, asc.object.size());
}

TEST(data_build, lines_in_dum_blocks_are_sized_but_not_built) {
    layout_segment s;
    source_line& inside = s.data("ASC", "'AB'");
    inside.in_dum = 1;
    compute_data_sizes(s.segment);
    build_data_lines(s.segment);
    EXPECT_EQ(2, inside.size);
    // The size still counts for addresses inside the block, but the buffer stays zeroed: building
    // would have put 41 42 there.
    EXPECT_EQ(std::vector<uint8_t>(3, 0), inside.object);
}

}  // namespace

/*
 * Checks operand evaluation by building lines in a segment and comparing the fields of the
 * returned expression_result. Plain values and failures run through parameterised tables, while
 * nesting, "*", byte selection, width flags and variables have tests of their own.
 * relocation_fixture then adds labels and externals, so that the fields describing a relocation
 * record can be checked too. prepared_fixture builds on that: prepare_expression cuts operands
 * into a shared token_pool, evaluate_prepared works from those tokens later, and the result must
 * equal that of evaluate_expression on the same line. Names an operand uses have to be in the
 * segment's tables before it is evaluated.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "expr/expression.h"
#include "segment_fixture.h"

namespace {

struct value_case {
    const char* operand;
    int64_t value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// value_case; without it a failing case would be shown as raw bytes instead of its operand.
void PrintTo(const value_case& c, std::ostream* os) { *os << c.operand; }

// WithParamInterface only adds GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one segment_fixture already has.
class expression_values : public segment_fixture, public ::testing::WithParamInterface<value_case> {};

// Plain numbers on an LDA line with no symbol around.
TEST_P(expression_values, evaluates) {
    // The operand goes both on the line and into the call, because the evaluator takes the text as
    // an argument and uses the line for its context (opcode, type, address, flags).
    source_line* line = add_line("", "LDA", GetParam().operand);
    expression_result r = evaluate_expression(line->operand, line, 2, segment);
    EXPECT_EQ("", r.message) << GetParam().operand;
    EXPECT_EQ(GetParam().value, r.value) << GetParam().operand;
    EXPECT_EQ(0, r.relocatable);
}

// The limits separate three overflow rules. Decimal literals saturate, so twenty nines read as
// max64, and a leading minus is applied after that, giving -max64 and not min64. Hexadecimal and
// binary literals keep their low 64 bits: seventeen digits "$1FFFFFFFFFFFFFFFF" become -1.
// Arithmetic wraps, so max64+1 is min64 and $4000000000000000*4 is 0.
constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
constexpr int64_t min64 = std::numeric_limits<int64_t>::min();

// Inside braces "&" binds tighter than "*": {2*3&1} is 2*(3&1) = 2, not 6&1 = 0. "=" binds loosest
// against "+", so {1=1+1} compares 1 with 2 and gives 0. A character in double quotes has its high
// bit set (65+128 = 193), and a pair puts the first character in the low byte: 'AB' is $4241 =
// 16961. Outside braces a single leading "<" leaves the value whole, but "{<$1234}" gives $34,
// which then takes part in the sum: 1+$34 = $35.
INSTANTIATE_TEST_SUITE_P(
    arithmetic, expression_values,
    ::testing::Values(
        // strictly left to right outside braces, precedence inside
        value_case{"1+2*3", 9}, value_case{"1+{2*3}", 7}, value_case{"{1+2}*3", 9}, value_case{"{2+3*4}", 14},
        value_case{"{8-2*3-1}", 1}, value_case{"{20-4*2+3}", 15}, value_case{"{10-2-3}", 5},
        value_case{"{1+2*3}", 7}, value_case{"{2*{3+4}}", 14}, value_case{"{1+1=2}", 1},
        value_case{"{1=1+1}", 0}, value_case{"{2*3&1}", 2}, value_case{"{6!3*2}", 10},
        value_case{"{100/10/5}", 2}, value_case{"2*{1+{2*{3+1}}}+1", 19}, value_case{"{5}", 5},
        value_case{"{{7}}", 7}, value_case{"-5+3", -2}, value_case{"-{1+2}*3", -9}, value_case{"7/2", 3},
        value_case{"-7/2", -3},
        // operators
        value_case{"3<5", 1}, value_case{"5<3", 0}, value_case{"-1<0", 1}, value_case{"5>3", 1},
        value_case{"4#4", 0}, value_case{"4#5", 1}, value_case{"4=4", 1}, value_case{"$F0&$3C", 48},
        value_case{"$F0.$0F", 255}, value_case{"$FF!$0F", 240},
        // number forms
        value_case{"'A'", 65}, value_case{"\"A\"", 193}, value_case{"'AB'", 16961}, value_case{"\"AB\"", 49857},
        value_case{"'\"'", 34}, value_case{"' '", 32}, value_case{"'A'+1", 66}, value_case{"%1010_1010", 170},
        value_case{"%_1_", 1}, value_case{"$-10", -16}, value_case{"$ff", 255}, value_case{"1-$-1", 2},
        value_case{"$1FFFFFFFFFFFFFFFF", -1}, value_case{"%10000000000000000000000000000000000000000000000000000000000000000", 0},
        value_case{"%11000000000000000000000000000000000000000000000000000000000000000", min64},
        value_case{"9223372036854775807+1", min64}, value_case{"99999999999999999999", max64},
        value_case{"-99999999999999999999", -max64}, value_case{"$8000000000000000/$-1", min64},
        value_case{"$4000000000000000*4", 0}, value_case{"#$10", 16}, value_case{"1+#2", 3},
        value_case{"#-3", -3}, value_case{"!$10", 16}, value_case{"|$1234", 0x1234}, value_case{"<$1234", 0x1234},
        // a lone "#" prefix reads a value, "{}" removed around a single term
        value_case{"#{$12}", 0x12}, value_case{"0", 0},
        // "<" opening a braced group (a substituted "<value" equivalence) takes the low byte
        value_case{"{<$07FE}", 0xFE}, value_case{"#{<$07FE}", 0xFE}, value_case{"{<$07FE}+1", 0xFF},
        value_case{"#{{<$07FE}+1}", 0xFF}, value_case{"1+{<$1234}", 0x35}, value_case{"{<$1234}*2", 0x68},
        value_case{"<<$1234", 0x34}, value_case{"{<$-2}", 0xFE}));

struct failure_case {
    const char* operand;
    const char* message;
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.operand; }

class expression_failures : public segment_fixture, public ::testing::WithParamInterface<failure_case> {};

// A failure is told by its message, and the numbers are fixed as well: value is 0 and value24 is
// -1, so a caller that reads value alone can't tell a failure from a true zero.
TEST_P(expression_failures, reports) {
    source_line* line = add_line("", "LDA", GetParam().operand);
    expression_result r = evaluate_expression(line->operand, line, 2, segment);
    EXPECT_EQ(GetParam().message, r.message) << GetParam().operand;
    EXPECT_EQ(0, r.value);
    EXPECT_EQ(-1, r.value24);
}

// Which message appears depends on the number of elements. "{1+2" has four, so the even count is
// reported, while "{{1+2" has five and gets as far as the brace check. "1}+{2" has as many opening
// as closing braces but closes before it opens. A leading "#" is dropped first, which is why "#"
// alone counts as empty and "#$" is quoted as "$", whereas the "#" of a later element stays in the
// text. "*" means the line's address only within braces, so "*+1" fails here.
INSTANTIATE_TEST_SUITE_P(
    messages, expression_failures,
    ::testing::Values(
        failure_case{"10/0", "Division by Zero"}, failure_case{"{10/0}", "Division by Zero"},
        failure_case{"1+{4/{2-2}}", "Division by Zero"},
        failure_case{"5+-3", "The number of element is even (should be value [operator value [operator value]...])"},
        failure_case{"1+2}", "The number of element is even (should be value [operator value [operator value]...])"},
        failure_case{"{1+2", "The number of element is even (should be value [operator value [operator value]...])"},
        failure_case{"{{1+2", "Missing '}' in expression"}, failure_case{"1}+{2", "Wrong '}' in expression"},
        failure_case{"%102", "'%102' can't be translated as a binary expression"},
        failure_case{"%", "'%' can't be translated as a binary expression"},
        failure_case{"$12G", "'$12G' can't be translated as a hexadecimal expression"},
        failure_case{"#$", "'$' can't be translated as a hexadecimal expression"},
        failure_case{"1+#$-", "'#$' can't be translated as a hexadecimal expression"},
        failure_case{"'ABC'", "''ABC'' can't be translated as an ascii expression"},
        failure_case{"'A'B", "''A'B' can't be translated as an ascii expression"},
        failure_case{"FOO+1", "'FOO' can't be translated as a numeric expression"},
        failure_case{"1+<2", "'<2' can't be translated as a numeric expression"},
        failure_case{"]V", "']V' can't be translated as a Variable"},
        failure_case{"'A", "Impossible to decode Operand ''A' as element table"},
        failure_case{"", "Empty expression"}, failure_case{"#", "Empty expression"},
        failure_case{"1 2 3", "The '2' is not a valid operator"},
        failure_case{"1+1{2}3", "The '{' is not a valid operator"},
        failure_case{"{1 2 3+4}", "The '2' is not a valid operator"},
        failure_case{"{1+}2", "Missing value before '}' in expression"},
        failure_case{"1+++2", "Operator '+' found where a value is expected"},
        failure_case{"*+1", "Operator '*' found where a value is expected"},
        failure_case{"{1*+-2}", "Operator '+' found where a value is expected"},
        failure_case{"-", "Operator '-' found where a value is expected"}));

// Besides the message in the result, the cutter itself prints an error to the console. It quotes
// the text after the leading "#" has been removed, hence 'A and not #'A.
TEST_F(segment_fixture, unterminated_string_also_prints_the_delimiter_message) {
    source_line* line = add_line("", "LDA", "#'A");
    evaluate_expression(line->operand, line, 1, segment);
    EXPECT_EQ("    Error : Wrong format for ''A' : Missing String delimiter (File 'prog.s', Line 1).\n", out.str());
}

// For these three opcodes an empty text is a valid zero instead of "Empty expression". The
// lower-case "cop" shows that the opcode is compared without regard to case.
TEST_F(segment_fixture, empty_operand_of_brk_cop_wdm_is_zero) {
    for (const char* opcode : {"BRK", "cop", "WDM"}) {
        source_line* line = add_line("", opcode, "");
        expression_result r = evaluate_expression("", line, 1, segment);
        EXPECT_EQ("", r.message) << opcode;
        EXPECT_EQ(0, r.value);
    }
}

TEST_F(segment_fixture, nesting_up_to_the_value_stack_and_beyond) {
    // Each level leaves its "1" and "+" waiting until the inner group is done, so the depth drives
    // the number of pending values. nested(2) gives "{1+{1+1}}", which is 3; in general the value
    // is depth+1, so 200 levels give 201.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{1+";
        text += "1";
        text += std::string(static_cast<size_t>(depth), '}');
        return text;
    };
    source_line* line = add_line("", "LDA", "");
    expression_result ok = evaluate_expression(nested(200), line, 2, segment);
    EXPECT_EQ("", ok.message);
    EXPECT_EQ(201, ok.value);
    // 300 levels need more than the 256 pending values allowed, and the evaluator has to answer
    // with a message instead of writing past its stack.
    expression_result deep = evaluate_expression(nested(300), line, 2, segment);
    EXPECT_EQ("The braced expression is nested too deeply (more than 256 pending values)", deep.message);
}

TEST_F(segment_fixture, long_elements_are_read_whole) {
    source_line* line = add_line("", "LDA", "");
    // Only the last of the 3000 digits is not zero, so a number cut short anywhere would read as 0
    // instead of 7.
    std::string digits(3000, '0');
    digits.back() = '7';
    EXPECT_EQ(7, evaluate_expression(digits, line, 2, segment).value);
    std::string name(3000, 'N');
    EXPECT_EQ("'" + name + "' can't be translated as a numeric expression",
              evaluate_expression(name, line, 2, segment).message);
}

// A "*" is the line's address where a value is expected and a multiplication after a value. In
// "{*+*}" both stars stand where a value is due, so the result is $1234+$1234 = $2468.
TEST_F(segment_fixture, braces_address_stands_for_star_in_a_value_position) {
    source_line* line = add_line("", "LDA", "");
    line->address = 0x1234;
    EXPECT_EQ(0x1235, evaluate_expression("{*+1}", line, 2, segment).value);
    EXPECT_EQ(0x2468, evaluate_expression("{*+*}", line, 2, segment).value);
    EXPECT_EQ(6, evaluate_expression("{2*3}", line, 2, segment).value);
}

// On a code line ">" and "^" shift the value only behind "#"; without it the full $123456 comes
// back. PEA and data lines shift without a "#". "#<" leaves the value whole. The shift keeps the
// sign: $-100 is -256, and eight bits down that is -1, not a large positive number.
TEST_F(segment_fixture, byte_selection_on_code_and_data_lines) {
    source_line* code = add_line("", "LDA", "");
    EXPECT_EQ(0x1234, evaluate_expression("#>$123456", code, 2, segment).value);
    EXPECT_EQ(0x12, evaluate_expression("#^$123456", code, 2, segment).value);
    EXPECT_EQ(0x123456, evaluate_expression(">$123456", code, 3, segment).value);
    EXPECT_EQ(0x123456, evaluate_expression("^$123456", code, 3, segment).value);
    EXPECT_EQ(0x123456, evaluate_expression("#<$123456", code, 2, segment).value);
    EXPECT_EQ(-1, evaluate_expression("#>$-100", code, 2, segment).value);
    source_line* pea = add_line("", "PEA", "");
    EXPECT_EQ(0x12, evaluate_expression("^$123456", pea, 2, segment).value);
    source_line* data = add_line("", "DA", "", line_type::data);
    EXPECT_EQ(0x1234, evaluate_expression(">$123456", data, 2, segment).value);
    EXPECT_EQ(0x12, evaluate_expression("^$123456", data, 2, segment).value);
}

// The value is twice the M flag plus the X flag: '1' and '1' give 3, '1' and '0' give 2, to which
// the second operand adds 1. A flag that is neither '0' nor '1' makes the element unreadable, with
// the same message as an unknown name.
TEST_F(segment_fixture, mx_element_reads_the_width_flags) {
    source_line* line = add_line("", "LDA", "");
    line->m_flag = '1';
    line->x_flag = '1';
    EXPECT_EQ(3, evaluate_expression("MX", line, 2, segment).value);
    line->x_flag = '0';
    EXPECT_EQ(3, evaluate_expression("mx+1", line, 2, segment).value);
    line->m_flag = '?';
    EXPECT_EQ("'MX' can't be translated as a numeric expression", evaluate_expression("MX", line, 2, segment).message);
}

TEST_F(segment_fixture, variables_come_from_the_table) {
    add_variable("]V", 7);
    source_line* line = add_line("", "LDA", "");
    EXPECT_EQ(14, evaluate_expression("]V*2", line, 2, segment).value);
    EXPECT_EQ(7, evaluate_expression("#]V", line, 2, segment).value);
}

class relocation_fixture : public segment_fixture {
protected:
    // The base SetUp runs before labels are added to the segment. L1 and L2 share bank 2, so their
    // difference is a plain distance. DUMLAB and ORGLAB are marked as lying in a DUM section or
    // under an active ORG, which makes them fixed numbers that need no relocation. An address of
    // -1 marks UNK as not yet known.
    void SetUp() override {
        segment_fixture::SetUp();
        add_label("L1", 2, 0x1000);
        add_label("L2", 2, 0x1010);
        add_label("HIGHBANK", 0x80, 0x0000);
        add_label("DUMLAB", 0, 0x20)->in_dum = 1;
        add_label("ORGLAB", 0, 0x30)->org_active = 1;
        add_label("UNK", 0, -1);
        add_external("EXT");
        add_external("EXT2");
    }
    // Each call appends a new line, so one test can evaluate several operands without one changing
    // the line of another.
    expression_result eval(const char* operand, const char* opcode = "LDA", int64_t field = 2,
                           line_type type = line_type::code) {
        source_line* line = add_line("", opcode, operand, type);
        // The size shows through in results that are not relocatable, where byte_count stays at
        // size minus one, here 3. Relocatable results overwrite it.
        line->size = 4;
        return evaluate_expression(operand, line, field, segment);
    }
};

// The value joins bank and address: bank 2 and $1000 make $21000, plus 2 is $21002. value24 holds
// all of it, value16 only the offset within the bank, $1002.
TEST_F(relocation_fixture, a_single_relocatable_name_shapes_a_record) {
    expression_result r = eval("L1+2");
    EXPECT_EQ("", r.message);
    EXPECT_EQ(0x21002, r.value);
    EXPECT_EQ(1, r.relocatable);
    EXPECT_EQ(2, r.byte_count);
    EXPECT_EQ(0, r.shift);
    EXPECT_EQ(0x1002, r.value16);
    EXPECT_EQ(0x21002, r.value24);
    EXPECT_EQ(nullptr, r.external_ref);
}

// Two relocatable names under opposite signs cancel out: $21010-$21000 = 16 holds wherever the
// segment is loaded. No record is needed then, so value16 stays 0 while value24 still carries the
// result.
TEST_F(relocation_fixture, differences_and_fixed_labels_are_absolute) {
    expression_result diff = eval("L2-L1");
    EXPECT_EQ(16, diff.value);
    EXPECT_EQ(0, diff.relocatable);
    EXPECT_EQ(3, diff.byte_count);  // the line's size minus one, untouched
    EXPECT_EQ(0, diff.value16);
    EXPECT_EQ(16, diff.value24);
    EXPECT_EQ(0, eval("DUMLAB+ORGLAB").relocatable);
    // A fixed label doesn't count as relocatable, so the sum still has exactly one relocatable
    // name and needs a record.
    EXPECT_EQ(1, eval("DUMLAB+L1").relocatable);
    EXPECT_EQ(0x50, eval("DUMLAB+ORGLAB").value);
    // bank $80 reads as a negative 32-bit value, widened
    EXPECT_EQ(static_cast<int64_t>(static_cast<int32_t>(0x800000)), eval("HIGHBANK").value);
}

struct shape_case {
    const char* operand;
    const char* opcode;
    int64_t field;
    line_type type;
    int64_t value;
    int byte_count;
    int shift;
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.opcode << " " << c.operand; }

class relocation_shapes : public relocation_fixture, public ::testing::WithParamInterface<shape_case> {};

// value16 is compared with $1000 for every shape, because it keeps the unshifted offset of L1 even
// where value itself has been shifted down.
TEST_P(relocation_shapes, byte_count_shift_and_value) {
    const shape_case& c = GetParam();
    expression_result r = eval(c.operand, c.opcode, c.field, c.type);
    EXPECT_EQ("", r.message);
    EXPECT_EQ(1, r.relocatable);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.byte_count, r.byte_count);
    EXPECT_EQ(c.shift, r.shift);
    EXPECT_EQ(0x1000, r.value16);
}

// A shift of -8 or -16 goes with a value already moved down: $21000 becomes $210 for ">" and 2 for
// "^". MVN differs, as its shift is -16 while value stays $21000. The byte count mostly follows
// the field, but "^" always leaves one byte here, a four-byte ADRL is held to three, and an
// equivalence gets three whatever its field says.
INSTANTIATE_TEST_SUITE_P(
    shapes, relocation_shapes,
    ::testing::Values(shape_case{"#L1", "LDA", 2, line_type::code, 0x21000, 2, 0},
                      shape_case{"#>L1", "LDA", 2, line_type::code, 0x210, 2, -8},
                      shape_case{"#^L1", "LDA", 2, line_type::code, 2, 1, -16},
                      shape_case{">L1", "LDA", 3, line_type::code, 0x21000, 3, 0},
                      shape_case{"^L1", "PEA", 2, line_type::code, 2, 1, -16},
                      shape_case{">L1", "pea", 2, line_type::code, 0x210, 2, -8},
                      shape_case{"L1", "MVN", 1, line_type::code, 0x21000, 1, -16},
                      shape_case{"L1", "DA", 2, line_type::data, 0x21000, 2, 0},
                      shape_case{"L1", "ADRL", 4, line_type::data, 0x21000, 3, 0},
                      shape_case{"L1", "ADR", 3, line_type::data, 0x21000, 3, 0},
                      shape_case{"^L1", "DA", 2, line_type::data, 2, 1, -16},
                      shape_case{">L1", "DA", 2, line_type::data, 0x210, 2, -8},
                      shape_case{"L1", "EQU", 2, line_type::equivalence, 0x21000, 3, 0}));

// The low byte of a relocatable name is relocated as one byte, whatever the
// width of the field.
TEST_F(relocation_fixture, low_byte_of_a_relocatable_name_is_one_byte) {
    for (line_type type : {line_type::code, line_type::data}) {
        expression_result r = eval("{<L1}", type == line_type::code ? "LDA" : "DA", 2, type);
        EXPECT_EQ("", r.message);
        EXPECT_EQ(0x00, r.value);
        EXPECT_EQ(1, r.relocatable);
        EXPECT_EQ(1, r.byte_count);
        EXPECT_EQ(0, r.shift);
    }
    // An external counts as 0, so only the 2 added outside the braces is left in the value. The
    // record still covers one byte, since the name itself stands under the "<".
    expression_result ext = eval("#{<EXT}+2");
    EXPECT_EQ(2, ext.value);
    EXPECT_EQ(1, ext.byte_count);
    EXPECT_NE(nullptr, ext.external_ref);
    // Two low bytes under opposite signs cancel like whole names do: $10-$00 = $10, with nothing
    // left to relocate.
    EXPECT_EQ(0, eval("{<L2}-{<L1}").relocatable);
    EXPECT_EQ(0x10, eval("{<L2}-{<L1}").value);
    EXPECT_EQ(2, eval("#{<$1234}+L1").byte_count);  // the name is not under the "<"
}

// The external's own value is 0, so EXT+1 is 1 in both value and value16, and external_ref tells
// which symbol to add later. An equivalence line doesn't report the reference.
TEST_F(relocation_fixture, an_external_is_reported_on_code_and_data_lines) {
    expression_result r = eval("EXT+1");
    EXPECT_EQ(1, r.value);
    EXPECT_EQ(1, r.relocatable);
    ASSERT_NE(nullptr, r.external_ref);
    EXPECT_EQ("EXT", r.external_ref->name);
    EXPECT_EQ(1, r.value16);
    EXPECT_NE(nullptr, eval("EXT", "DA", 2, line_type::data).external_ref);
    EXPECT_EQ(nullptr, eval("EXT", "=", 2, line_type::equivalence).external_ref);
    EXPECT_EQ(1, eval("EXT+DUMLAB", "LDA").relocatable);
}

// The labels are named in the order the operand meets them. In "L1-L2+EXT" the internal label
// reported is L2, the last one before the external, and the mix is refused although L1 and L2
// would cancel out.
TEST_F(relocation_fixture, mixing_names_fails) {
    EXPECT_EQ("You can't use 2 External labels (EXT and EXT2) in the same expression", eval("EXT+EXT2").message);
    EXPECT_EQ("You can't mix an External label (EXT) with an Internal label (L2) the same expression",
              eval("L1-L2+EXT").message);
    EXPECT_EQ("You can't mix an Internal label (L1) with an External label (EXT) the same expression",
              eval("EXT+L1").message);
    EXPECT_EQ(0, eval("EXT+L1").value);
}

// Unlike the other failures, this one returns 65535 in value, so callers must look at the message
// and not test value for 0.
TEST_F(relocation_fixture, a_label_without_address_stops_with_65535) {
    expression_result r = eval("#UNK+1");
    EXPECT_EQ("Address of label 'UNK' is unknown at this time", r.message);
    EXPECT_EQ(65535, r.value);
    EXPECT_EQ(-1, r.value24);
}

}  // namespace

namespace {

// Evaluating a prepared operand again after labels move and variables
// change gives what a fresh evaluation gives, for operands prepared one
// after the other into the same pool (each cut on its own).
class prepared_fixture : public relocation_fixture {
protected:
    // The prepared form is evaluated first and the fresh one right after, on the same line and
    // with the same field width, so both see the same labels, variables and flags. external_ref is
    // compared as a pointer: both must find the same table entry.
    void expect_same(prepared_expression& prepared, const char* operand, source_line* line) {
        expression_result again = evaluate_prepared(prepared, pool, line, 2, segment);
        expression_result fresh = evaluate_expression(operand, line, 2, segment);
        EXPECT_EQ(fresh.message, again.message) << operand;
        EXPECT_EQ(fresh.value, again.value) << operand;
        EXPECT_EQ(fresh.relocatable, again.relocatable) << operand;
        EXPECT_EQ(fresh.byte_count, again.byte_count) << operand;
        EXPECT_EQ(fresh.shift, again.shift) << operand;
        EXPECT_EQ(fresh.value16, again.value16) << operand;
        EXPECT_EQ(fresh.value24, again.value24) << operand;
        EXPECT_EQ(fresh.external_ref, again.external_ref) << operand;
    }
    // Holds the tokens of the operands prepared in a test, which is why it is passed to both
    // prepare_expression and evaluate_prepared.
    token_pool pool;
};

// The pool places each expression's tokens side by side in blocks that
// grow, one past the largest block in a block of its own: every expression
// of a long run evaluates as it would alone, the empty one included.
TEST_F(prepared_fixture, expressions_of_every_length_keep_their_tokens_in_one_pool) {
    std::vector<std::string> operands;
    for (int i = 0; i < 700; ++i) operands.push_back("L1+" + std::to_string(i) + (i % 7 == 0 ? "*2-L2" : ""));
    std::string long_sum = "L1";
    for (int i = 0; i < 1500; ++i) long_sum += "+1";
    // The order of these two inserts fixes the indexes checked at the end: the long sum goes in at
    // 350 and moves to 351 when the empty text is inserted at 10. With L1 and 1500 times "+1" it
    // has 3001 tokens.
    operands.insert(operands.begin() + 350, long_sum);
    operands.insert(operands.begin() + 10, "");
    operands.push_back(long_sum + "-L2");
    std::vector<std::unique_ptr<prepared_expression>> prepared;
    std::vector<source_line*> lines;
    for (const std::string& operand : operands) {
        source_line* line = add_line("", "LDA", operand.c_str());
        line->size = 3;
        prepared.push_back(std::make_unique<prepared_expression>());
        prepare_expression(*prepared.back(), pool, operand, line, segment);
        lines.push_back(line);
    }
    // Evaluation starts only once everything has been prepared, so tokens disturbed by a later
    // expression or by a growing pool would show up here.
    for (size_t i = 0; i < prepared.size(); ++i) expect_same(*prepared[i], operands[i].c_str(), lines[i]);
    EXPECT_EQ("Empty expression", evaluate_prepared(*prepared[10], pool, lines[10], 2, segment).message);
    EXPECT_EQ(0x21000 + 1500, evaluate_prepared(*prepared[351], pool, lines[351], 2, segment).value);
}

TEST_F(prepared_fixture, evaluations_follow_moved_labels_and_changed_variables) {
    variable* v = add_variable("]V", 7);
    // The test needs the line that defines L1, because moving a label means changing the address
    // of that line.
    source_line* l1 = table_find(segment.tab_label, "L1")->line;
    const char* operands[] = {"L1+2",      "<L1",     "{<L1}+1",  "#>L1",   "]V*2+L1", "{*+1}",   "L2-L1",
                              "#{<$07FE}", "EXT+1",   "-L1",      "MX",     "$10",     "{2*{]V+1}}",
                              "nowhere",   "L1+EXT",  "1+",       "'open",  "UNK+1"};
    std::vector<std::unique_ptr<prepared_expression>> prepared;
    std::vector<source_line*> lines;
    for (const char* operand : operands) {
        source_line* line = add_line("", "LDA", operand);
        line->size = 3;
        line->address = 0x1234;
        line->m_flag = '0';
        line->x_flag = '1';
        prepared.push_back(std::make_unique<prepared_expression>());
        prepare_expression(*prepared.back(), pool, operand, line, segment);
        lines.push_back(line);
    }
    // The first round compares the untouched state, the second the state after the changes made
    // below. "L1+2" goes from $21002 to $21102, "]V*2+L1" from $2100E to $21358 (600+$21100), and
    // "{*+1}" from $1235 to $1237. A value stored at preparation would still match in the first
    // round and fail in the second.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < prepared.size(); ++i) expect_same(*prepared[i], operands[i], lines[i]);
        l1->address += 0x100;
        v->value = 300;
        for (source_line* line : lines) line->address += 2;
    }
}

}  // namespace

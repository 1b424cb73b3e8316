// The form an operand is read into once, and the passes that size lines
// again from it.
#include "codegen/operand_form.h"

#include <span>

#include "codegen/encode.h"
#include "codegen/instruction.h"
#include "codegen_fixture.h"
#include "expr/expression.h"

namespace {

using am = address_mode;
using fk = form_kind;

struct OperandForm : codegen_fixture {
    operand_forms forms;
};

TEST_F(OperandForm, ShapesAndTheTextsEachSideReads) {
    struct shape_case {
        const char* opcode;
        const char* operand;
        fk kind;
        const char* value;    // what the mode decoding sizes
        const char* second;
        const char* encoded;  // what the encoding evaluates
        const char* encoded_second;
    };
    const shape_case cases[] = {
        {"NOP", "", fk::implied, "", "", "", ""},
        {"ASL", "a", fk::implied, "", "", "a", ""},
        {"LDA", "#$12", fk::plain, "#$12", "", "#$12", ""},
        {"LDA", "label,x", fk::indexed_x, "label", "", "label", ""},
        {"LDA", "label,Y", fk::indexed_y, "label", "", "label", ""},
        {"LDA", "3,S", fk::stack, "3", "", "3", ""},
        {"LDA", "(ptr)", fk::indirect, "ptr", "", "ptr", ""},
        {"LDA", "(ptr,X)", fk::indexed_indirect, "ptr", "", "ptr", ""},
        {"LDA", "(ptr),Y", fk::indirect_indexed, "ptr", "", "ptr", ""},
        {"LDA", "(3,s),y", fk::stack_indirect_indexed, "3", "", "3", ""},
        {"LDA", "[ptr]", fk::long_indirect, "ptr", "", "ptr", ""},
        {"LDA", "[ptr],Y", fk::long_indirect_indexed, "ptr", "", "ptr", ""},
        // the decoding reads the operand without braces, the encoding keeps them
        {"LDA", "{ptr+1},X", fk::indexed_x, "ptr+1", "", "{ptr+1}", ""},
        {"LDA", "{{$12}}", fk::plain, "$12", "", "{{$12}}", ""},
        {"LDA", "#{lo}+{hi}", fk::plain, "#lo+hi", "", "#{lo}+{hi}", ""},
        {"LDA", "{}", fk::implied, "", "", "{}", ""},
        // index suffixes and brackets go until none is left
        {"JMP", "((ptr))", fk::indirect, "(ptr)", "", "ptr", ""},
        {"MVN", "$01,$02", fk::block_move, "$01", "$02", "$01", "$02"},
        {"mvp", "(src),dst", fk::block_move, "(src)", "dst", "(src)", "dst"},
        // a comma outside a block move is not cut for the encoding
        {"LDA", "$1,$2", fk::block_move, "$1", "$2", "$1,$2", ""},
    };
    for (const shape_case& c : cases) {
        source_line& line = code(c.opcode, c.operand);
        const operand_form& form = forms.of(line, segment);
        EXPECT_EQ(line.form, &form);
        const operand_reading& reading = forms.reading(form);
        EXPECT_EQ(reading.line, &line);
        EXPECT_EQ(reading.kind, c.kind) << c.operand;
        EXPECT_EQ(reading.value.text, c.value) << c.operand;
        EXPECT_EQ(reading.second ? reading.second->estimate.text : "", c.second) << c.operand;
        EXPECT_EQ(reading.encoded, c.encoded) << c.operand;
        EXPECT_EQ(reading.second ? reading.second->encoded : "", c.encoded_second) << c.operand;
    }
}

TEST_F(OperandForm, LinesForgetTheirFormsWithTheTable) {
    source_line& line = code("LDA", "#1");
    {
        operand_forms passing;
        passing.of(line, segment);
        EXPECT_NE(line.form, nullptr);
    }
    EXPECT_EQ(line.form, nullptr);
}

// A line without an operand, and ERR, is sized without a form, pass after
// pass, to what a form read for it gives; one whose mnemonic has no implied
// mode fails as it would with a form.
TEST_F(OperandForm, LinesWithoutOperandNeedNoForm) {
    source_line& nop = code("NOP");
    source_line& xce = code("XCE");
    source_line& brk = code("BRK");
    source_line& err = code("ERR", "*-1");
    for (int pass = 0; pass < 2; ++pass) {
        compute_code_sizes(segment, forms);
        for (source_line* line : {&nop, &xce, &brk, &err}) {
            EXPECT_EQ(line->form, nullptr) << line->opcode.view();
            source_line alone = *line;
            operand_forms own_table;
            decode_instruction(alone, own_table, segment);
            EXPECT_NE(alone.form, nullptr);
            EXPECT_EQ(line->size, alone.size) << line->opcode.view();
            EXPECT_EQ(line->opcode_byte, alone.opcode_byte) << line->opcode.view();
            EXPECT_EQ(line->address_mode, alone.address_mode) << line->opcode.view();
        }
    }
    EXPECT_EQ(nop.opcode_byte, 0xEA);
    EXPECT_EQ(err.size, 0);

    restart_chain();
    source_line& lda = code("LDA");  // LDA has no implied mode
    source_line alone = lda;
    std::string sized, decoded;
    try {
        operand_forms table;
        compute_code_sizes(segment, table);
    } catch (const assembly_error& e) {
        sized = e.what();
    }
    try {
        operand_forms table;
        decode_instruction(alone, table, segment);
    } catch (const assembly_error& e) {
        decoded = e.what();
    }
    EXPECT_EQ(sized, "Impossible to decode address mode for instruction 'LDA  ' (line 1, file 'prog.s')");
    EXPECT_EQ(sized, decoded);
}

// A variable is sized by its value at each pass; the rest of the operand is
// not read again.
TEST_F(OperandForm, VariablesAreSizedAgainAtEachPass) {
    variable* v = add_variable("]V", 0x10);
    source_line& lda = code("LDA", "]V");
    source_line& far = code("LDA", "]V+1,X");
    compute_code_sizes(segment, forms);
    EXPECT_EQ(lda.size, 2);
    EXPECT_EQ(far.size, 2);
    v->value = 0x1234;
    compute_code_sizes(segment, forms);
    EXPECT_EQ(lda.size, 3);
    EXPECT_EQ(far.size, 3);
    v->value = 0x12;
    compute_code_sizes(segment, forms);
    EXPECT_EQ(lda.size, 2);
    EXPECT_EQ(far.address_mode, mode_number(am::direct_x));
}

// An operand whose sizing prints a message prints it at every pass, as it
// did when the operand was read again each time.
TEST_F(OperandForm, UnterminatedStringIsReportedAtEveryPass) {
    source_line& jmp = code("JMP", "('x)");
    compute_code_sizes(segment, forms);
    EXPECT_EQ(jmp.address_mode, mode_number(am::absolute_indirect));
    compute_code_sizes(segment, forms);
    const std::string printed = out.str();
    size_t first = printed.find("Missing String delimiter");
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find("Missing String delimiter", first + 1), std::string::npos) << printed;
}

// The reason of a failed size names the element, worked out again when the
// line cannot be decoded.
TEST_F(OperandForm, FailureReasonComesBackWhenAsked) {
    code("LDA", "nowhere,X");
    std::string message;
    try {
        compute_code_sizes(segment, forms);
    } catch (const assembly_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Impossible to decode address mode for instruction 'LDA  nowhere,X' (line 1, file 'prog.s') : "
                       "Can't find format for element 'nowhere' in Operand 'nowhere'");
}

// Lines that write the same operand share one reading only when the
// mnemonic and the register widths are the same too; under another
// mnemonic they share the prepared value when it is prepared alike (PEA
// selects bytes: it prepares its own). Each line then sizes and evaluates
// as a line read on its own does.
TEST_F(OperandForm, LinesAlikeShareOneReadingAndGiveWhatTheirOwnWouldGive) {
    add_label("L1", 0x12345);
    struct line_case {
        const char* opcode;
        const char* operand;
        char m, x;
        bool direct_page = false, no_direct_page = false;  // the marks compaction and encoding leave
    };
    const line_case cases[] = {
        {"LDA", "MX", '1', '1'},        {"LDA", "MX", '0', '1'},        {"LDA", "MX", '1', '1'},
        {"LDA", ">L1", '1', '1'},       {"PEA", ">L1", '1', '1'},       {"LDA", ">L1", '1', '1'},
        {"LDA", "#$12", '1', '1'},      {"LDA", "#$12", '0', '1'},      {"LDX", "#$12", '0', '1'},
        {"LDA", "{$12}+1,X", '1', '1'}, {"LDAL", "{$12}+1,X", '1', '1'}, {"LDA", "{$12}+1,X", '1', '1'},
        {"LDA", "{$12}+1,X", '1', '1', false, true},                    {"LDA", "L1", '1', '1'},
        {"LDA", "L1", '1', '1', true},  {"LDA", "L1", '1', '1'},        {"LDA", "(L1)", '1', '1', false, true},
        {"LDA", "(L1)", '1', '1'},      {"LDA", "nowhere", '1', '1'},   {"LDA", "nowhere", '1', '1'},
        {"LDA", "'a", '1', '1'},        {"LDA", "'a", '1', '1'},
        // the same texts under other mnemonics
        {"STA", "L1", '1', '1'},        {"PEA", "L1", '1', '1'},        {"LDX", "MX", '1', '1'},
        {"ADC", "{$12}+1,X", '1', '1'}, {"LDAL", "L1", '1', '1'},       {"STA", "nowhere", '1', '1'},
    };
    std::vector<source_line*> lines;
    for (const line_case& c : cases) {
        source_line& line = code(c.opcode, c.operand, c.m, c.x);
        line.address = 0x1000;
        line.direct_page = c.direct_page;
        line.no_direct_page = c.no_direct_page;
        lines.push_back(&line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        source_line& line = *lines[i];
        operand_reading& shared = forms.reading(forms.of(line, segment));
        source_line alone = line;  // a copy of the line, read by a table of its own
        alone.form = nullptr;
        operand_forms own_table;
        operand_reading& own = own_table.reading(own_table.of(alone, segment));
        const std::string where = std::string(line.opcode.view()) + " " + std::string(line.operand.view());
        EXPECT_EQ(shared.kind, own.kind) << where;
        EXPECT_EQ(shared.value.text, own.value.text) << where;
        EXPECT_EQ(shared.value.fixed_max, own.value.fixed_max) << where;
        EXPECT_EQ(shared.value.symbols, own.value.symbols) << where;
        EXPECT_EQ(shared.value.failed, own.value.failed) << where;
        EXPECT_EQ(shared.value.cut_failed, own.value.cut_failed) << where;
        EXPECT_EQ(shared.encoded, own.encoded) << where;
        EXPECT_EQ(shared.facts.long_mnemonic, own.facts.long_mnemonic) << where;
        EXPECT_EQ(shared.facts.width, own.facts.width) << where;
        expression_result a = evaluate_prepared(forms.first_value(shared, segment), forms.tokens, &line, 2, segment);
        expression_result b =
            evaluate_prepared(own_table.first_value(own, segment), own_table.tokens, &alone, 2, segment);
        EXPECT_EQ(a.value, b.value) << where;
        EXPECT_EQ(a.message, b.message) << where;
        EXPECT_EQ(a.relocatable, b.relocatable) << where;
        EXPECT_EQ(a.shift, b.shift) << where;
        if (shared.value.failed || shared.value.cut_failed) continue;  // the line cannot be decoded
        decode_instruction(line, forms, segment);
        decode_instruction(alone, own_table, segment);
        EXPECT_EQ(line.address_mode, alone.address_mode) << where;
        EXPECT_EQ(line.opcode_byte, alone.opcode_byte) << where;
        EXPECT_EQ(line.size, alone.size) << where;
        EXPECT_EQ(line.no_direct_page, alone.no_direct_page) << where;
    }
    // The third MX line is read as the first was: it shares its reading,
    // and so its tokens.
    auto tokens_of = [&](size_t i) { return forms.reading(*lines[i]->form).first_value.first; };
    EXPECT_EQ(lines[2]->form->reading, lines[0]->form->reading);
    EXPECT_EQ(tokens_of(2), tokens_of(0));
    EXPECT_NE(tokens_of(1), tokens_of(0));
    EXPECT_NE(tokens_of(4), tokens_of(3));
    EXPECT_EQ(tokens_of(5), tokens_of(3));
    const std::pair<size_t, size_t> same_tokens[] = {{22, 13}, {24, 0}, {25, 9}, {26, 13}, {27, 18}};
    for (auto [i, model] : same_tokens) {
        EXPECT_NE(lines[i]->form->reading, lines[model]->form->reading) << i;
        EXPECT_EQ(tokens_of(i), tokens_of(model)) << i;
    }
    EXPECT_NE(tokens_of(23), tokens_of(13));
}

// An operand that is only a prefix prepares to no token: the first reading
// of a table may be one (its pool holds no block yet).
TEST_F(OperandForm, AnOperandOfAPrefixAloneIsReadFirst) {
    for (const char* operand : {"#", ">", "#<"}) {
        operand_forms table;
        source_line& line = code("LDA", operand);
        operand_reading& reading = table.reading(table.of(line, segment));
        EXPECT_EQ(reading.first_value.count, 0u) << operand;
        expression_result prepared = evaluate_prepared(table.first_value(reading, segment), table.tokens, &line, 2, segment);
        EXPECT_EQ(prepared.message, evaluate_expression(line.operand.view(), &line, 2, segment).message) << operand;
        EXPECT_EQ(prepared.message, "Empty expression") << operand;
    }
}

// The readings of one text under other widths are found together: a text
// that names no MX takes the prepared values of the first reading, a text
// with an MX element is prepared for its own widths. Each line still
// decodes and evaluates as it would alone.
TEST_F(OperandForm, OtherWidthsShareThePreparedValuesOfATextWithoutMX) {
    add_label("L1", 0x1234, true);
    add_label("mxl", 0x10, true);
    struct width_case {
        const char* operand;
        char m;
        bool shares_with_previous;
        am mode;
    };
    const width_case cases[] = {
        {"#<L1", '1', false, am::immediate_8},    {"#<L1", '0', true, am::immediate_16},
        {"#<L1", '?', true, am::immediate_16},    {"#MX+1", '1', false, am::none},
        {"#MX+1", '0', false, am::none},          {"#mxl+1", '1', false, am::immediate_8},
        {"#mxl+1", '0', false, am::immediate_16},
    };
    const source_line* previous = nullptr;
    for (const width_case& c : cases) {
        source_line& line = code("LDA", c.operand, c.m, '1');
        line.address = 0x1000;
        operand_reading& reading = forms.reading(forms.of(line, segment));
        EXPECT_EQ(reading.line, &line) << c.operand << " " << c.m;  // a reading of its own widths
        if (previous) {
            const prepared_expression& before = forms.reading(*previous->form).first_value;
            EXPECT_EQ(reading.first_value.first == before.first, c.shares_with_previous) << c.operand << " " << c.m;
        }
        source_line alone = line;
        alone.form = nullptr;
        if (c.mode != am::none) {  // MX is a value the sizing cannot weigh
            decode_instruction(line, forms, segment);
            decode_instruction(alone, segment);
            EXPECT_EQ(line.address_mode, mode_number(c.mode)) << c.operand << " " << c.m;
            EXPECT_EQ(line.address_mode, alone.address_mode) << c.operand << " " << c.m;
            EXPECT_EQ(line.size, alone.size) << c.operand << " " << c.m;
        }
        operand_forms own_table;
        operand_reading& own = own_table.reading(own_table.of(alone, segment));
        expression_result shared =
            evaluate_prepared(forms.first_value(reading, segment), forms.tokens, &line, 2, segment);
        expression_result alone_result =
            evaluate_prepared(own_table.first_value(own, segment), own_table.tokens, &alone, 2, segment);
        EXPECT_EQ(shared.value, alone_result.value) << c.operand << " " << c.m;
        EXPECT_EQ(shared.message, alone_result.message) << c.operand << " " << c.m;
        previous = &line;
    }
}

// Within one walk of the encoding an alike line of the same size takes the
// value the line before it found; a variable's value changes within the
// walk, a label's only between walks, and a line of another size shapes
// its relocation record otherwise: each still gets what it would alone.
TEST_F(OperandForm, AlikeLinesInOneWalkGetTheValueTheirOwnEvaluationGives) {
    add_label("L1", 0x1234, true);
    variable* v = add_variable("]V", 1);
    source_line& first = code("LDA", "L1+1");
    source_line& second = code("LDA", "L1+1");
    source_line& wide = code("LDA", "L1+1");
    source_line& before = code("LDA", "]V");
    source_line& assign = add_line(line_type::variable, "=", "2");
    assign.label = "]V";
    assign.variable_ref = v;
    source_line& after = code("LDA", "]V");
    int32_t address = 0x1000;
    for (source_line* line : {&first, &second, &wide, &before, &assign, &after}) line->address = address++;
    compute_code_sizes(segment, forms);
    wide.size = 4;  // as if decoded to a long form
    ASSERT_EQ(second.form->reading, first.form->reading);
    for (int walk = 0; walk < 2; ++walk) {
        v->value = 1;
        segment.relocations.clear();
        segment.relocation_count = 0;
        build_code_lines(segment, forms);
        const int64_t target = 0x1235 + walk * 0x10;
        EXPECT_EQ(first.operand_value, target);
        EXPECT_EQ(second.operand_value, target);
        EXPECT_EQ(wide.operand_value, target);
        EXPECT_EQ(before.operand_value, 1);
        EXPECT_EQ(after.operand_value, 2);
        ASSERT_EQ(segment.relocations.size(), 3u);
        EXPECT_EQ(segment.relocations[1]->byte_count, 2);
        EXPECT_EQ(segment.relocations[2]->byte_count, 3);
        table_find(segment.tab_label, "L1")->line->address += 0x10;  // the next walk sees it moved
    }
}

// An operand that names no label, external or variable is evaluated once:
// the alike lines after it, whatever their size, and every later walk get
// its value, and each line still gets the bytes, marks and branch
// displacement it would alone.
TEST_F(OperandForm, FixedOperandsGiveInEveryWalkWhatTheLineAloneGives) {
    source_line* lines[] = {&code("LDA", "$1234+1"),  &code("LDA", "$1234+1"), &code("LDA", "$123456"),
                            &code("LDA", "$123456"),  &code("BRA", "$1010"), &code("BRA", "$1010"),
                            &code("LDA", "#%101"),    &code("LDA", "{$F0}")};
    int32_t address = 0x1000;
    for (source_line* line : lines) line->address = address += 2;
    compute_code_sizes(segment, forms);
    lines[1]->size = 2;  // as if compacted to the direct page
    ASSERT_EQ(lines[1]->form->reading, lines[0]->form->reading);
    ASSERT_EQ(lines[5]->form->reading, lines[4]->form->reading);
    for (int walk = 0; walk < 2; ++walk) {
        build_code_lines(segment, forms);
        for (source_line* line : lines) {
            source_line alone = *line;
            alone.form = nullptr;
            alone.no_direct_page = false;
            pass_report report;
            encode_instruction(alone, segment, report);
            const std::string where = std::string(line->opcode.view()) + " " + std::string(line->operand.view()) +
                                      " walk " + std::to_string(walk);
            EXPECT_EQ(line->operand_value, alone.operand_value) << where;
            EXPECT_EQ(line->operand_bytes, alone.operand_bytes) << where;
            EXPECT_EQ(line->full_value, alone.full_value) << where;
            EXPECT_EQ(line->no_direct_page, alone.no_direct_page) << where;
            EXPECT_EQ(line->relocated, alone.relocated) << where;
            EXPECT_EQ(line->relocation_text.text(), alone.relocation_text.text()) << where;
        }
        for (source_line* line : lines) line->address += 0x10;  // the next walk sees the lines moved
    }
    EXPECT_EQ(lines[0]->operand_bytes, (std::array<uint8_t, 4>{0x35, 0x12, 0, 0}));
    EXPECT_EQ(lines[1]->operand_bytes, (std::array<uint8_t, 4>{0x35, 0, 0, 0}));
    EXPECT_TRUE(lines[3]->no_direct_page);
    EXPECT_EQ(lines[5]->operand_value, (0x1010 - (lines[5]->address - 0x10 + 2)) & 0xFF);
}

// What the decoding and the encoding leave on a line, to compare runs.
struct line_result {
    int64_t size, value;
    int mode, opcode;
    std::array<uint8_t, 4> bytes;
    int32_t full;
    bool no_direct_page;
    bool operator==(const line_result&) const = default;
};

std::vector<line_result> results_of(std::span<source_line* const> lines) {
    std::vector<line_result> all;
    for (const source_line* line : lines)
        all.push_back({line->size, line->operand_value, line->address_mode, line->opcode_byte, line->operand_bytes,
                       line->full_value, line->no_direct_page});
    return all;
}

// After the first pass the stage decodes only the lines whose sizing reads
// a variable and those the walk before it changed: moved to the direct
// page or marked outside bank 0. Every line ends as the whole stage leaves
// it: run after, it changes nothing.
TEST_F(OperandForm, LaterPassDecodesWhatTheWalkChangedAndTheVariables) {
    add_label("ZP", 0x80);
    add_label("FAR", 0x123456);
    variable* v = add_variable("]V", 0x10);
    source_line& zp = code("LDA", "ZP");
    source_line& far = code("LDA", "FAR");
    source_line& brk = code("BRK");
    source_line& var = code("LDA", "]V");
    source_line& imm = code("LDA", "#1");
    source_line* lines[] = {&zp, &far, &brk, &var, &imm};
    int index = 0;
    for (source_line* line : lines) line->index = ++index;  // as the first addresses stage numbers them
    code_sizing sizing;
    std::vector<source_line*> outside;
    compute_code_sizes(segment, forms, sizing, {});
    EXPECT_EQ(sizing.unsettled, (std::vector<source_line*>{&var}));
    EXPECT_EQ(zp.size, 3);
    pass_report walk = build_and_compact_code_lines(segment, forms, outside);
    EXPECT_TRUE(walk.changed);
    EXPECT_EQ(walk.remarked, (std::vector<source_line*>{&zp, &far}));
    EXPECT_TRUE(zp.direct_page);
    EXPECT_TRUE(far.no_direct_page);

    v->value = 0x1234;
    compute_code_sizes(segment, forms, sizing, walk.remarked);
    EXPECT_EQ(zp.size, 2);
    EXPECT_EQ(zp.address_mode, mode_number(am::direct));
    EXPECT_EQ(var.size, 3);
    EXPECT_EQ(sizing.unsettled, (std::vector<source_line*>{&var}));
    const std::vector<line_result> listed = results_of(lines);
    compute_code_sizes(segment, forms);
    EXPECT_TRUE(results_of(lines) == listed);
}

// A later pass encodes again the lines its sizing decoded and every line
// whose value may have moved; a fixed value at an unchanged size keeps what
// it was given. Encoding every line after it changes nothing.
TEST_F(OperandForm, LaterWalkLeavesEveryLineAsAWholeWalkDoes) {
    add_label("ZP", 0x80);
    source_line* lines[] = {&code("LDA", "ZP"), &code("LDA", "$123456"), &code("LDA", "$0012"),
                            &code("BRA", "$1010"), &code("LDA", "ZP+1")};
    int index = 0;
    int32_t address = 0x1000;
    for (source_line* line : lines) {
        line->index = ++index;
        line->address = address += 3;
    }
    code_sizing sizing;
    std::vector<source_line*> outside;
    compute_code_sizes(segment, forms, sizing, {});
    const pass_report first = build_and_compact_code_lines(segment, forms, outside);
    ASSERT_TRUE(first.changed);
    for (source_line* line : lines) line->address -= 1;  // the lines moved up
    compute_code_sizes(segment, forms, sizing, first.remarked);
    build_and_compact_code_lines(segment, forms, outside, sizing.decoded);
    const std::vector<line_result> later = results_of(lines);
    EXPECT_EQ(lines[0]->size, 2);
    EXPECT_EQ(lines[2]->size, 2);
    build_code_lines(segment, forms);
    EXPECT_TRUE(results_of(lines) == later);
}

}  // namespace

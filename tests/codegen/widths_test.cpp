// Register widths through MX, REP, SEP and SEC/XCE; direct-page compaction
// and the final direct-page check.
#include "codegen/widths.h"

#include "codegen/encode.h"
#include "codegen/instruction.h"
#include "codegen/operand_form.h"
#include "codegen_fixture.h"
#include "store/message.h"

namespace {

using am = address_mode;

struct Widths : codegen_fixture {
    std::string flags(const source_line& line) { return std::string{line.m_flag, line.x_flag}; }
    std::string raised() {
        return ::raised([&] { process_widths(segment); }, "no error");
    }
};

TEST_F(Widths, EveryCombinationOfTheWalk) {
    struct step {
        line_type type;
        const char* opcode;
        const char* operand;
        const char* flags;  // m then x, after the line
    };
    const step steps[] = {
        {line_type::code, "LDA", "#$1234", "11"},  // both 8-bit at the start
        {line_type::directive, "MX", "%00", "00"},
        {line_type::directive, "mx", "%10", "10"},
        {line_type::directive, "MX", "1", "01"},
        {line_type::directive, "MX", "3", "11"},
        {line_type::code, "REP", "#$30", "00"},
        {line_type::code, "SEP", "#$20", "10"},
        {line_type::code, "rep", "#$10", "10"},
        {line_type::code, "SEP", "#$10", "11"},
        {line_type::code, "REP", "#$20", "01"},
        {line_type::code, "REP", "#$CF", "01"},  // other bits change nothing
        {line_type::code, "SEP", "#$FF", "11"},
        {line_type::code, "REP", "#$30", "00"},
        {line_type::code, "SEC", "", "00"},
        {line_type::code, "XCE", "", "11"},  // emulation mode from the XCE on
        {line_type::code, "REP", "#$30", "00"},
        {line_type::code, "SEC", "", "00"},
        {line_type::comment, "", "", "00"},
        {line_type::code, "XCE", "", "00"},  // not right after the SEC
        {line_type::code, "CLC", "", "00"},
        {line_type::code, "XCE", "", "00"},
        {line_type::directive, "LONGA", "ON", "00"},
    };
    std::vector<source_line*> lines;
    for (const step& s : steps) lines.push_back(&add_line(s.type, s.opcode, s.operand));
    process_widths(segment);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(flags(*lines[i]), steps[i].flags) << "line " << i + 1 << " " << steps[i].opcode;
}

TEST_F(Widths, InactiveLinesKeepTheirFlagsAndChangeNothing) {
    source_line& off = add_line(line_type::directive, "MX", "%00");
    off.active = 0;
    source_line& lda = add_line(line_type::code, "LDA", "#1");
    source_line& sec = add_line(line_type::code, "SEC");
    source_line& xce = add_line(line_type::code, "XCE");
    xce.active = 0;
    process_widths(segment);
    EXPECT_EQ(flags(off), "??");
    EXPECT_EQ(flags(lda), "11");
    EXPECT_EQ(flags(sec), "11");
    EXPECT_EQ(flags(xce), "??");
}

TEST_F(Widths, MacroDefinitionLinesChangeNothing) {
    // The body of a macro written in the source is not assembled where it is
    // written; its parameters have no value there.
    source_line& body = add_line(line_type::directive, "MX", "]1");
    body.in_macro_definition = 1;
    source_line& lda = add_line(line_type::code, "LDA", "#1");
    EXPECT_EQ(raised(), "no error");
    EXPECT_EQ(flags(lda), "11");
}

TEST_F(Widths, RefusedOperands) {
    struct refused {
        line_type type;
        const char* opcode;
        const char* operand;
        const char* message;  // prefix of the raised message
    };
    const refused cases[] = {
        {line_type::directive, "MX", "4", "Bad value '4' for MX directive '4' (line 1 from file 'prog.s') : "},
        {line_type::directive, "MX", "-1", "Bad value '-1' for MX directive '-1' (line 1 from file 'prog.s') : "},
        {line_type::code, "REP", "#$100", "Bad value '256' for REP '#$100' (line 1 from file 'prog.s') : "},
        {line_type::directive, "MX", "unknown", "Impossible to evaluate MX value 'unknown' (line 1 from file "
                                                "'prog.s') : "},
        {line_type::code, "SEP", "#unknown", "Impossible to evaluate SEP value '#unknown' (line 1 from file "
                                             "'prog.s') : "},
    };
    for (const refused& c : cases) {
        restart_chain();
        add_line(c.type, c.opcode, c.operand);
        std::string message = raised();
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        if (std::string(c.message).rfind("Bad", 0) == 0) {
            EXPECT_EQ(message, c.message);
        }
    }
}

struct DirectPage : codegen_fixture {
    int bad_jump = 0;
    operand_forms forms;  // kept from pass to pass, as the pass loop keeps them
    // One pass over the lines at consecutive addresses from $1000.
    void pass() {
        lay_out(forms);
        if (build_code_lines(segment, forms).branch_error) bad_jump = 1;
    }
    // The sizes and addresses of a pass, before the encoding.
    void lay_out(operand_forms& pass_forms) {
        compute_code_sizes(segment, pass_forms);
        int64_t address = 0x1000;
        for (source_line* l = master->first_line; l; l = l->next) {
            l->address = address;
            l->object_address = address;
            l->org_active = 1;
            if (l->size > 0) address += l->size;
        }
    }
};

TEST_F(DirectPage, CompactionMarksSmallAbsoluteOperandsOnce) {
    add_label("small", 0x0080);
    add_label("big", 0x1234);
    add_label("far_small", 0x020080);
    source_line& lda = code("LDA", "small");
    source_line& indexed_y = code("LDA", "small,Y");
    source_line& jmp = code("JMP", "small");
    source_line& big = code("LDA", "big");
    source_line& far = code("LDA", "far_small");
    source_line& forced = code("LDA", "!small");

    pass();
    EXPECT_EQ(lda.size, 3);
    EXPECT_EQ(compact_direct_page(segment), 1);
    pass();
    EXPECT_EQ(compact_direct_page(segment), 0);

    EXPECT_EQ(lda.opcode_byte, 0xA5);
    EXPECT_EQ(lda.size, 2);
    EXPECT_EQ(indexed_y.direct_page, 1);
    EXPECT_EQ(indexed_y.opcode_byte, 0xB9);  // no dp,Y form: stays absolute
    EXPECT_EQ(indexed_y.size, 3);
    for (source_line* kept : {&jmp, &big, &far, &forced}) {
        EXPECT_EQ(kept->direct_page, 0) << kept->operand;
        EXPECT_EQ(kept->size, 3) << kept->operand;
    }
}

// 42 absolute loads and two NOPs put the target 128 bytes past the branch;
// once the loads are compacted it is 86 bytes away.
TEST_F(DirectPage, BranchOutOfRangeUntilCompactionShrinksTheCode) {
    add_label("small", 0x0080);
    source_line& bne = code("BNE", "target");
    for (int i = 0; i < 42; ++i) code("LDA", "small");
    code("NOP");
    code("NOP");
    source_line& target = add_line(line_type::empty, "");
    auto entry = std::make_unique<label>();
    entry->name = "target";
    entry->line = &target;
    table_add(segment.tab_label, std::move(entry));
    table_sort(segment.tab_label);

    pass();
    EXPECT_EQ(bad_jump, 1);
    EXPECT_EQ(bne.operand_bytes[0], 0);
    EXPECT_EQ(compact_direct_page(segment), 1);
    bad_jump = 0;
    pass();
    EXPECT_EQ(bad_jump, 0);
    EXPECT_EQ(bne.operand_bytes[0], 86);
    EXPECT_EQ(compact_direct_page(segment), 0);
}

TEST_F(DirectPage, RelocatableAndExternalOperandsStayAbsolute) {
    segment.is_relocatable = 1;
    add_label("small", 0x0080, true);
    add_external("ext");
    source_line& lda = code("LDA", "small");
    source_line& ext = code("LDA", "ext-$FFFF");
    pass();
    EXPECT_EQ(compact_direct_page(segment), 0);
    EXPECT_EQ(lda.relocated, 1);
    EXPECT_EQ(ext.external_relocation != nullptr, true);
}

TEST_F(DirectPage, CheckRejectsOperandsOutsidePageZero) {
    code("LDA", "($12),Y");
    source_line& wide = code("LDA", "($1234),Y");
    code("LDA", "($2345),Y");
    pass();
    EXPECT_EQ(wide.address_mode, mode_number(am::direct_indirect_indexed));
    EXPECT_EQ(check_direct_page(segment), 1);
    EXPECT_EQ(out.str(),
              "      => [Bad Address Mode] Operand address '($1234),Y' (=0x1234) is located outside of the Direct "
              "Page (line 2, file 'prog.s')\n");
}

// Encoding and compaction in one walk end as the two walks one after the
// other do: the same lines moved, the same lines past page 0 in the same
// order (a line in a DUM block among them, though it is not encoded), the
// same bytes.
TEST_F(DirectPage, CompactionAlongWithTheEncodingEndsAsAfterIt) {
    add_label("small", 0x0080);
    struct outcome {
        bool changed;
        std::vector<int> outside;  // positions in the chain
        std::vector<int> moved;
        std::vector<int> bytes;
        bool operator==(const outcome&) const = default;
    };
    auto run = [&](bool together) {
        restart_chain();
        operand_forms run_forms;
        code("LDA", "small");
        source_line& dum = code("LDA", "($1234),Y");
        dum.in_dum = 1;
        code("STA", "small").active = 0;
        code("LDA", "($2345),Y");
        code("LDA", "small,X");
        code("LDA", "$FF");
        lay_out(run_forms);
        dum.operand_value = 0x1234;  // not encoded in a DUM block, but tested by compaction
        outcome o;
        std::vector<source_line*> outside;
        if (together) {
            o.changed = build_and_compact_code_lines(segment, run_forms, outside).changed;
        } else {
            build_code_lines(segment, run_forms);
            o.changed = compact_direct_page(segment, outside) != 0;
        }
        int at = 0;
        for (source_line* l = master->first_line; l; l = l->next, ++at) {
            if (std::find(outside.begin(), outside.end(), l) != outside.end()) o.outside.push_back(at);
            if (l->direct_page) o.moved.push_back(at);
            o.bytes.push_back(l->opcode_byte);
        }
        return o;
    };
    const outcome apart = run(false);
    EXPECT_TRUE(apart.changed);
    EXPECT_EQ((std::vector<int>{1, 3}), apart.outside);
    EXPECT_EQ((std::vector<int>{0, 4}), apart.moved);
    EXPECT_TRUE(run(true) == apart);
}

TEST_F(DirectPage, CheckPassesPageZeroAndNonDirectForms) {
    code("LDA", "$FF");
    code("LDA", "$1234");
    source_line& never = code("STA", "$12");
    pass();
    never.operand_value = -1;
    never.active = 1;
    EXPECT_EQ(check_direct_page(segment), 0);
}

}  // namespace

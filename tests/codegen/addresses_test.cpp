/*
 * Checks two layout passes on hand-built chains: check_dum_lines, which marks the lines of DUM
 * blocks or prints what is wrong with them, and compute_line_addresses, which gives active lines
 * their index, address and object position. The walk picks its start from the project flags, the
 * segment's fixed_org or a REL line, and the tests read the outcome back from lines, segment and
 * project.
 */
#include <gtest/gtest.h>

#include "codegen/addresses.h"
#include "codegen/data.h"
#include "layout_fixture.h"

namespace {

TEST(dum_lines, mark_the_block_from_dum_to_dend) {
    layout_segment s;
    source_line& before = s.code(1);
    source_line& dum = s.directive("DUM", "$10");
    source_line& inside = s.code(2);
    source_line& off = s.code(2);
    off.active = 0;
    source_line& dend = s.directive("dend");
    source_line& after = s.code(1);
    ASSERT_EQ(0, check_dum_lines(s.segment));
    EXPECT_EQ(0, before.in_dum);
    EXPECT_EQ(1, dum.in_dum);
    // The DUM and DEND lines belong to the block themselves; an inactive line between them is
    // passed over and keeps 0.
    EXPECT_EQ(1, inside.in_dum);
    EXPECT_EQ(0, off.in_dum);
    EXPECT_EQ(1, dend.in_dum);
    EXPECT_EQ(0, after.in_dum);
    EXPECT_EQ("", s.out.str());
}

TEST(dum_lines, report_the_faulty_block) {
    // Each faulty chain yields 1 and one message naming the DUM line at fault: with a nested DUM
    // it is the outer one, and a DEND ahead of the DUM closes nothing.
    struct {
        std::vector<std::pair<const char*, const char*>> lines;
        const char* printed;
    } cases[] = {
        {{{"DUM", ""}, {"DEND", ""}}, "      => [Error] Empty DUM line : 'V  DUM  ' in file 'prog.s' (line 1).\n"},
        {{{"DUM", "$10"}, {"DUM", "$20"}, {"DEND", ""}},
         "      => [Error] DUM line with DUM found before DEND : 'V  DUM  $10' in file 'prog.s' (line 1).\n"},
        {{{"DEND", ""}, {"DUM", "$10"}}, "      => [Error] DUM line without DEND : 'V  DUM  $10' in file 'prog.s' (line 2).\n"},
    };
    for (const auto& c : cases) {
        layout_segment s;
        for (const auto& [opcode, operand] : c.lines) s.directive(opcode, operand).label = "V";
        EXPECT_EQ(1, check_dum_lines(s.segment));
        EXPECT_EQ(c.printed, s.out.str());
    }
}

TEST(line_addresses, a_single_source_starts_at_8000_and_numbers_its_active_lines) {
    layout_segment s;
    source_line& a = s.code(3);
    source_line& off = s.code(5);
    off.active = 0;
    // A number the walk would not give here, so that an untouched index shows. The walk skips this
    // line: b follows a at $8003, and the address keeps its initial -1.
    off.index = 77;
    source_line& b = s.code(2);
    source_line& c = s.code(0);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0x8000, a.address);
    EXPECT_EQ(0x8000, a.object_address);
    // The default start at $8000 counts as an ORG, unlike the starts at 0 or at fixed_org below.
    EXPECT_EQ(1, a.org_active);
    EXPECT_EQ(1, a.index);
    EXPECT_EQ(77, off.index);
    EXPECT_EQ(-1, off.address);
    EXPECT_EQ(0x8003, b.address);
    EXPECT_EQ(2, b.index);
    EXPECT_EQ(0x8005, c.address);
    EXPECT_EQ(0x8005, c.object_address);
    EXPECT_EQ(0, s.segment.is_relocatable);
    EXPECT_EQ(0, s.project.omf_output);
}

TEST(line_addresses, projects_start_at_zero_or_at_the_fixed_org) {
    layout_segment omf;
    omf.project.omf_output = 1;
    source_line& first = omf.code(1);
    compute_line_addresses(omf.segment, omf.project);
    EXPECT_EQ(0, first.address);
    EXPECT_EQ(0, first.org_active);
    EXPECT_EQ(1, omf.segment.is_relocatable);

    layout_segment named;
    named.project.binary_output = named.project.named_binary = 1;
    // Splits into bank 1 and address $2345; address and object position both begin there.
    named.segment.fixed_org = 0x12345;
    source_line& line = named.code(1);
    compute_line_addresses(named.segment, named.project);
    EXPECT_EQ(1, line.bank);
    EXPECT_EQ(0x2345, line.address);
    EXPECT_EQ(0x2345, line.object_address);
    EXPECT_EQ(0, line.org_active);
    EXPECT_EQ(0, named.segment.is_relocatable);
}

TEST(line_addresses, rel_at_the_top_makes_the_source_relocatable) {
    layout_segment s;
    s.code(3);  // an unlabelled instruction before REL is accepted
    s.add(line_type::comment, "", "", "");
    source_line& rel = s.directive("rel");
    source_line& code = s.code(2, "START");
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(1, s.segment.is_relocatable);
    EXPECT_EQ(1, s.project.omf_output);
    // 3, not $8003: the REL applies to the whole source, so the line above it was already counted
    // from 0.
    EXPECT_EQ(3, rel.address);
    EXPECT_EQ(3, code.address);
    EXPECT_EQ(0, code.org_active);
    // The next pass starts from 0 directly.
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(3, code.address);
}

TEST(line_addresses, rel_below_an_include_or_a_labelled_line_is_refused) {
    // What blocks REL is an include or a label above it, even a label on an otherwise empty line;
    // the unlabelled instruction in the test before this one does not.
    for (auto before : {0, 1, 2}) {
        layout_segment s;
        if (before == 0) s.directive("PUT", "other.s");
        if (before == 1) s.code(1, "START");
        if (before == 2) s.add(line_type::empty, "HERE", "", "");
        s.directive("REL");
        EXPECT_EQ("Error : The REL directive should be located at the top of the file (line 2, file 'prog.s')",
                  raised([&] { compute_line_addresses(s.segment, s.project); }));
    }
}

// A macro body written in the source is not assembled where it stands: its
// REL, ORG, DUM and DEND lines place nothing, and ]1 has no value there.
TEST(line_addresses, directives_of_a_macro_body_are_not_applied) {
    layout_segment s;
    std::vector<source_line*> body;
    for (const char* opcode : {"REL", "ORG", "DUM", "DEND"}) {
        body.push_back(&s.directive(opcode, std::string(opcode) == "DEND" ? "" : "]1"));
        body.back()->in_macro_definition = 1;
    }
    source_line& after = s.code(2);
    EXPECT_EQ(0, check_dum_lines(s.segment));
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0, s.project.omf_output);
    for (const source_line* line : body) EXPECT_EQ(0, line->in_dum) << line->opcode;
    EXPECT_EQ(0x8000, after.address);

    // Outside a macro body, a DUM without DEND would be reported.
    layout_segment open;
    open.directive("DUM", "]1").in_macro_definition = 1;
    EXPECT_EQ(0, check_dum_lines(open.segment));
    EXPECT_EQ("", open.out.str());
}

TEST(line_addresses, rel_is_not_looked_for_in_a_project) {
    layout_segment s;
    s.project.binary_output = 1;
    // A labelled line above REL stops a single source; with binary_output set, the REL is neither
    // refused nor applied.
    s.code(1, "START");
    s.directive("REL");
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0, s.project.omf_output);
}

TEST(line_addresses, code_may_end_exactly_at_the_end_of_the_bank) {
    layout_segment s;
    s.project.omf_output = 1;
    s.code(0xFFFF);
    source_line& last = s.code(1);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0xFFFF, last.address);
    // $FFFF + 1 ends at $10000, which still fits. The extra line joins the same chain and the walk
    // starts over, now ending at $10001.
    s.code(1);
    EXPECT_EQ("Error : Object code size > 64 KB (line 3, file 'prog.s')",
              raised([&] { compute_line_addresses(s.segment, s.project); }));
}

TEST(line_addresses, org_without_operand_returns_to_the_object_position) {
    layout_segment s;
    s.project.omf_output = 1;
    s.code(4);
    source_line& org = s.directive("ORG");
    source_line& after = s.code(1);
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(4, org.address);
    // With no earlier ORG the address and the object position agree, so the bare ORG changes
    // nothing and org_active stays 0.
    EXPECT_EQ(4, after.address);
    EXPECT_EQ(0, after.org_active);
}

TEST(line_addresses, ds_to_the_next_page_fills_up_to_the_boundary) {
    layout_segment s;
    s.code(0x1F0);
    source_line& partial = s.data("DS", "\\");
    source_line& full = s.data("ds", "\\,$EA");
    source_line& after = s.code(1);
    partial.size = full.size = 0xFFFF;  // the page-fill marker of the sizing stage
    compute_line_addresses(s.segment, s.project);
    EXPECT_EQ(0x81F0, partial.address);
    // $8200 - $81F0 = 16. The buffer gets one byte more than the size.
    EXPECT_EQ(16, partial.size);
    EXPECT_EQ(17u, partial.object.size());
    EXPECT_EQ(0x8200, full.address);
    // Already on a page boundary, the fill takes a whole page, not zero bytes.
    EXPECT_EQ(256, full.size);
    EXPECT_EQ(0x8300, after.address);
    EXPECT_EQ(0x8300, after.object_address);
}

}  // namespace

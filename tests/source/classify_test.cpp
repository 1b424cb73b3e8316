/*
 * Runs source text through line classification and checks what becomes of each line: its type, the
 * fields it keeps, the lines added around it and whether it stays active. The fixture does the
 * whole job in its constructor: it builds the vocabulary, adds the macros, loads the text as the
 * master file and classifies the chain. A test then reads the error count in result, the line
 * chain through lines() or summary(), and the messages in out. Tests that must step in between
 * loading and classifying use test_segment directly.
 */
#include <gtest/gtest.h>

#include "expr/expression.h"
#include "source/classify.h"
#include "source/source_file.h"
#include "store/store.h"
#include "support/segment_fixture.h"

namespace {

// A segment whose master file holds `text`, with the vocabulary built and
// the console captured.
struct classified : test_segment {
    // What classify_chain returned: 0 for a chain without errors, and one for each line reported
    // as unknown, so two bad lines give 2.
    int result = 0;

    explicit classified(const std::string& text, const std::vector<std::string>& macros = {}) {
        // Fixed texts keep the DAT results the same on every run. They must be set before
        // classify_chain, which copies them into the lines it makes.
        get_parameter().date_text = {"21-DEC-26", "12/21/26", "21-DEC-26   1:05:09 PM", "12/21/26   1:05:09 PM"};
        build_vocabulary(segment);
        // Macros have to be in the table, and sorted, before the chain is classified, since an
        // opcode is matched against them at that moment.
        for (const auto& name : macros) {
            auto m = std::make_unique<macro>();
            m->name = name;
            m->file_name = "Lib.Macs.s";
            m->mac_line = 7;
            table_add(segment.tab_macro, std::move(m));
        }
        table_sort(segment.tab_macro);
        load_master(text, "src/prog.s", "prog.s");
        result = classify_chain();
    }
    // "label|opcode|operand|type" of every line.
    std::vector<std::string> summary() const {
        // The type is printed as its number. In the expected strings 2 is a directive, 5 code, 7 a
        // macro call, 8 empty, 9 global and 10 external. Text ending in a line feed yields one
        // more empty line, hence the closing "|||8".
        std::vector<std::string> all;
        for (const source_line* l : lines())
            all.push_back(l->label + "|" + l->opcode + "|" + l->operand + "|" + std::to_string(int(l->type)));
        return all;
    }
};

// ENT is missing from the directives because its meaning depends on the rest of the line: "LAB
// ENT" is global, while a bare ENT is unknown unless a macro has that name.
TEST(build_vocabulary, four_sorted_tables) {
    omf_segment segment;
    build_vocabulary(segment);
    EXPECT_EQ(103, table_count(segment.tab_opcode));
    EXPECT_EQ(19, table_count(segment.tab_data));
    EXPECT_EQ(40, table_count(segment.tab_directive));
    EXPECT_EQ(2, table_count(segment.tab_direqu));
    EXPECT_TRUE(table_find(segment.tab_opcode, "xce"));
    EXPECT_TRUE(table_find(segment.tab_data, "Strl"));
    EXPECT_TRUE(table_find(segment.tab_directive, "--^"));
    EXPECT_TRUE(table_find(segment.tab_direqu, "="));
    EXPECT_FALSE(table_find(segment.tab_directive, "ENT"));
}

TEST(classify_lines, kinds) {
    // A suffix that rules out the direct page is cut from the opcode and kept as a flag: "LDAX"
    // becomes "LDA" and "sta:" becomes "sta", both with no_direct_page 1. "LDAL" stays whole with
    // the flag at 0, and neither LDAD nor LDXL is accepted. The label decides for "=": a leading
    // "]" makes a variable, other labels an equivalence. ERR is code with an operand and a
    // directive without one.
    struct {
        const char* line;
        line_type type;
        const char* opcode;
        int no_direct_page;
    } cases[] = {
        {"LABEL", line_type::empty, "", 0},
        {"LABEL ;c", line_type::empty, "", 0},
        {" lda #1", line_type::code, "lda", 0},
        {" LDAX $12", line_type::code, "LDA", 1},
        {" sta: $12", line_type::code, "sta", 1},
        {" LDAL $123456", line_type::code, "LDAL", 0},
        {" LDAD $12", line_type::unknown, "LDAD", 0},
        {" LDXL $12", line_type::unknown, "LDXL", 0},
        {" ERR 1", line_type::code, "ERR", 0},
        {" ERR", line_type::directive, "ERR", 0},
        {" hex 00", line_type::data, "hex", 0},
        {" org $1000", line_type::directive, "org", 0},
        {"]COUNT = 1", line_type::variable, "=", 0},
        {"COUNT = 1", line_type::equivalence, "=", 0},
        {"COUNT equ 1", line_type::equivalence, "equ", 0},
        {" ENT", line_type::unknown, "ENT", 0},
        {"LAB ENT", line_type::global, "ENT", 0},
        {"LAB ext", line_type::external, "ext", 0},
        {" DAT", line_type::directive, "DAT", 0},
        {" PMC MOVE", line_type::unknown, "PMC", 0},
        {" FOO", line_type::unknown, "FOO", 0},
        {"* comment", line_type::comment, "", 0},
    };
    for (const auto& c : cases) {
        classified s(std::string(c.line) + "\n");
        const source_line* line = s.master->first_line;
        EXPECT_EQ(c.type, line->type) << c.line;
        EXPECT_EQ(c.opcode, line->opcode) << c.line;
        EXPECT_EQ(c.no_direct_page, line->no_direct_page) << c.line;
        EXPECT_EQ(line_type::empty, line->next->type);
        EXPECT_EQ(c.type == line_type::unknown ? 1 : 0, s.result) << c.line;
    }
}

TEST(classify_lines, macros_come_first) {
    // A macro named LDA wins over the instruction. After PMC or >>> the macro's name ends at the
    // comma or the period, so "MOVE,X;Y" and "MOVE.1" both call MOVE.
    classified s(" LDA #1\n PMC MOVE,X;Y\n >>> MOVE.1\n PMC MOVE\n pmc\n move\n", {"LDA", "MOVE"});
    auto lines = s.lines();
    ASSERT_EQ(7u, lines.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line_type::macro, lines[i]->type) << lines[i]->text;
        ASSERT_TRUE(lines[i]->macro);
    }
    EXPECT_EQ("LDA", lines[0]->macro->name);
    EXPECT_EQ("MOVE", lines[1]->macro->name);
    EXPECT_EQ("MOVE", lines[2]->macro->name);
    EXPECT_EQ(line_type::unknown, lines[4]->type);  // PMC with no operand
    EXPECT_EQ(line_type::unknown, lines[5]->type);  // macro names keep their case
    EXPECT_EQ(2, s.result);
}

// ERR, DAT, ENT and EXT lines that their own rules take are never macro
// calls; the others go on to the look-up, macros first.
TEST(classify_lines, special_words_before_and_after_macros) {
    // The bare ERR, ENT and EXT fall through to the macros of those names. "ENT N" is emptied and
    // a new line labelled N follows it, whereas "EXT X" leaves no emptied line behind.
    classified s(" ERR 1\n ERR\n DAT\nLAB ENT\n ENT\n ENT N\nLAB EXT\n EXT\n EXT X\n",
                 {"ERR", "DAT", "ENT", "EXT"});
    EXPECT_EQ((std::vector<std::string>{"|ERR|1|5", "|ERR||7", "|DAT||2",
                                        "LAB|ENT||9", "|ENT||7", "|ENT|N|8", "N|ENT||9", "LAB|EXT||10", "|EXT||7",
                                        "X|EXT||10", "|||8"}),
              s.summary());
    EXPECT_EQ(0, s.result);
}

TEST(classify_lines, unknown_line_messages) {
    classified s(" NOP\n FOO 1 ;x\nBAR\n\tBAZ\n");
    EXPECT_EQ(2, s.result);
    EXPECT_EQ("      => [Error] Unknown line ' FOO 1 ;x' in source file 'prog.s' (line 2).\n"
              "      => [Error] Unknown line '\tBAZ' in source file 'prog.s' (line 4).\n",
              s.out.str());

    // An expansion names the macro's file and the calling line.
    classified e(" NOP\n");
    source_line* line = make_source_line(*e.master);
    line->text = " QQQ";
    line->opcode = "QQQ";
    line->line_number = 12;
    macro m;
    m.file_name = "Lib.Macs.s";
    m.mac_line = 30;
    captured_console console;
    EXPECT_EQ(1, classify_lines(line, &m, e.segment, nullptr));
    EXPECT_EQ("      => [Error] Unknown Macro line ' QQQ' from Macro file 'Lib.Macs.s' (line 30), inserted in source "
              "file 'prog.s' (line 12).\n",
              console.out.str());
}

TEST(classify_lines, entry_names) {
    // A name that labels a line moves onto an ENT line of its own just ahead of it: "A LDA #1"
    // becomes "A|ENT" and an unlabelled LDA. B labels nothing, so its line stays behind the ENT
    // that listed it. The second A adds nothing, and neither does "ENT D" after "D ENT", which
    // leaves four names in tab_global.
    classified s(" ENT A,B,A\nA LDA #1\nC NOP\n ENT C\nD ENT\n ENT D\n");
    EXPECT_EQ(0, s.result);
    ASSERT_EQ(4, table_count(s.segment.tab_global));
    EXPECT_EQ("A", table_get(s.segment.tab_global, 1)->name);
    EXPECT_EQ("B", table_get(s.segment.tab_global, 2)->name);
    EXPECT_EQ("C", table_get(s.segment.tab_global, 3)->name);
    EXPECT_EQ("D", table_get(s.segment.tab_global, 4)->name);
    EXPECT_EQ((std::vector<std::string>{
                  "|ENT|A,B,A|8", "B|ENT||9", "A|ENT||9", "|LDA|#1|5", "C|ENT||9", "|NOP||5", "|ENT|C|8", "D|ENT||9",
                  "|ENT|D|8", "|||8"}),
              s.summary());
}

TEST(classify_lines, external_names) {
    // The repeated Y is dropped, so four names give three lines. A list of nothing but commas
    // names nobody, and its line is emptied.
    classified s(" EXT X,Y,Z,Y\n EXT Q\n EXT ,,\nR EXT\n");
    EXPECT_EQ(0, s.result);
    EXPECT_EQ((std::vector<std::string>{"X|EXT||10", "Y|EXT||10", "Z|EXT||10", "Q|EXT||10", "|EXT|,,|8", "R|EXT||10",
                                        "|||8"}),
              s.summary());
    auto lines = s.lines();
    EXPECT_EQ(1, lines[1]->line_number);  // the copies keep the line's place
    EXPECT_EQ(" EXT X,Y,Z,Y", lines[2]->text);
}

TEST(split_name_list, pieces) {
    // Empty pieces and exact repeats are dropped, while blanks and letter case count: " B" and "b"
    // are two names.
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), split_name_list("A,B,A"));
    EXPECT_EQ((std::vector<std::string>{"A", " B", "b"}), split_name_list(",A,, B,b,"));
    EXPECT_EQ(std::vector<std::string>{}, split_name_list(",,"));
}

TEST(classify_lines, date_lines) {
    // The DAT line stays, and an ASC line holding the date follows it. 1 and 4 take the first and
    // fourth date text in double quotes; 5 and 8 take the same two in single quotes. 9 and 0 are
    // out of range and add no line.
    classified s(" DAT 1\n DAT 5\n DAT 4\n DAT 8\n DAT 9\n DAT 0\n");
    EXPECT_EQ((std::vector<std::string>{"|DAT|1|2", "|ASC|\"21-DEC-26\"|6", "|DAT|5|2", "|ASC|'21-DEC-26'|6",
                                        "|DAT|4|2", "|ASC|\"12/21/26   1:05:09 PM\"|6", "|DAT|8|2",
                                        "|ASC|'12/21/26   1:05:09 PM'|6", "|DAT|9|2", "|DAT|0|2", "|||8"}),
              s.summary());
    EXPECT_EQ(1, s.lines()[1]->line_number);
    EXPECT_EQ(0, s.lines()[1]->size);
}

// A DO's own ELSE and FIN are found past those of the blocks inside it:
// what its value switches off ends there.
TEST(classify_lines, nesting_levels) {
    // With DO 0 the five lines of the inner block go off and the outer ELSE, the sixth after DO,
    // is active again. With DO 1 just the NOP after that ELSE goes off. The inner IF is not
    // decided here, so under DO 1 both its branches stay active.
    const std::string blocks = " IF 1\n NOP\n ELSE\n NOP\n FIN\n ELSE\n NOP\n FIN\n NOP\n";
    auto active = [](const classified& s) {
        std::vector<int> flags;
        for (const source_line* l : s.lines()) flags.push_back(l->active);
        return flags;
    };
    classified off(" DO 0\n" + blocks);
    EXPECT_EQ(0, off.result);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}), active(off));
    classified on(" DO 1\n" + blocks);
    EXPECT_EQ(0, on.result);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1}), active(on));
}

TEST(classify_lines, nesting_errors) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {" NOP\n ELSE\n", "      => [Error] ELSE directive found in source file 'prog.s' at line 2 doesn't match with a "
                          "previous (missing) DO or IF.\n"},
        {" DO 1\n FIN\n FIN\n", "      => [Error] FIN directive found in source file 'prog.s' at line 3 doesn't match "
                                "with a previous (missing) DO or IF.\n"},
        {" IF 1\n DO 1\n FIN\n", "      => [Error] Missing FIN directive in source file 'prog.s' (due to previous "
                                 "usage of a DO or IF directive).\n"},
    };
    for (const auto& c : cases) {
        classified s(c.text);
        EXPECT_EQ(1, s.result) << c.text;
        EXPECT_EQ(c.message, s.out.str());
    }
}

TEST(classify_lines, missing_fin_names_the_file_of_the_last_line) {
    test_segment s;
    build_vocabulary(s.segment);
    // The included line has to be spliced in before classification, which the classified fixture
    // would already have run. The DO is in prog.s, but the chain ends in inc.s, and that is the
    // name reported.
    source_file& master = s.load_master(" DO 1\n PUT inc", "prog.s", "prog.s");
    auto include = load_source_text(" NOP", "inc.s", "inc.s", 2);
    source_line* put = master.first_line->next;
    insert_lines_after(*put, *include->first_line, *include->last_line);
    add_source_file(s.segment, std::move(include));
    EXPECT_EQ(1, s.classify_chain());
    EXPECT_NE(std::string::npos, s.out.str().find("source file 'inc.s'")) << s.out.str();
}

// The block switched off follows the early evaluator's answer; nested DO
// lines are left alone.
TEST(classify_lines, early_do_evaluation) {
    for (const char* condition : {"0", "1", "LABEL"}) {
        classified s(std::string(" DO ") + condition + "\n NOP\n DO 0\n NOP\n FIN\n ELSE\n BRK\n FIN\n RTS\n");
        ASSERT_EQ(0, s.result);
        auto lines = s.lines();
        // The expected flags follow from this answer: 0 switches off the lines up to the outer
        // ELSE, 1 switches off the BRK, and any other outcome leaves the ten lines active for a
        // later decision.
        int outcome = evaluate_early(const_cast<source_line*>(lines[0]), s.segment).outcome;
        std::vector<int> active;
        for (const source_line* l : lines) active.push_back(l->active);
        std::vector<int> expected{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        if (outcome == 0) expected = {1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        if (outcome == 1) expected = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
        EXPECT_EQ(expected, active) << condition << " outcome " << outcome;
    }
}

TEST(check_unknown_lines, active_unknown_lines) {
    classified s("L1 FOO 1\n BAR\n BAZ\n");
    // BAZ is switched off, so two of the three unknown lines count. The second console keeps these
    // messages apart from those the constructor's run already wrote to s.out.
    s.master->first_line->next->next->active = 0;
    captured_console console;
    EXPECT_EQ(2, check_unknown_lines(s.segment));
    EXPECT_EQ("      => [Error] Unkown line : 'L1  FOO  1' in file 'prog.s' (line 1).\n"
              "      => [Error] Unkown line : '  BAR  ' in file 'prog.s' (line 2).\n",
              console.out.str());
}

}  // namespace

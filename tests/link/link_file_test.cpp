/*
 * Checks how link files are read: which texts count as one, what project their directives build,
 * which message each refusal gives, and how numbers, file names, paths and quotes are handled.
 * Each case loads its text through a fixture that resets the global store and captures the
 * console, then either asks whether the words are link directives or parses the text into a
 * project. A parse is judged by the project's fields, or by a null project together with the
 * captured message. The store and the console setting are shared by the whole program, so every
 * case has a fixture of its own.
 */
#include <gtest/gtest.h>

#include "link/link_file.h"
#include "source/source_file.h"
#include "store/store.h"
#include "support/segment_fixture.h"

namespace {

// A link file loaded from text on a fresh store whose output folder is
// "proj/", with the console captured.
struct loaded_link_file : captured_console {
    // Owned by the fixture. parse() dereferences it, so a test must not call that when the load
    // gave nothing.
    std::unique_ptr<source_file> file;

    // The reset comes first so that it can't undo the console and folder settings, and the load
    // comes last so that it already runs with them.
    explicit loaded_link_file(const std::string& text) {
        reset_store();
        set_console(&out);
        get_parameter().output_folder = "proj/";
        file = load_source_text(text, "proj/link.s", "link.s", 0);
    }
    // The body runs before `file` and the inherited `out` are destroyed, so the store is emptied
    // while both still exist.
    ~loaded_link_file() { reset_store(); }

    // Gives null for a refused text; the reason is then in `out`.
    std::unique_ptr<omf_project> parse() { return parse_link_file(*file); }
};

// A single foreign word, such as LDA or END, or a line with a label is enough to turn the whole
// text down. Lower case counts as well.
TEST(link_file, recognised_by_its_words_only) {
    struct test_case {
        const char* text;
        bool link;
    };
    // Recognition asks less than parsing: a text of comments alone is accepted here, while the
    // refusals below show such a text failing for want of a DSK.
    const test_case cases[] = {
        {" dsk PROG\n asm a.s\n", true},
        {"* only comments\n\n; and more\n", true},
        {" TYP $06\n AUX 1\n XPL\n ASM a\n DS 1\n KND 0\n ALI NONE\n LNA a\n SNA b\n ORG 1\n BSZ 1\n SEG S\n"
         " ROM R\n MAP R 1 2\n RMI i\n RMO o\n",
         true},
        {" DSK PROG\n LDA #1\n", false},
        {" ASM a.s\nlabel\n", false},
        {" END\n", false},
    };
    for (const auto& c : cases) {
        loaded_link_file f(c.text);
        // The pointer is tested first, so a text that did not load counts as no link file instead
        // of being dereferenced.
        bool link = f.file && is_link_file(*f.file);
        EXPECT_EQ(c.link, link) << c.text;
    }
}

// KND, ALI, DS, LNA and SNA belong to the nearest ASM above them, so the first segment takes
// nearly all the attributes and the later ones show the defaults.
TEST(link_file, omf_project_with_segment_attributes) {
    // LNA and SNA each come twice for main.s. The repeat is accepted because the names differ only
    // in case and quotes, and the first spelling, 'Loader' or "Main", is the one kept.
    loaded_link_file f(
        "* a project\n TYP $B5\n AUX $1234\n XPL\n DSK PROG\n ASM main.s\n KND $1001\n ALI page\n DS 200\n"
        " LNA 'Loader'\n LNA LOADER\n SNA \"Main\"\n SNA 'main'\n ASM \\src\\b.s\n ALI BANK\n ASM /abs/c.s\n"
        " ASM D:\\src\\d.s\n");
    auto project = f.parse();
    // Stops the test on a refusal, before the project is dereferenced, and shows the captured
    // message.
    ASSERT_TRUE(project) << f.out.str();
    EXPECT_EQ("", f.out.str());
    EXPECT_EQ(0xB5, project->file_type);
    EXPECT_EQ(0x1234, project->aux_type);
    EXPECT_EQ(1, project->express_load);
    EXPECT_EQ(1, project->omf_output);
    EXPECT_EQ(0, project->binary_output);
    EXPECT_EQ(0, project->named_binary);
    ASSERT_EQ(1, project->file_count);
    EXPECT_EQ("PROG", project->file_names[0]);
    ASSERT_EQ(4, project->segment_count);
    ASSERT_EQ(4u, project->segments.size());

    const omf_segment& a = *project->segments[0];
    EXPECT_EQ("proj/main.s", a.source_path);
    EXPECT_EQ(0x1001, a.kind);
    // ALI page gives 1 here and ALI BANK gives 2 below, again without regard to case.
    EXPECT_EQ(1, a.align);
    EXPECT_EQ(200, a.reserved_space);
    EXPECT_EQ("Loader", *a.load_name);
    EXPECT_EQ("Main", *a.segment_name);
    EXPECT_EQ(1, a.file_index);

    const omf_segment& b = *project->segments[1];
    // One leading backslash is dropped before the output folder is put in front; the backslash
    // inside the path stays.
    EXPECT_EQ("proj/src\\b.s", b.source_path);
    EXPECT_EQ(2, b.align);
    // b.s has no KND, so this is the default kind and not the $1001 of the segment before it.
    EXPECT_EQ(0x1000, b.kind);
    // Without LNA or SNA the names are empty strings, not null pointers.
    ASSERT_TRUE(b.load_name && b.segment_name);
    EXPECT_EQ("", *b.load_name);
    EXPECT_EQ("", *b.segment_name);
    // A leading slash or a drive letter marks a full path, which gets no folder in front.
    EXPECT_EQ("/abs/c.s", project->segments[2]->source_path);
    EXPECT_EQ("D:\\src\\d.s", project->segments[3]->source_path);
}

TEST(link_file, binary_projects) {
    {
        loaded_link_file f(" TYP $06\n XPL\n ASM a.s\n ASM b.s\n");
        auto project = f.parse();
        ASSERT_TRUE(project) << f.out.str();
        EXPECT_EQ(1, project->binary_output);
        EXPECT_EQ(0, project->omf_output);
        EXPECT_EQ(0, project->named_binary);
        // XPL is accepted in a binary project but has no effect there.
        EXPECT_EQ(0, project->express_load);
        // With neither DSK nor SEG there is no named file to belong to, hence 0; named files count
        // from 1.
        EXPECT_EQ(0, project->segments[0]->file_index);
    }
    {
        // A MAP makes the project binary even when TYP names another type.
        loaded_link_file f(
            " MAP ROM1 $C000 $DFFF\n MAP  ROM2  $E000   $FFFF\n TYP $B3\n DSK BOOT\n ORG $C000\n BSZ $100\n"
            " ROM rom1\n ROM ROM2\n ASM a.s\n SEG LOW.BIN\n ORG #%1111_0000\n ASM b.s\n ASM c.s\n RMI in.rom\n"
            " RMI old.rom\n RMO out.rom\n");
        auto project = f.parse();
        ASSERT_TRUE(project) << f.out.str();
        EXPECT_EQ(0xB3, project->file_type);
        EXPECT_EQ(1, project->binary_output);
        EXPECT_EQ(1, project->named_binary);
        ASSERT_EQ(2u, project->rom_sections.size());
        EXPECT_EQ("ROM2", project->rom_sections[1].name);
        EXPECT_EQ(0xE000u, project->rom_sections[1].start);
        EXPECT_EQ(0xFFFFu, project->rom_sections[1].end);
        ASSERT_EQ(2, project->file_count);
        EXPECT_EQ(0xC000, project->file_orgs[0]);
        // The end is inclusive: $C000 + $100 - 1 = $C0FF.
        EXPECT_EQ(0xC0FF, project->file_ends[0]);
        // The second ROM line replaces the first, so rom1 is forgotten.
        EXPECT_EQ("ROM2", *project->file_sections[0]);
        // The ORG after SEG belongs to the second file: #%1111_0000 is $F0.
        EXPECT_EQ(0xF0, project->file_orgs[1]);
        // Without a BSZ the end is -1, and without a ROM the section is null.
        EXPECT_EQ(-1, project->file_ends[1]);
        EXPECT_EQ(nullptr, project->file_sections[1]);
        EXPECT_EQ(1, project->segments[0]->file_index);
        // b.s and c.s both follow SEG, so they share file 2.
        EXPECT_EQ(2, project->segments[2]->file_index);
        // The last RMI wins.
        EXPECT_EQ("old.rom", *project->rom_input);
        EXPECT_EQ("out.rom", *project->rom_output);
    }
}

// Every refusal prints one message and gives no project.
TEST(link_file, refusals) {
    struct test_case {
        const char* text;
        const char* message;
    };
    const test_case cases[] = {
        {" DSK P\n ORG $1000000\n", "     => Error, Invalid ORG value : 1000000.\n"},
        {" DSK P\n ORG -1\n", "     => Error, Invalid ORG value : FFFFFFFF.\n"},
        {" ASM a\n KND $0003\n",
         "     => Error, Invalid Link file : Unknown Type value for Directive KND (0003) at line 2.\n"},
        {" DSK P\n ORG $FFFF00\n BSZ $101\n", "     => Error, Invalid BSZ value : 101.\n"},
        {" ASM a\n\n ALI WORD\n", "     => Error, Invalid Link file : Unknown value for Directive ALI (WORD) at line 3.\n"},
        {" ASM a.s\n LNA ONE\n LNA 'TWO'\n",
         "     => Error, Invalid Link file : Two LNA directives found for Segment 'proj/a.s'.\n"},
        {" ASM a.s\n SNA 'MAIN'\n SNA OTHER\n",
         "     => Error, Invalid Link file : Two SNA directives found for Segment 'proj/a.s'.\n"},
        {" DSK P\n BSZ $10\n",
         "     => Error, The directive BSZ is valid but a previous directive ORG is missing in the Link file.\n"},
        {" MAP ROM1 $C000\n", "     => Error, Missing parameters for MAP directive.\n"},
        {" MAP ROM1\n", "     => Error, Missing parameters for MAP directive.\n"},
        {" MAP\n", "     => Error, Missing parameters for MAP directive.\n"},
        {" MAP ROM1 $C000   \n", "     => Error, Missing parameters for MAP directive.\n"},
        {" dsk P\n sna X\n",
         "     => Error, The directive sna is valid but a previous directive ASM is missing in the Link file.\n"},
        {" DS 10\n", "     => Error, The directive DS is valid but a previous directive ASM is missing in the Link file.\n"},
        {"* top\n ORG $8000\n ASM a\n", "     => Error, Invalid Link file : Unknown directive found (ORG) at line 2.\n"},
        {" BSZ 1\n", "     => Error, Invalid Link file : Unknown directive found (BSZ) at line 1.\n"},
        {" ROM R\n", "     => Error, Invalid Link file : Unknown directive found (ROM) at line 1.\n"},
        {" DSK P\n LDA #1\n", "     => Error, Invalid Link file : Unknown directive found (LDA) at line 2.\n"},
        {" DSK MY_PROG\n ASM a\n",
         "     => Error, Bad Link file name 'MY_PROG' : Invalid Prodos file name (15 chars max, letters/numbers/. "
         "allowed).\n"},
        {" TYP 6\n DSK OK\n ORG 1\n DSK 1PROG\n ASM a\n",
         "     => Error, Bad Link file name '1PROG' : Invalid Prodos file name (15 chars max, letters/numbers/. "
         "allowed).\n"},
        {" TYP 6\n DSK A\n ORG $1000\n DSK B\n ASM a\n",
         "     => Error, Invalid Link file : Directive ORG is missing for File #2.\n"},
        {" TYP 6\n ASM early.s\n DSK A\n ORG $1000\n ASM a\n",
         "     => Error, Invalid Link file : Segment 'proj/early.s' is declared before the first DSK or SEG "
         "directive.\n"},
        {" DSK A\n SEG B\n ASM a\n",
         "     => Error, Invalid Link file : Too many DSK directives (only one for an OMF File).\n"},
        {" ASM a\n", "     => Error, Invalid Link file : Directive DSK is missing (Target OMF File name).\n"},
        {" DSK A\n ORG $1000\n ASM a\n",
         "     => Error, Invalid Link file : Directive ORG is not allowed (Target is a Relocatable OMF File).\n"},
        {" DSK ABCDEFGHIJKLMNOP\n ASM a\n",
         "     => Error, Bad Link file name 'ABCDEFGHIJKLMNOP' : Invalid Prodos file name (15 chars max, "
         "letters/numbers/. allowed).\n"},
        {" DSK PROG\n", "     => Error, Invalid Link file : No Segment defined (use ASM directive).\n"},
        {"* nothing\n", "     => Error, Invalid Link file : Directive DSK is missing (Target OMF File name).\n"},
        {" TYP $06\n", "     => Error, Invalid Link file : No Segment defined (use ASM directive).\n"},
        {" DSK PROG\n XYZ 1\n", "     => Error, Invalid Link file : Unknown directive found (XYZ) at line 2.\n"},
    };
    for (const auto& c : cases) {
        loaded_link_file f(c.text);
        ASSERT_TRUE(f.file) << c.text;
        EXPECT_EQ(nullptr, f.parse()) << c.text;
        // The whole console text is compared, so an extra message fails the case too.
        EXPECT_EQ(c.message, f.out.str()) << c.text;
    }
}

TEST(link_file, numbers) {
    struct test_case {
        const char* text;
        // Number of low bits kept from the result.
        int width;
        uint32_t value;
    };
    // A leading # is skipped, $ means hexadecimal, % binary with underscores ignored, and anything
    // else decimal. Reading stops at the first character that is no digit, so 12ab gives 12 and
    // $12G4 gives $12; with no digits at all the result is 0. Values too wide are cut, not
    // refused: $12345 in 16 bits is $2345, and -1 becomes $FFFF.
    const test_case cases[] = {
        {"$C000", 32, 0xC000},   {"#$ff", 8, 0xFF},         {"$", 32, 0},          {"%1111_0000", 32, 0xF0},
        {"%1010_0101", 8, 0xA5}, {"1234", 16, 1234},        {"-1", 16, 0xFFFF},    {"-1", 32, 0xFFFFFFFF},
        {"$12345", 16, 0x2345},  {"$1FF", 8, 0xFF},          {"abc", 32, 0},        {"", 8, 0},
        {"12ab", 32, 12},        {"$12G4", 32, 0x12},        {"#%11", 32, 3},       {"$1234ABCD", 32, 0x1234ABCD},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, read_link_number(c.text, c.width)) << c.text << " " << c.width;
}

// The pair ending in O and P marks the length limit, 15 letters against 16. A name must also begin
// with a letter, so 1PROG and .A fail.
TEST(link_file, prodos_names) {
    for (const char* name : {"A", "PROG", "prog.sys16", "A1.2", "ABCDEFGHIJKLMNO"})
        EXPECT_TRUE(is_prodos_name(name)) << name;
    for (const char* name : {"", "1PROG", ".A", "MY_PROG", "A B", "ABCDEFGHIJKLMNOP", "PROG/X"})
        EXPECT_FALSE(is_prodos_name(name)) << name;
}

TEST(link_file, source_paths_and_quotes) {
    EXPECT_EQ("f/a.s", make_source_path("a.s", "f/"));
    EXPECT_EQ("f/src\\a.s", make_source_path("\\src\\a.s", "f/"));
    EXPECT_EQ("C:a.s", make_source_path("C:a.s", "f/"));
    EXPECT_EQ("/x/a.s", make_source_path("/x/a.s", "f/"));
    // 2 + 2000 characters are cut to 1023.
    EXPECT_EQ(1023u, make_source_path(std::string(2000, 'a'), "f/").size());

    struct test_case {
        const char* text;
        const char* stripped;
    };
    // Quotes go only as a matching pair around the text: 'X" keeps both marks, and a lone quote is
    // not taken as its own partner.
    const test_case cases[] = {{"'MAIN'", "MAIN"}, {"\"A B\"", "A B"}, {"'X\"", "'X\""},
                               {"'", "'"},         {"''", ""},         {"MAIN", "MAIN"}};
    for (const auto& c : cases) {
        std::string text = c.text;
        strip_quotes(text);
        EXPECT_EQ(c.stripped, text) << c.text;
    }
}

}  // namespace

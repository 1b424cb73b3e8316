/*
 * Macro files are looked up here as real files on disk, in a temporary folder that holds one
 * folder for sources and one for macros. The tests write small files, add USE lines to the segment
 * and let load_used_macro_files fill the segment's macro and equivalence tables. They then check
 * those tables, the printed list of files or the error raised. Tables are sorted before an entry
 * is looked up by name.
 */
#include <filesystem>

#include "expand/macros.h"
#include "expand_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class macro_files_test : public expand_fixture {
protected:
    // The order of these members matters: root refers into folder, and both path strings are built
    // from root, so folder has to be constructed first.
    temp_folder folder{"macro_files"};
    const fs::path& root = folder.root();
    std::string source_folder = (root / "src").string() + "/";
    // The macro folder as the command line gives it: with a backslash.
    std::string macro_folder = (root / "mac").string() + "\\";

    // The source folder travels through get_parameter(), because load_used_macro_files receives
    // only the macro folder and the segment.
    void SetUp() override {
        expand_fixture::SetUp();
        fs::create_directories(root / "src" / "sub");
        fs::create_directories(root / "mac");
        get_parameter().source_folder = source_folder;
    }
    source_line* add_use(const std::string& operand) { return add_lines({{"", "USE", operand}}); }
};

// PLAIN is the one file whose readable content rules it out, with or without its suffix. A name
// containing .Macs is enough by itself, and an empty or missing file counts as a macro file as
// well.
TEST_F(macro_files_test, the_test_tells_macro_files_from_sources) {
    write_file(root / "src" / "PLAIN.s", " LDA #1\n");
    write_file(root / "src" / "HASMAC.s", "* lib\nM1 MAC\n NOP\n <<<\n");
    write_file(root / "mac" / "INMAC.s", "M2 mac\n <<<\n");
    write_file(root / "src" / "EMPTY.s", "");
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"MYLIB.Macs", true}, {"X.MACS.S", true}, {"PLAIN", false}, {"PLAIN.s", false},
        {"HASMAC", true},     {"INMAC", true},    {"sub/INMAC", true}, {"EMPTY", true}, {"MISSING", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, is_macro_file(c.name, source_folder, macro_folder)) << c.name;
}

TEST_F(macro_files_test, use_reads_macros_and_equivalences_from_the_macro_folder_first) {
    // The lower-case file name must still match the USE operand. The carriage returns must not end
    // up in the fields, and OPEN, which is never closed, must not reach the table.
    write_file(root / "mac" / "mylib.macs.s",
          "* Library\r\nMOVE MAC\r\n LDA ]1 ; from\r\n STA ]2\r\nDONE <<<\r\nCONST EQU $10\r\nOTHER = 5\r\n"
          "CONST EQU $99\r\nOPEN MAC\r\n NOP\r\n");
    write_file(root / "src" / "MYLIB.Macs.s", "SRCMAC MAC\n <<<\n");
    add_use("MYLIB.Macs");
    load_used_macro_files(macro_folder, segment);
    EXPECT_EQ("        - MYLIB.Macs.s\n", out.str());
    ASSERT_EQ(1, table_count(segment.tab_macro));
    const macro* move = table_get(segment.tab_macro, 1);
    EXPECT_EQ("MOVE", move->name);
    EXPECT_EQ("MYLIB.Macs.s", move->file_name);
    EXPECT_EQ(2, move->mac_line);
    // LDA and STA make two lines; the third is the closing line, kept because it carries the label
    // DONE.
    ASSERT_EQ(3u, move->lines.size());
    EXPECT_EQ("]1", move->lines[0].operand);
    EXPECT_EQ("; from", move->lines[0].comment);
    EXPECT_EQ("DONE", move->lines[2].label);
    ASSERT_EQ(2, table_count(segment.tab_equivalence));
    table_sort(segment.tab_equivalence);
    // CONST is defined twice in the file, and the first value, $10, is the one kept.
    EXPECT_EQ("$10", table_find(segment.tab_equivalence, "CONST")->value);
    EXPECT_EQ(nullptr, table_find(segment.tab_equivalence, "CONST")->line);
    EXPECT_EQ("5", table_find(segment.tab_equivalence, "OTHER")->value);
}

TEST_F(macro_files_test, the_source_folder_is_the_fallback_and_sub_folders_are_followed) {
    write_file(root / "src" / "LIB.s", "LIBMAC MAC\n NOP\n <<<\n");
    write_file(root / "src" / "sub" / "DEEP.s", "DEEPMAC MAC\n NOP\n <<<\n");
    add_use("LIB");
    add_use("sub/DEEP");
    // A USE line with an empty operand is passed over without output or error.
    add_use("");
    load_used_macro_files(macro_folder, segment);
    EXPECT_EQ("        - LIB.s\n        - DEEP.s\n", out.str());
    table_sort(segment.tab_macro);
    EXPECT_NE(nullptr, table_find(segment.tab_macro, "LIBMAC"));
    EXPECT_NE(nullptr, table_find(segment.tab_macro, "DEEPMAC"));
}

// With no macro folder the bare name is tried first, in the working folder.
TEST_F(macro_files_test, without_a_macro_folder_the_working_folder_comes_first) {
    write_file(root / "CWD.s", "CWDMAC MAC\n NOP\n <<<\n");
    write_file(root / "BOTH.s", "HEREMAC MAC\n NOP\n <<<\n");
    write_file(root / "src" / "BOTH.s", "SRCMAC MAC\n NOP\n <<<\n");
    // The working folder belongs to the whole process, so it is put back before the remaining
    // checks. raised_message turns an error into text, which lets the restoring line run even when
    // loading fails.
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    EXPECT_TRUE(is_macro_file("CWD", source_folder, ""));
    add_use("CWD");
    add_use("BOTH");
    const std::string message = raised_message([&] { load_used_macro_files("", segment); });
    fs::current_path(previous);
    EXPECT_EQ("(nothing raised)", message);
    table_sort(segment.tab_macro);
    EXPECT_NE(nullptr, table_find(segment.tab_macro, "CWDMAC"));
    EXPECT_NE(nullptr, table_find(segment.tab_macro, "HEREMAC"));
    EXPECT_EQ(nullptr, table_find(segment.tab_macro, "SRCMAC"));
}

TEST_F(macro_files_test, a_missing_macro_file_names_the_use_line) {
    add_lines({{"", "NOP", ""}});
    add_use("MYLIB");
    EXPECT_EQ("Macro file 'MYLIB.s' not found (Source file 'prog.s', line 2 : use MYLIB)",
              raised_message([&] { load_used_macro_files(macro_folder, segment); }));
}

}  // namespace

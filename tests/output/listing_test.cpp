/*
 * Checks the assembler listing: which source lines appear, how their columns are laid out, and how
 * failures are reported. The fixture builds a segment by hand, with add_file adding source files
 * and add_line chaining lines under the first of them, and write() then produces the listing and
 * returns its text. Column positions depend on `n`, the width of the file name column, which is
 * the longest name but at least 4, so the expected offsets are written as `n` plus a constant or
 * as fixed numbers for a known name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "output/listing.h"
#include "output_fixture.h"
#include "source/source_file.h"
#include "support/segment_fixture.h"

namespace output_test {
namespace {

// getline drops the line ends, and a final one yields no extra row. Whether the text ends in a
// line end therefore has to be checked on the text itself.
std::vector<std::string> split_rows(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

class listing : public scratch_folder {
protected:
    source_file& add_file(const std::string& name, int number) {
        auto file = std::make_unique<source_file>();
        file->name = name;
        file->number = number;
        // Taken before the move, the reference stays valid because only the pointer changes hands,
        // not the file it points to.
        source_file& raw = *file;
        add_source_file(segment, std::move(file));
        return raw;
    }
    // A line at the end of the segment's chain, with the listing's fields set.
    source_line& add_line(source_file& file, line_type type, const std::string& label, const std::string& opcode,
                          const std::string& operand, const std::string& comment) {
        source_line* line = &new_line(file, type, label, opcode, operand);
        line->comment = comment;
        // The numbers run through the whole chain and also count lines the listing leaves out.
        // Tests can therefore tell from the first column which lines were dropped.
        line->index = ++count;
        line->line_number = count;
        // These defaults give "10" in the MX column and 00/1000 as the address. Tests change the
        // fields through the returned reference, before calling write().
        line->m_flag = '1';
        line->x_flag = '0';
        line->address = 0x1000;
        line->size = 0;
        // The chain hangs from the first source file even when `file` is another one, so add_file
        // must have been called before; front() on an empty list is undefined.
        source_file& master = *segment.source_files.front();
        if (last) last->next = line;
        else master.first_line = line;
        last = line;
        return *line;
    }
    // Expects success and compares the whole of `out`, so it can run once per test unless `out` is
    // emptied in between.
    std::string write() {
        std::string name = output_folder() + "prog_Output.txt";
        EXPECT_EQ(0, write_listing(name, segment));
        EXPECT_EQ("     => Creating Output file '" + name + "'\n", out.str());
        return read_file(name);
    }
    omf_segment segment;
    // Null means the chain is empty and the next line becomes the master's first_line. It has to
    // be reset together with `segment`, or the next line would be attached to the old chain.
    source_line* last = nullptr;
    int count = 0;
};

// Rule and title for a file name column of 4, the smallest. A longer name widens both in that one
// column.
const std::string rule4 =
    "------+----------------+-------------+----+---------+------+-----------------------+"
    "-------------------------------------------------------------------";
const std::string title4 =
    " Line | # File    Line | Line Type   | MX |  Reloc  | Size | Address   Object Code |  Source Code"
    "                                                      ";

// Smallest widths: names of 3 characters still get 4 columns, labels 10,
// opcodes 4 and operands 15.
TEST_F(listing, rows_at_the_smallest_widths) {
    source_file& file = add_file("a.s", 1);
    source_line& comment = add_line(file, line_type::comment, "", "", "", "");
    comment.text = "* start of the program";
    source_line& lda = add_line(file, line_type::code, "start", "lda", "#$1234", "; load");
    // The size counts the opcode, so 3 shows A9 and the first two operand bytes, 34 12, and leaves
    // out the two zeros behind them.
    lda.size = 3;
    lda.opcode_byte = 0xA9;
    lda.operand_bytes = {0x34, 0x12, 0, 0};
    source_line& jml = add_line(file, line_type::code, "", "jml", "far", "");
    jml.size = 4;
    jml.address = 0x1003;
    // Bank and address are separate fields which the listing joins as 02/1003. The other lines
    // show bank 00.
    jml.bank = 2;
    jml.opcode_byte = 0x5C;
    jml.operand_bytes = {0x00, 0x10, 0x03, 0};
    jml.relocation_text = relocation_column::of(true, 3, 0);
    source_line& ds = add_line(file, line_type::data, "buf", "ds", "10", "");
    ds.size = 10;
    // The array holds one byte more than `size`, and that last 0 must not be listed. Ten bytes at
    // four to a row give rows of 4, 4 and 2, where the second and third rows leave the columns
    // before the bytes blank.
    ds.object = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    add_line(file, line_type::empty, "here", "junk", "x", "");  // an Empty line shows no opcode or operand
    add_line(file, line_type::equivalence, "size", "equ", "4", "");

    std::vector<std::string> expected = {
        rule4,
        title4,
        rule4,
        "    1 |  1  a.s      1 | Comment     | 10 |         |    0 | 00/1000               | * start of the program",
        "    2 |  1  a.s      2 | Code        | 10 |         |    3 | 00/1000 : A9 34 12    | start       lda   #$1234"
        "         ; load",
        "    3 |  1  a.s      3 | Code        | 10 |E 3      |    4 | 02/1003 : 5C 00 10 03 |             jml   far"
        "            ",
        "    4 |  1  a.s      4 | Data        | 10 |         |   10 | 00/1000 : 00 01 02 03 | buf         ds    10"
        "             ",
        "      |                |             |    |         |      |           04 05 06 07 |",
        "      |                |             |    |         |      |           08 09       |",
        "    5 |  1  a.s      5 | Empty       | 10 |         |    0 | 00/1000               | here                "
        "             ",
        "    6 |  1  a.s      6 | Equivalence | 10 |         |    0 | 00/1000               | size        equ   4"
        "              ",
        rule4,
    };
    std::string text = write();
    EXPECT_EQ(expected, split_rows(text));
    EXPECT_EQ('\n', text.back());
}

// Widest columns: the longest file name and label; the longest opcode that has
// an operand; the longest operand that has a comment, but never above 21.
TEST_F(listing, widths_follow_the_longest_fields) {
    source_file& master = add_file("main.s", 1);
    // No line belongs to this file, yet its 16-character name still sets the column width, and
    // "main.s" is right-aligned in it.
    add_file("a_long_include.s", 2);
    add_line(master, line_type::code, "a_rather_long_label", "lda", "#1", "");
    add_line(master, line_type::directive, "", "longopcode", "", "");  // no operand: no width
    add_line(master, line_type::code, "", "mvn", "$01,$02", "");
    // This operand is 30 characters long and has a comment, so it would widen the column to 30
    // were it not for the limit of 21.
    add_line(master, line_type::data, "", "asc", "'an operand of thirty chars!!'", "; c");
    add_line(master, line_type::data, "", "dfb", "a_long_operand_without_comment", "");
    std::vector<std::string> rows = split_rows(write());
    const size_t n = 16;  // "a_long_include.s"
    EXPECT_EQ("------+----" + std::string(n + 2, '-') + "------+", rows[0].substr(0, n + 20));
    EXPECT_EQ(" Line | # File" + std::string(n - 2, ' ') + "  Line |", rows[1].substr(0, n + 20));
    EXPECT_EQ("    1 |  1           main.s      1 |", rows[3].substr(0, n + 20));
    // label in 19 columns, opcode in 4 ("longopcode" has no operand), operand capped at 21
    const size_t source = n + 80;
    EXPECT_EQ(" a_rather_long_label  lda   #1                   ", rows[3].substr(source));
    EXPECT_EQ("                      longopcode                       ", rows[4].substr(source));
    // The operand runs over its 21 columns and is not cut, so the comment follows it with no space
    // between.
    EXPECT_EQ("                      asc   'an operand of thirty chars!!'; c", rows[6].substr(source));
    EXPECT_EQ("                      dfb   a_long_operand_without_comment", rows[7].substr(source));
}

// Every row's bars stand under the "+" signs of the rule line.
TEST_F(listing, bars_line_up_with_the_rule) {
    for (const std::string name : {"x", "a_very_very_long_file_name.s"}) {
        // The fixture is built once per test, not once per name, so everything add_line and
        // write() depend on is reset here, including `out`, which write() compares whole.
        segment = omf_segment();
        last = nullptr;
        count = 0;
        out.str("");
        source_file& file = add_file(name, 1);
        add_line(file, line_type::comment, "", "", "", "").text = "*";
        source_line& data = add_line(file, line_type::data, "", "hex", "", "");
        // Six bytes need a second row, so the loop below also checks the bars of a continuation
        // row.
        data.size = 6;
        data.object = {1, 2, 3, 4, 5, 6, 0};
        add_line(file, line_type::code, "", "nop", "", "").size = 1;
        std::vector<std::string> rows = split_rows(write());
        // "x" tests the minimum width of 4, the other name a width of 28.
        size_t n = std::max<size_t>(name.size(), 4);
        for (const std::string& row : rows) {
            // Rule lines begin with '-', while title and data rows begin with a space, so the
            // first character tells which sign to expect.
            char bar = row[0] == '-' ? '+' : '|';
            // The first bar comes before the file name and stays at 6; the others move with `n`.
            // With n = 4 they stand at 23, 37, 42, 52, 59 and 83, as in rule4. at() throws on a
            // row that is too short instead of reading past it.
            for (size_t column : {size_t{6}, n + 19, n + 33, n + 38, n + 48, n + 55, n + 79})
                EXPECT_EQ(bar, row.at(column)) << name << " column " << column << " of: " << row;
        }
    }
}

// Left out: inactive lines, and macro calls and directives made by expansion;
// expanded code stays. DUM lines show "Dum"; deferred DS sizes show 0; lines
// that never got a size, address or widths show -1, 00/FFFF and "??".
TEST_F(listing, which_lines_show_and_how) {
    source_file& file = add_file("prog.s", 1);
    add_line(file, line_type::code, "", "nop", "", "").active = 0;
    add_line(file, line_type::macro, "", "mymac", "", "").from_source = 0;
    add_line(file, line_type::directive, "", "mx", "%00", "").from_source = 0;
    // The same kind of line as the second one, but from the source: it is shown, which proves that
    // from_source and not the type alone decides.
    add_line(file, line_type::macro, "", "mymac", "1", "");
    source_line& expanded = add_line(file, line_type::code, "", "inx", "", "");
    expanded.from_source = 0;
    expanded.size = 1;
    expanded.opcode_byte = 0xE8;
    source_line& dum = add_line(file, line_type::data, "field", "ds", "2", "");
    dum.in_dum = 1;
    dum.size = 2;
    dum.object = {0, 0, 0};
    source_line& deferred = add_line(file, line_type::data, "", "ds", "\\", "");
    // This size stands for a DS whose length is not settled yet. The row keeps its colon but lists
    // no bytes.
    deferred.size = 0xFFFFF;
    source_line& fresh = add_line(file, line_type::unknown, "", "what", "", "");
    fresh.size = -1;
    // The address column prints four hex digits, so -1 comes out as FFFF, while the size is
    // printed as a signed number.
    fresh.address = -1;
    fresh.m_flag = fresh.x_flag = '?';

    std::vector<std::string> rows = split_rows(write());
    // Eight lines less three left out make five rows, and the three heading rows and the closing
    // rule bring that to nine. ASSERT is needed because the rows are indexed next.
    ASSERT_EQ(9u, rows.size());
    EXPECT_EQ("    4 |  1 prog.s      4 | Macro       | 10 |         |    0 | 00/1000               |", rows[3].substr(0, 86));
    EXPECT_EQ("    5 |  1 prog.s      5 | Code        | 10 |         |    1 | 00/1000 : E8          |", rows[4].substr(0, 86));
    EXPECT_EQ("    6 |  1 prog.s      6 | Dum         | 10 |         |    2 | 00/1000 : 00 00       |", rows[5].substr(0, 86));
    EXPECT_EQ("    7 |  1 prog.s      7 | Data        | 10 |         |    0 | 00/1000 :             |", rows[6].substr(0, 86));
    EXPECT_EQ("    8 |  1 prog.s      8 | Unknown     | ?? |         |   -1 | 00/FFFF               |", rows[7].substr(0, 86));
}

// An error listing may come before the data bytes exist: a size without
// bytes lists no bytes rather than reading past them.
TEST_F(listing, data_line_without_its_bytes_yet) {
    source_file& file = add_file("prog.s", 1);
    add_line(file, line_type::data, "", "ds", "20", "").size = 20;
    std::vector<std::string> rows = split_rows(write());
    // With its bytes the line would take five rows of four. A total of 5 (three heading rows, the
    // line and the closing rule) shows that no continuation row was made.
    ASSERT_EQ(5u, rows.size());
    // For a name of 6 characters this cuts out the size and the object code, from just behind the
    // bar at 54 up to the bar at 85.
    EXPECT_EQ("   20 | 00/1000 :             |", rows[3].substr(55, 31));
}

TEST_F(listing, nothing_without_source_files) {
    std::string name = output_folder() + "error_output.txt";
    EXPECT_EQ(1, write_listing(name, segment));
    // A segment without source files is turned down before the "Creating" message, so the failure
    // shows only in the return value.
    EXPECT_EQ("", out.str());
    EXPECT_FALSE(fs::exists(name));
}

TEST_F(listing, file_that_cannot_be_created) {
    // A source file is needed to get past that early return and reach the point where the file is
    // created.
    add_line(add_file("prog.s", 1), line_type::empty, "", "", "", "");
    fs::create_directory(folder / "prog_Output.txt");
    std::string name = output_folder() + "prog_Output.txt";
    EXPECT_EQ(1, write_listing(name, segment));
    EXPECT_EQ("     => Creating Output file '" + name + "'\n    Error : Can't create Output file '" + name + "'.\n",
              out.str());
}

TEST_F(listing, short_write_is_reported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    add_line(add_file("prog.s", 1), line_type::empty, "", "", "", "");
    fs::create_symlink("/dev/full", folder / "prog_Output.txt");
    std::string name = output_folder() + "prog_Output.txt";
    EXPECT_EQ(1, write_listing(name, segment));
    // The expected text stops before the total, so the test does not depend on the exact length of
    // the listing.
    EXPECT_NE(std::string::npos, out.str().find("    Error : Can't write Output file '" + name + "' data (0 bytes / "));
}

}  // namespace
}  // namespace output_test

#include <gtest/gtest.h>

#include "output/binary_file.h"
#include "output_fixture.h"

namespace output_test {
namespace {

const std::string zeros = "000000000000000000000000000000000000";

std::string record_line(const std::string& name, const std::string& type, const std::string& aux) {
    return name + "=Type(" + type + "),AuxType(" + aux + "),VersionCreate(70),MinVersion(BE),Access(E3),FolderInfo1(" +
           zeros + "),FolderInfo2(" + zeros + ")";
}

class file_information : public scratch_folder {
protected:
    std::string record() const { return read_file(folder / "_FileInformation.txt"); }
    omf_project project;
};

TEST_F(file_information, first_record_holds_the_line_without_final_line_end) {
    project.file_type = 0xB3;
    project.aux_type = 0xDB07;
    write_file_information(output_folder(), "PROG", project);
    EXPECT_EQ(record_line("PROG", "B3", "DB07"), record());
    EXPECT_EQ("", out.str());
}

TEST_F(file_information, writing_the_same_file_again_moves_its_line_last) {
    write_file_information(output_folder(), "a", project);
    write_file_information(output_folder(), "b", project);
    project.file_type = 0x06;
    write_file_information(output_folder(), "a", project);
    EXPECT_EQ(record_line("b", "00", "0000") + "\n" + record_line("a", "06", "0000") + "\n", record());
}

// Blank lines, lines without "=", repeats (any case) and the old line of the
// file (key in any case) go; the other lines keep their order.
TEST_F(file_information, rewriting_merges_the_existing_lines) {
    write_file(folder / "_FileInformation.txt",
               "zeta=Type(01)\n"
               "\n"
               "no equal sign here\n"
               "GAME=Type(FF),old\n"
               "alpha=x=y\n"
               "ZETA=TYPE(01)\n"
               "x");
    write_file_information(output_folder(), "game", project);
    EXPECT_EQ("zeta=Type(01)\nalpha=x=y\n" + record_line("game", "00", "0000") + "\n", record());
}

TEST_F(file_information, long_lines_are_kept_whole) {
    std::string long_line = "long=" + std::string(3000, 'Q');
    write_file(folder / "_FileInformation.txt", long_line + "\n");
    write_file_information(output_folder(), "other", project);
    EXPECT_EQ(long_line + "\n" + record_line("other", "00", "0000") + "\n", record());
}

TEST_F(file_information, key_is_the_name_without_folder) {
    write_file_information(output_folder(), "sub\\deep/PROG", project);
    EXPECT_EQ(record_line("PROG", "00", "0000"), record());
}

TEST_F(file_information, record_that_cannot_be_written_is_left_alone) {
    fs::create_directory(folder / "_FileInformation.txt");
    write_file_information(output_folder(), "prog", project);
    EXPECT_TRUE(fs::is_directory(folder / "_FileInformation.txt"));
    EXPECT_EQ("", out.str());
}

}  // namespace
}  // namespace output_test

namespace output_test {
namespace {

// Held, the record is written once, at the flush, and holds what writing it
// line by line gives: the same names in other case, repeats, lines without
// "=", zero bytes and keys holding "=" included.
TEST_F(file_information, held_record_is_written_once_as_line_by_line_writes_leave_it) {
    using namespace std::string_literals;
    const std::string messy = "ONE=Type(01)\none=type(01)\n\nno equal\nA=B=old\nz\0a=1\nz\0b=1\nTwo=x\r\nQ"s;
    const char* names[] = {"one", "TWO", "A=B", "three", "One", "A=B", "z", "two"};
    fs::path each = folder / "each";
    fs::path held = folder / "held";
    for (const fs::path& sub : {each, held}) write_file(sub / "_FileInformation.txt", messy);

    for (const char* name : names) write_file_information(each.string() + "/", name, project);
    hold_file_information(project);
    for (const char* name : names) write_file_information(held.string() + "/", name, project);
    EXPECT_EQ(messy, read_file(held / "_FileInformation.txt"));
    flush_file_information(project);
    EXPECT_EQ(read_file(each / "_FileInformation.txt"), read_file(held / "_FileInformation.txt"));
    EXPECT_NE(messy, read_file(held / "_FileInformation.txt"));
}

// A record made from nothing keeps its single line without line end until a
// second line comes; an output file written over the record replaces what
// was held, as it replaces the file.
TEST_F(file_information, held_record_from_nothing_and_overwritten) {
    hold_file_information(project);
    write_file_information(output_folder(), "a", project);
    flush_file_information(project);
    EXPECT_EQ(record_line("a", "00", "0000"), record());

    hold_file_information(project);
    write_file_information(output_folder(), "b", project);
    write_file(folder / "_FileInformation.txt", "x=1\nb=2\n");
    write_file_information(output_folder(), "_FileInformation.txt", project);
    flush_file_information(project);
    EXPECT_EQ("x=1\nb=2\n" + record_line("_FileInformation.txt", "00", "0000") + "\n", record());
}

}  // namespace
}  // namespace output_test

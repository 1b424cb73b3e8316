/*
 * Checks the routines that write object code to disk by running them on segments built in memory
 * and reading the results back. A test fills `project` through add_segment, calls
 * write_binary_file for one segment or the named-file functions for segments grouped by file
 * index, and then compares the return value with the bytes on disk, the messages in `out` or the
 * record in _FileInformation.txt. Two tricks force failures: a directory standing where the file
 * should go stops its creation, while a link to /dev/full lets the file open but refuses its data.
 */
#include <gtest/gtest.h>

#include "output/binary_file.h"
#include "output_fixture.h"
#include "source/source_file.h"

namespace output_test {
namespace {

// The whole record for an output called "game" when the project's type and aux type keep their
// defaults. It has no line end, because a record holding a single new line is written without one.
const std::string game_record =
    "game=Type(00),AuxType(0000),VersionCreate(70),MinVersion(BE),Access(E3),"
    "FolderInfo1(000000000000000000000000000000000000),FolderInfo2(000000000000000000000000000000000000)";

class binary_file : public scratch_folder {
protected:
    // The returned reference stays good when more segments are added: the vector holds
    // unique_ptrs, so growing it moves the pointers and not the segments. `file_index` counts from
    // 1 into project.file_names, and 0 means the segment belongs to no named file.
    omf_segment& add_segment(std::vector<uint8_t> code, int file_index = 0) {
        project.segments.push_back(std::make_unique<omf_segment>());
        omf_segment& segment = *project.segments.back();
        // The size has to be read before the next statement moves `code` away. Tests that need a
        // wrong length overwrite this field afterwards.
        segment.object_length = static_cast<int64_t>(code.size());
        segment.object_code = std::move(code);
        segment.file_index = file_index;
        // The count is a separate field from the vector, so it has to be raised by hand with each
        // push.
        ++project.segment_count;
        return segment;
    }
    void give_master_file(omf_segment& segment, const std::string& name) {
        auto file = std::make_unique<source_file>();
        file->name = name;
        file->number = 1;
        set_source_files(segment, std::move(file));
    }
    // Makes `name` in the folder a link to a device that takes no bytes.
    bool link_to_full_device(const std::string& name) {
        // Returns false instead of skipping here, because GTEST_SKIP only leaves the function it
        // stands in; the test body has to do the skipping.
        if (!fs::exists("/dev/full")) return false;
        fs::create_symlink("/dev/full", folder / name);
        return true;
    }
    omf_project project;
};

TEST_F(binary_file, single_source_is_named_after_its_master_file) {
    omf_segment& segment = add_segment({0xA9, 0x34, 0x12, 0x60});
    give_master_file(segment, "game.s");
    EXPECT_EQ(0, write_binary_file(output_folder(), segment, project));
    EXPECT_EQ("game", segment.output_name);
    EXPECT_EQ(std::string("\xA9\x34\x12\x60", 4), read_file(folder / "game"));
    EXPECT_EQ(game_record, read_file(folder / "_FileInformation.txt"));
    EXPECT_EQ("     => Creating Object file '" + output_folder() + "game'\n", out.str());
}

TEST_F(binary_file, output_name_comes_from_the_master_name_before_its_last_full_stop) {
    // The cut is at the last full stop, so "a.b.s" gives "a.b" and not "a". Without a full stop
    // the name is used whole, and "x." loses just the stop.
    const std::pair<const char*, const char*> cases[] = {{"a.b.s", "a.b"}, {"prog", "prog"}, {"x.", "x"}};
    for (const auto& [master, expected] : cases) {
        // Every case needs a new segment: a segment that already has an output name keeps it, so
        // reusing one would give "a.b" for all the cases.
        omf_segment& segment = add_segment({0xEA});
        give_master_file(segment, master);
        EXPECT_EQ(0, write_binary_file(output_folder(), segment, project)) << master;
        EXPECT_EQ(expected, segment.output_name) << master;
        EXPECT_TRUE(fs::exists(folder / expected)) << master;
    }
}

// A name given by the source is kept, and "\" in it separates folders.
TEST_F(binary_file, given_output_name_with_backslash_folder) {
    fs::create_directory(folder / "obj");
    omf_segment& segment = add_segment({0x01, 0x02});
    segment.output_name = "obj\\PROG";
    EXPECT_EQ(0, write_binary_file(output_folder(), segment, project));
    EXPECT_EQ(std::string("\x01\x02"), read_file(folder / "obj" / "PROG"));
    // Finding the key at position 0 proves two things: the record lies in the output folder
    // itself, not in obj, and its key is the bare file name without the folder.
    EXPECT_EQ(0u, read_file(folder / "_FileInformation.txt").find("PROG=Type(00)"));
}

// A folder named in other letter case than on disk is the folder on disk.
TEST_F(binary_file, given_output_name_in_folder_of_other_case) {
    fs::create_directory(folder / "obj");
    omf_segment& segment = add_segment({0x03});
    segment.output_name = "OBJ\\Game";
    EXPECT_EQ(0, write_binary_file(output_folder(), segment, project));
    EXPECT_EQ(std::string("\x03"), read_file(folder / "obj" / "Game"));
}

TEST_F(binary_file, file_that_cannot_be_created_fails_without_file_information) {
    // A directory of the same name makes opening the file fail whatever the user's rights are,
    // which removing write permission would not do for root.
    fs::create_directory(folder / "game");
    omf_segment& segment = add_segment({0xEA});
    segment.output_name = "game";
    EXPECT_EQ(1, write_binary_file(output_folder(), segment, project));
    std::string path = output_folder() + "game";
    EXPECT_EQ("     => Creating Object file '" + path + "'\n    Error : Can't create Object file '" + path + "'.\n",
              out.str());
    // The record must list no file that was never created, so a failed creation has to return
    // before the record is touched.
    EXPECT_FALSE(fs::exists(folder / "_FileInformation.txt"));
}

TEST_F(binary_file, short_write_fails_but_still_records_the_file) {
    if (!link_to_full_device("game")) GTEST_SKIP() << "no /dev/full";
    omf_segment& segment = add_segment({1, 2, 3});
    segment.output_name = "game";
    EXPECT_EQ(1, write_binary_file(output_folder(), segment, project));
    // The device accepts the open and refuses the data, possibly not until a buffer is flushed.
    // Expecting 0 of 3 bytes means the count has to tell what reached the device, not what was
    // handed to a buffer.
    EXPECT_NE(std::string::npos,
              out.str().find("    Error : Can't write Object file '" + output_folder() + "game' data (0 bytes / 3 bytes).\n"));
    // Unlike a failed creation, a short write leaves a file behind, so its line is still recorded
    // although the call returns 1.
    EXPECT_EQ(game_record, read_file(folder / "_FileInformation.txt"));
}

// Object code announced longer than it is: the bytes there are written and
// the rest is reported, never read past the end.
TEST_F(binary_file, object_length_beyond_the_code_is_a_short_write) {
    omf_segment& segment = add_segment({1, 2});
    // Announces 5 bytes where the code holds 2, so the message has to read 2 of 5.
    segment.object_length = 5;
    segment.output_name = "game";
    EXPECT_EQ(1, write_binary_file(output_folder(), segment, project));
    EXPECT_EQ(std::string("\x01\x02"), read_file(folder / "game"));
    EXPECT_NE(std::string::npos, out.str().find("data (2 bytes / 5 bytes).\n"));
}

TEST_F(binary_file, named_file_holds_its_segments_in_list_order) {
    project.file_names = {"ONE", "TWO"};
    project.file_count = 2;
    project.file_type = 0x06;
    project.aux_type = 0x2000;
    add_segment({0x11, 0x12}, 1);
    add_segment({0x21}, 2);
    add_segment({0x31, 0x32, 0x33}, 1);
    // The argument is an index from 0 into file_names, while the segments carry numbers from 1:
    // index 0 writes "ONE" from the segments marked 1, the first and the third added.
    EXPECT_EQ(0, write_named_binary_file(output_folder(), 0, project));
    EXPECT_EQ(0, write_named_binary_file(output_folder(), 1, project));
    EXPECT_EQ(std::string("\x11\x12\x31\x32\x33"), read_file(folder / "ONE"));
    EXPECT_EQ(std::string("\x21"), read_file(folder / "TWO"));
    std::string record = read_file(folder / "_FileInformation.txt");
    EXPECT_EQ(0u, record.find("ONE=Type(06),AuxType(2000),"));
    // The leading line end shows that the second call added its line below the first one instead
    // of replacing the record.
    EXPECT_NE(std::string::npos, record.find("\nTWO=Type(06),AuxType(2000),"));
    EXPECT_EQ("     => Creating Object file '" + output_folder() + "ONE'\n     => Creating Object file '" +
                  output_folder() + "TWO'\n",
              out.str());
}

// All the files at once: each holds its own segments in list order, and a
// segment of no file goes nowhere.
TEST_F(binary_file, named_files_written_together_hold_their_segments) {
    project.file_names = {"ONE", "TWO"};
    project.file_count = 2;
    add_segment({0x11}, 2);
    add_segment({0x21, 0x22}, 1);
    // Index 0 matches neither name, so 0x31 must turn up in neither of the two files compared
    // below.
    add_segment({0x31}, 0);
    add_segment({0x41}, 2);
    EXPECT_EQ(0, write_named_binary_files(output_folder(), project));
    EXPECT_EQ(std::string("\x21\x22"), read_file(folder / "ONE"));
    EXPECT_EQ(std::string("\x11\x41"), read_file(folder / "TWO"));
    std::string record = read_file(folder / "_FileInformation.txt");
    EXPECT_EQ(0u, record.find("ONE=Type(00)"));
    EXPECT_NE(std::string::npos, record.find("\nTWO=Type(00)"));
}

// The short write is named against the segment it stopped in, and no later
// segment is written.
TEST_F(binary_file, named_file_short_write_names_the_segment_and_stops) {
    project.file_names = {"ONE"};
    project.file_count = 1;
    add_segment({0x11, 0x12}, 1);
    // The reference is used after this line and stays valid across the next add_segment, since the
    // segment itself does not move.
    omf_segment& second = add_segment({0x21, 0x22}, 1);
    second.object_length = 4;
    add_segment({0x31}, 1);
    EXPECT_EQ(1, write_named_binary_file(output_folder(), 0, project));
    EXPECT_EQ(std::string("\x11\x12\x21\x22"), read_file(folder / "ONE"));
    // The numbers belong to the second segment alone: 2 of its announced 4 bytes. Totals for the
    // whole file would have read 4 of 6 or more.
    EXPECT_NE(std::string::npos, out.str().find("    Error : Can't write Object file '" + output_folder() +
                                                "ONE' data (2 bytes / 4 bytes).\n"));
    EXPECT_TRUE(fs::exists(folder / "_FileInformation.txt"));
}

TEST_F(binary_file, named_file_that_cannot_be_created_fails) {
    project.file_names = {"ONE"};
    project.file_count = 1;
    add_segment({0x11}, 1);
    fs::create_directory(folder / "ONE");
    EXPECT_EQ(1, write_named_binary_file(output_folder(), 0, project));
    EXPECT_NE(std::string::npos, out.str().find("    Error : Can't create Object file '" + output_folder() + "ONE'.\n"));
    EXPECT_FALSE(fs::exists(folder / "_FileInformation.txt"));
}

TEST_F(binary_file, named_file_on_a_full_device_reports_its_first_segment) {
    if (!link_to_full_device("ONE")) GTEST_SKIP() << "no /dev/full";
    project.file_names = {"ONE"};
    project.file_count = 1;
    add_segment({0x11, 0x12, 0x13}, 1);
    add_segment({0x21}, 1);
    EXPECT_EQ(1, write_named_binary_file(output_folder(), 0, project));
    // The 3 is the length of the first segment, not the 4 bytes of both. Even if the writer
    // gathers the segments before writing, it has to trace the failure back to the segment where
    // the data stopped.
    EXPECT_NE(std::string::npos, out.str().find("data (0 bytes / 3 bytes).\n"));
}

}  // namespace
}  // namespace output_test

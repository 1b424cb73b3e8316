/*
 * Loads small source trees written to a temp_folder and checks the resulting line chain, console
 * listing and error messages. loaded_segment does the loading and flattens the chain into texts
 * and origins, two parallel lists that are compared whole with the expected ones. error_of runs
 * the same load on a segment of its own and yields the message. Each load first resets the shared
 * store, so one test can load several masters in turn.
 */
#include <gtest/gtest.h>

#include "source/source_file.h"
#include "store/message.h"
#include "store/store.h"
#include "support/segment_fixture.h"
#include "support/temp_folder.h"

namespace {

struct loaded_segment : captured_console {
    omf_segment segment;
    std::vector<std::string> texts;    // raw text of every chain line
    std::vector<std::string> origins;  // file number and line number of each

    // Appends to texts and origins without clearing them, so another load needs a new
    // loaded_segment. The chain's index must run 1, 2, 3 without a gap across file borders,
    // whereas line_number starts again in each file.
    void load(const temp_folder& folder, const std::string& master) {
        reset_store();
        get_parameter().source_folder = folder.path();
        load_segment_sources(folder.path() + master, "", segment);
        int index = 0;
        for (source_line* line = get_source_files(segment)->first_line; line; line = line->next) {
            EXPECT_EQ(++index, line->index);
            texts.push_back(line->text);
            origins.push_back(std::to_string(line->file->number) + ":" + std::to_string(line->line_number));
        }
    }
};

std::string error_of(const temp_folder& folder, const std::string& master) {
    loaded_segment s;
    return raised([&] { s.load(folder, master); });
}

TEST(load_segment_sources, includes_are_spliced_and_do_not_nest) {
    temp_folder folder("includes");
    folder.write("prog.s", " NOP\n PUT lib\n put INNER.S\n PUTBIN data.bin\n USE usefile\n RTS");
    folder.write("lib.s", "L1 NOP\n PUT inner.s\n");
    folder.write("inner.s", "I1 NOP\n END\n NEVER\n");
    folder.write("data.bin", std::string(17, '\x11'));
    folder.write("usefile.s", " BRK");

    loaded_segment s;
    s.load(folder, "prog.s");
    EXPECT_EQ("        - prog.s\n        - lib.s\n        - INNER.S\n        - data.bin\n        - usefile.s\n",
              s.out.str());
    // A PUT line stays in the chain, followed by the lines of its file. The PUT inside lib.s is
    // left unexpanded, and the empty line after it comes from the line feed that ends lib.s. END
    // cuts inner.s to one line, and the 17 bytes of data.bin make one HEX line of 16 and one of 1.
    EXPECT_EQ((std::vector<std::string>{" NOP", " PUT lib", "L1 NOP", " PUT inner.s", "", " put INNER.S", "I1 NOP",
                                        " PUTBIN data.bin", " HEX  11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11",
                                        " HEX  11", "", " USE usefile", " BRK", " RTS"}),
              s.texts);
    // File numbers follow the order of loading, and the master's count resumes after each include:
    // 1:2, then 2:1 to 2:3, then 1:3.
    EXPECT_EQ((std::vector<std::string>{"1:1", "1:2", "2:1", "2:2", "2:3", "1:3", "3:1", "1:4", "4:1", "4:2", "4:3",
                                        "1:5", "5:1", "1:6"}),
              s.origins);
    ASSERT_EQ(5u, s.segment.source_files.size());
    EXPECT_EQ("INNER.S", s.segment.source_files[2]->name);  // the name as written
    EXPECT_EQ(2, s.segment.source_files[2]->line_count);
}

TEST(load_segment_sources, dot_s_appending) {
    temp_folder folder("dots");
    folder.write("LIB.s", " NOP");
    folder.write("ab.s", " NOP");
    folder.write("plain", " NOP");
    folder.write("m1.s", " PUT lib\n");
    folder.write("m2.s", " PUT ab\n");
    folder.write("m3.s", " PUT plain\n");
    folder.write("m4.s", " PUT none.s\n");
    folder.write("m5.s", " PUT none\n");

    loaded_segment s;
    s.load(folder, "m1.s");
    EXPECT_EQ("        - m1.s\n        - lib.s\n", s.out.str());  // found as LIB.s, named as written
    // The two-letter ab is looked up as it stands and fails although ab.s exists, while the
    // three-letter lib above is found through the added .s.
    EXPECT_EQ("Impossible to open Source file '" + folder.path() + "ab'", error_of(folder, "m2.s"));
    loaded_segment plain;
    plain.load(folder, "m3.s");
    EXPECT_EQ("        - m3.s\n        - plain\n", plain.out.str());
    EXPECT_EQ("Impossible to open Source file '" + folder.path() + "none.s'", error_of(folder, "m4.s"));
    EXPECT_EQ("Impossible to open Source file '" + folder.path() + "none.s'", error_of(folder, "m5.s"));
}

TEST(load_segment_sources, failures) {
    temp_folder folder("failures");
    folder.write("p1.s", " PUTBIN none.bin\n");
    EXPECT_EQ("Impossible to load Source file '" + folder.path() + "none.s'", error_of(folder, "none.s"));
    EXPECT_EQ("Impossible to open Binary file '" + folder.path() + "none.bin'", error_of(folder, "p1.s"));
}

// An empty file, or one cut to nothing by a NUL at its start, is one Empty
// line, as a master and as an include.
TEST(load_segment_sources, empty_files_are_one_empty_line) {
    using namespace std::string_literals;
    temp_folder folder("empty");
    folder.write("empty.s", "");
    // The s suffix keeps the bytes after the NUL; a plain literal would end there and write an
    // empty file.
    folder.write("nul.s", "\0 NOP\n"s);
    folder.write("prog.s", " PUT empty\n PUT nul\n RTS");
    loaded_segment master;
    master.load(folder, "empty.s");
    EXPECT_EQ((std::vector<std::string>{""}), master.texts);
    loaded_segment includer;
    includer.load(folder, "prog.s");
    EXPECT_EQ((std::vector<std::string>{" PUT empty", "", " PUT nul", "", " RTS"}), includer.texts);
    EXPECT_EQ((std::vector<std::string>{"1:1", "2:1", "1:2", "3:1", "1:3"}), includer.origins);
}

}  // namespace

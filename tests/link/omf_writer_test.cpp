/*
 * Writes linked segments to a temporary folder and reads the file back to check segment order,
 * positions, the file information text and the failure messages. The fixture written_project links
 * two small segments, and tests change names or numbers before calling write_omf_file. The last
 * test puts build_express_load between linking and writing, then checks the offsets in the new
 * front segment against the bytes of the finished file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "link/express_load.h"
#include "link/link_fixture.h"
#include "link/linker.h"
#include "link/omf_format.h"
#include "link/omf_reader.h"
#include "link/omf_writer.h"
#include "support/temp_folder.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Two linked segments, the first with a relocation record.
struct written_project : link_project {
    temp_folder folder{"omf_writer"};
    // These references stay usable when a segment is put in front later, since the project's list
    // holds pointers to the segments.
    omf_segment& main;
    omf_segment& data;

    explicit written_project(const std::string& second_name = "DATA")
        : main(add_segment(1, 8, "MAIN")), data(add_segment(2, 3, second_name)) {
        // One two-byte record gives MAIN a SUPER RELOC2 record; DATA stays without relocations, so
        // both cases occur in one file.
        add_record(main, 2, 0, 1, 4);
        // The first segment supplies the output name unless the project lists file names.
        main.output_name = "prog";
        for (auto& segment : project.segments) link_segment(*segment, project);
    }
};

TEST(omf_writer, writes_segments_in_order_and_the_file_information) {
    written_project p;
    p.project.file_type = 0xB3;
    p.project.aux_type = 0xDB03;
    ASSERT_EQ(0, write_omf_file(p.folder.path(), p.project));
    std::string path = p.folder.path() + "prog";
    EXPECT_EQ("        => Creating OMF file '" + path + "'\n", p.out.str());
    read_omf file = read_omf_file(read_file(path));
    ASSERT_EQ("", file.error);
    ASSERT_EQ(2u, file.segments.size());
    EXPECT_EQ("MAIN      ", file.segments[0].segment_name);
    EXPECT_EQ("DATA      ", file.segments[1].segment_name);
    // The second header starts right after the first segment's 64 header bytes and its body.
    EXPECT_EQ(static_cast<size_t>(64 + p.main.body_length), file.segments[1].file_offset);
    EXPECT_EQ(omf::super_reloc2, file.segments[0].records[1].super_type);
    // DATA takes 64 header bytes, 3 data bytes and 6 for the LCONST prefix and END.
    EXPECT_EQ(file.segments[1].file_offset + 64 + 3 + 6, read_file(path).size());
    EXPECT_EQ("prog=Type(B3),AuxType(DB03),VersionCreate(70),MinVersion(BE),Access(E3),"
              "FolderInfo1(000000000000000000000000000000000000),FolderInfo2(000000000000000000000000000000000000)",
              read_file(p.folder.path() + "_FileInformation.txt"));
}

// A link project names the file; a name that leaves the bare folder, or a
// file that takes fewer bytes than written, fails.
TEST(omf_writer, file_name_and_failures) {
    {
        written_project p;
        // This name wins over the output_name "prog" that the fixture has set.
        p.project.file_names = {"game.omf"};
        EXPECT_EQ(0, write_omf_file(p.folder.path(), p.project));
        EXPECT_TRUE(std::filesystem::exists(p.folder.path() + "game.omf"));
    }
    {
        written_project p;
        // Without a name the path is the bare folder, which cannot be opened as a file.
        p.main.output_name.clear();
        EXPECT_EQ(1, write_omf_file(p.folder.path(), p.project));
        EXPECT_EQ("        => Creating OMF file '" + p.folder.path() + "'\n    Error : Can't create OMF file '" +
                      p.folder.path() + "'.\n",
                  p.out.str());
    }
    {
        written_project p;
        std::string source = p.folder.write("prog.s", "         REL\n");
        // The source's real path must be set, because the writer compares the output with the
        // project's source files; the source text must survive the refusal.
        p.main.source_files.front()->path = source;
        p.main.output_name = "prog.s";
        EXPECT_EQ(1, write_omf_file(p.folder.path(), p.project));
        EXPECT_NE(std::string::npos, p.out.str().find("    Error : Can't create OMF file '" + p.folder.path() +
                                                      "prog.s' over a source file.\n"));
        EXPECT_EQ("         REL\n", read_file(source));
    }
    // On Linux this device opens normally but fails writes for lack of space, which exercises the
    // short-write path. Systems without it skip the block.
    if (std::filesystem::exists("/dev/full")) {
        written_project p;
        std::filesystem::create_symlink("/dev/full", p.folder.path() + "full");
        p.main.output_name = "full";
        EXPECT_EQ(1, write_omf_file(p.folder.path(), p.project));
        std::string path = p.folder.path() + "full";
        EXPECT_NE(std::string::npos,
                  p.out.str().find("    Error : Can't write OMF file '" + path + "' data (0 bytes / " +
                                   std::to_string(p.project.omf_length) + " bytes).\n"));
        // The file information is written even though the data could not be.
        EXPECT_TRUE(std::filesystem::exists(p.folder.path() + "_FileInformation.txt"));
    }
}

TEST(express_load, segment_in_front_describes_the_others) {
    written_project p("DATASEGMENT1");  // 4 and 12 characters
    // Number 1 is left for the ExpressLoad segment. The number is part of the header, so the
    // segments are linked again after the change.
    p.main.segment_number = 2;
    p.data.segment_number = 3;
    for (auto& segment : p.project.segments) link_segment(*segment, p.project);
    ASSERT_EQ(0, build_express_load(p.project));
    ASSERT_EQ(3, p.project.segment_count);
    omf_segment& express = *p.project.segments.front();
    EXPECT_EQ(1, express.segment_number);
    EXPECT_EQ(67, express.header_length);
    // The data is 6 bytes, two 8-byte entries, two 2-byte remap numbers and two info blocks of 16
    // bytes plus a header tail: 6 + 16 + 4 + (16 + 52) + (16 + 55) = 165. LCONST prefix and END
    // add 6.
    EXPECT_EQ(171, express.body_length);  // D = 6 + 52 + 107 = 165
    ASSERT_EQ(0, write_omf_file(p.folder.path(), p.project));

    std::vector<uint8_t> bytes = bytes_of(read_file(p.folder.path() + "prog"));
    read_omf file = read_omf_file(bytes);
    ASSERT_EQ("", file.error);
    ASSERT_EQ(3u, file.segments.size());
    const read_segment& x = file.segments[0];
    EXPECT_EQ(67u + 171, x.bytecnt);
    EXPECT_EQ(165u, x.length);
    EXPECT_EQ(0, x.lablen);
    EXPECT_EQ(0u, x.banksize);
    EXPECT_EQ(0x8001, x.kind);
    EXPECT_EQ(1, x.segnum);
    EXPECT_EQ(67, x.dispdata);
    EXPECT_EQ(std::string(10, '\0'), x.load_name);
    EXPECT_EQ("~ExpressLoad", x.segment_name);
    // 67 header bytes and 171 body bytes put the next segment at 238.
    EXPECT_EQ(238u, file.segments[1].file_offset);

    ASSERT_EQ(2u, x.records.size());
    const std::vector<uint8_t>& d = x.records[0].data;
    ASSERT_EQ(165u, d.size());
    EXPECT_EQ(0u, get_le(d.data(), 4));
    EXPECT_EQ(1u, get_le(d.data() + 4, 2));
    EXPECT_EQ(2u, get_le(d.data() + 22, 2));  // remap list
    EXPECT_EQ(3u, get_le(d.data() + 24, 2));
    const omf_segment* others[] = {&p.main, &p.data};
    for (size_t i = 0; i < 2; ++i) {
        size_t entry = 6 + 8 * i;
        // An entry stores the distance from itself to its info block, not from the start of the
        // data.
        size_t info = entry + get_le(d.data() + entry, 2);
        const read_segment& segment = file.segments[i + 1];
        size_t lconst = get_le(d.data() + info, 4);
        // The info block points at the first data byte, 5 bytes past the start of the LCONST
        // record.
        EXPECT_EQ(segment.file_offset + segment.dispdata + 5, lconst);
        EXPECT_EQ(segment.length, get_le(d.data() + info + 4, 4));
        size_t reloc = get_le(d.data() + info + 8, 4);
        size_t reloc_length = get_le(d.data() + info + 12, 4);
        EXPECT_EQ(static_cast<size_t>(others[i]->reloc_length), reloc_length);
        if (reloc_length) {
            EXPECT_EQ(omf::record_super, bytes[reloc]);
        } else {
            EXPECT_EQ(segment.file_offset + segment.dispdata, reloc);  // the start of the body
        }
        // Header bytes from 12 on are repeated in the info block, so their number depends on the
        // form of the name: 52 for MAIN, 55 for the 12-character one.
        EXPECT_EQ(0, std::memcmp(d.data() + info + 16, bytes.data() + segment.file_offset + 12, segment.dispdata - 12));
    }
    EXPECT_EQ(238u + 64 + 5, get_le(d.data() + 26, 4));
    // The first info block starts at 26 and its entry at 6, giving 20. The second block starts 16
    // + 52 bytes later at 94 and its entry at 14, giving 80.
    EXPECT_EQ(26u - 6, get_le(d.data() + 6, 2));
    EXPECT_EQ(26u + 16 + 52 - 14, get_le(d.data() + 14, 2));
}

}  // namespace

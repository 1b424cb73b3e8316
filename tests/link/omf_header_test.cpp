/*
 * Checks the segment header by writing it and reading it back. The helper header_of builds body
 * and header, joins them into a one-segment file and returns what the reader parsed, so a test can
 * compare fields by value instead of by byte position. The tests also compare header_tail, the
 * copy of the header from byte 12 on, and follow how the name's length changes the header's size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "link/link_fixture.h"
#include "link/omf_build.h"
#include "link/omf_format.h"
#include "link/omf_reader.h"

namespace {

read_segment header_of(omf_segment& segment) {
    // The body comes first because the header stores the byte count of both together.
    build_omf_body(segment);
    build_omf_header(segment);
    std::vector<uint8_t> file(segment.header.begin(), segment.header.begin() + segment.header_length);
    file.insert(file.end(), segment.body.begin(), segment.body.begin() + segment.body_length);
    read_omf read = read_omf_file(file);
    EXPECT_EQ("", read.error);
    return read.segments.empty() ? read_segment{} : read.segments.front();
}

TEST(omf_header, fields) {
    link_project p;
    omf_segment& segment = p.add_segment(3, 0x20, "MAIN");
    segment.kind = 0x0001;
    segment.align = 1;
    *segment.load_name = "LOADNAMEISLONG";
    read_segment h = header_of(segment);
    // 64 header bytes, 0x20 data bytes and 6 for the LCONST prefix and END give 102.
    EXPECT_EQ(64u + 0x20 + 6, h.bytecnt);
    EXPECT_EQ(0u, h.resspc);
    EXPECT_EQ(0x20u, h.length);
    EXPECT_EQ(10, h.lablen);
    EXPECT_EQ(4, h.numlen);
    EXPECT_EQ(2, h.version);
    EXPECT_EQ(0x10000u, h.banksize);
    EXPECT_EQ(0x0001, h.kind);
    EXPECT_EQ(0u, h.org);
    EXPECT_EQ(0x100u, h.align);
    EXPECT_EQ(3, h.segnum);
    EXPECT_EQ(0u, h.entry);
    EXPECT_EQ(44, h.dispname);
    EXPECT_EQ(64, h.dispdata);
    // The load name is cut to its ten-byte field, while the shorter segment name is padded with
    // spaces to ten.
    EXPECT_EQ("LOADNAMEIS", h.load_name);
    EXPECT_EQ("MAIN      ", h.segment_name);
    EXPECT_EQ(52, segment.header_tail_length);
    EXPECT_EQ(0, std::memcmp(segment.header.data() + 12, segment.header_tail.data(), 52));
}

TEST(omf_header, segment_name_forms_and_alignment) {
    struct name_case {
        std::string name;
        int align;
        int header_length;
        uint8_t lablen;
        std::string segment_name;
        uint32_t align_bytes;
    };
    // Up to ten characters use a fixed field and a 64-byte header. Longer names set lablen to 0
    // and store a length byte, so the header takes 55 bytes plus the name: 66 for eleven
    // characters. One length byte can hold 255 at most, hence the cut of the 300-character name.
    // Align 0, 1 and 2 become 0, 0x100 and 0x10000.
    const name_case cases[] = {
        {"TENCHARSXX", 0, 64, 10, "TENCHARSXX", 0},
        {"ELEVENCHARS", 2, 66, 0, "ELEVENCHARS", 0x10000},
        {"", 1, 64, 10, "          ", 0x100},
        {std::string(300, 'N'), 0, 55 + 255, 0, std::string(255, 'N'), 0},
    };
    for (const name_case& c : cases) {
        link_project p;
        omf_segment& segment = p.add_segment(1, 2, c.name);
        segment.align = c.align;
        read_segment h = header_of(segment);
        EXPECT_EQ(c.header_length, segment.header_length) << c.name;
        EXPECT_EQ(c.header_length, h.dispdata) << c.name;
        EXPECT_EQ(c.lablen, h.lablen) << c.name;
        EXPECT_EQ(c.segment_name, h.segment_name) << c.name;
        EXPECT_EQ(c.align_bytes, h.align) << c.name;
        EXPECT_EQ(c.header_length - 12, segment.header_tail_length) << c.name;
    }
}

}  // namespace

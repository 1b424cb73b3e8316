/*
 * Checks the body that build_omf_body produces for a segment: the LCONST block, the relocation
 * records behind it and the END byte. A test adds segments and records through link_project,
 * builds the body, then either compares raw bytes taken by body_of or has records_of put a header
 * in front and parse the result with the test-side reader. The body has to be built before
 * records_of is called, since that helper builds just the header. What building leaves in the
 * segment is checked too: offsets, lengths, done flags and patched object code.
 */
#include <gtest/gtest.h>

#include "link/omf_build.h"
#include "link/omf_format.h"
#include "link/link_fixture.h"
#include "link/omf_reader.h"

namespace {

std::vector<uint8_t> body_of(const omf_segment& segment) {
    // body_length, not the size of the vector, marks the end of the built bytes, so the copy stops
    // there.
    return {segment.body.begin(), segment.body.begin() + segment.body_length};
}

// The records of the segment's body as the reader sees them.
std::vector<read_record> records_of(omf_segment& segment) {
    build_omf_header(segment);
    std::vector<uint8_t> file(segment.header.begin(), segment.header.begin() + segment.header_length);
    std::vector<uint8_t> body = body_of(segment);
    file.insert(file.end(), body.begin(), body.end());
    read_omf read = read_omf_file(file);
    EXPECT_EQ("", read.error);
    // A failed parse is reported above without stopping the test, so an empty list can come back;
    // callers assert the record count before they index it.
    return read.segments.empty() ? std::vector<read_record>{} : read.segments.front().records;
}

TEST(omf_body, segment_without_records_is_lconst_and_end) {
    link_project p;
    omf_segment& segment = p.add_segment(1, 3);
    // Six bytes surround the data: the LCONST code and its four-byte count make 5, the END byte 1.
    EXPECT_EQ(3 + 6, build_omf_body(segment));
    EXPECT_EQ((std::vector<uint8_t>{0xF2, 3, 0, 0, 0, 0xEA, 0xEA, 0xEA, 0x00}), body_of(segment));
    EXPECT_EQ(5, segment.lconst_offset);
    EXPECT_EQ(3, segment.lconst_length);
    EXPECT_EQ(0, segment.reloc_offset);
    EXPECT_EQ(0, segment.reloc_length);
}

TEST(omf_body, super_reloc2_pages_and_skips) {
    link_project p;
    omf_segment& segment = p.add_segment(1, 0x9002, "SEG", "prog.s", 0);
    for (uint16_t offset : {0x0003, 0x0010, 0x0150, 0x9000}) p.add_record(segment, 2, 0, offset, 0x1234);
    int64_t length = build_omf_body(segment);
    // The length 0x0A counts the type byte and nine page bytes. Page 0 has count byte 01 for two
    // offsets, page 1 has 00 for one. Decoding then stands at page 2, so FF moves it 127 pages to
    // 0x81 and 8F another 15 to 0x90, where offset byte 00 gives 0x9000.
    std::vector<uint8_t> expected{0xF7, 0x0A, 0, 0, 0, 0x00, 0x01, 0x03, 0x10, 0x00, 0x50, 0xFF, 0x8F, 0x00, 0x00};
    std::vector<uint8_t> body = body_of(segment);
    std::vector<uint8_t> super(body.begin() + 5 + 0x9002, body.end() - 1);
    EXPECT_EQ(expected, super);
    EXPECT_EQ(5 + 0x9002 + 15 + 1, length);
    EXPECT_EQ(5 + 0x9002, segment.reloc_offset);
    EXPECT_EQ(15, segment.reloc_length);
    // Internal patches keep the assembled bytes.
    EXPECT_EQ(0, body[5 + 3]);
    for (auto& record : segment.relocations) EXPECT_EQ(1, record->done);
}

// Skips of exactly 127 pages and of 128 to 254 pages, read back by the reader.
TEST(omf_body, long_page_skips_read_back) {
    link_project p;
    omf_segment& segment = p.add_segment(1, 0xFF02, "SEG", "prog.s", 0);
    // Skipping 127 pages from page 0 reaches 0x7F; after that entry the decoder stands at 0x80 and
    // needs 127 more to reach 0xFF.
    std::vector<uint16_t> offsets{0x7F00, 0x7F02, 0xFF00};
    for (uint16_t offset : offsets) p.add_record(segment, 3, 0, offset, 0);
    build_omf_body(segment);
    std::vector<read_record> records = records_of(segment);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(omf::super_reloc3, records[1].super_type);
    EXPECT_EQ(offsets, records[1].offsets);
}

// A page entry holds at most 128 offsets; the rest become cRELOC records.
TEST(omf_body, full_page_overflows_into_creloc) {
    link_project p;
    omf_segment& segment = p.add_segment(1, 0x102, "SEG", "prog.s", 0);
    // The two-byte patches overlap, which does not matter here: what counts is how many offsets
    // fall on page 0. Offsets 0 to 127 fill the entry and 128 is left over.
    for (int i = 0; i < 129; ++i) p.add_record(segment, 2, 0, static_cast<uint16_t>(i), 0);
    build_omf_body(segment);
    std::vector<read_record> records = records_of(segment);
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(128u, records[1].offsets.size());
    EXPECT_EQ(omf::record_creloc, records[2].code);
    EXPECT_EQ(128, records[2].offset);
}

// Every class in its place, with the patches the loader expects.
TEST(omf_body, record_classes_order_and_patches) {
    link_project p;
    omf_segment& segment = p.add_segment(1, 0x40, "SEG", "prog.s", 0);
    std::vector<omf_segment*> others;
    // others[i] is segment i + 2, so indexes 1, 10 and 11 pick segments 3, 12 and 13. Segment 12
    // still gets a SUPER type, while 13 needs a cINTERSEG record.
    for (int n = 2; n <= 13; ++n) others.push_back(&p.add_segment(n, 0x10));
    omf_segment& three = *others[1];
    omf_segment& twelve = *others[10];
    omf_segment& thirteen = *others[11];
    external* far = p.resolved(segment, three, "far", 0x1234, 2);
    external* in12 = p.resolved(segment, twelve, "in12", 0x0100);
    external* in13 = p.resolved(segment, thirteen, "in13", 0x0200);

    uint8_t line_bytes[4] = {};
    p.add_record(segment, 1, 0, 0x01, 0x0005);                // cRELOC: one byte
    p.add_record(segment, 3, 0, 0x04, 0x0010, far);           // INTERSEG1
    p.add_record(segment, 2, 0, 0x08, 0x0000, in12);          // type 25
    p.add_record(segment, 2, 0, 0x0B, 0x0000, in13);          // cINTERSEG: segment 13
    p.add_record(segment, 2, -16, 0x0E, 0x0001, far);         // type 28, unshifted
    p.add_record(segment, 1, 0, 0x11, 0x0002, far).line_bytes = line_bytes;  // cINTERSEG, addend 2
    p.add_record(segment, 2, 0, 0x14, 0x0020);                // RELOC2
    p.add_record(segment, 1, -8, 0x17, 0x0004, far);          // cINTERSEG, shift -8
    build_omf_body(segment);
    std::vector<read_record> r = records_of(segment);

    ASSERT_EQ(10u, r.size());
    EXPECT_EQ(omf::record_lconst, r[0].code);
    EXPECT_EQ(omf::super_reloc2, r[1].super_type);
    EXPECT_EQ((std::vector<uint16_t>{0x14}), r[1].offsets);
    EXPECT_EQ(omf::record_creloc, r[2].code);
    EXPECT_EQ(1, r[2].byte_count);
    EXPECT_EQ(0x01, r[2].offset);
    EXPECT_EQ(0x05, r[2].value);
    EXPECT_EQ(omf::super_interseg1, r[3].super_type);
    EXPECT_EQ(25, r[4].super_type);
    EXPECT_EQ(28, r[5].super_type);
    EXPECT_EQ((std::vector<uint16_t>{0x0E}), r[5].offsets);
    struct expected_interseg {
        uint8_t byte_count;
        int8_t shift;
        uint16_t offset;
        uint8_t segment;
        uint16_t target;
    };
    // The target is symbol plus addend before any shift: 0x1234 + 4 is stored as 0x1238 although
    // its shift is -8.
    const expected_interseg compact[] = {{2, 0, 0x0B, 13, 0x0200}, {1, 0, 0x11, 3, 0x1236}, {1, -8, 0x17, 3, 0x1238}};
    for (size_t i = 0; i < 3; ++i) {
        const read_record& record = r[6 + i];
        EXPECT_EQ(omf::record_cinterseg, record.code);
        EXPECT_EQ(compact[i].byte_count, record.byte_count);
        EXPECT_EQ(compact[i].shift, record.shift);
        EXPECT_EQ(compact[i].offset, record.offset);
        EXPECT_EQ(compact[i].segment, record.segment);
        EXPECT_EQ(compact[i].target, record.value);
    }
    EXPECT_EQ(omf::record_end, r[9].code);

    const std::vector<uint8_t>& code = r[0].data;
    // 0x1234 + 0x10 = 0x1244, low byte first, then the number of the target segment.
    EXPECT_EQ((std::vector<uint8_t>{0x44, 0x12, 0x03}), std::vector<uint8_t>(code.begin() + 4, code.begin() + 7));
    EXPECT_EQ(0x00, code[8]);   // in12: offset $0100
    EXPECT_EQ(0x01, code[9]);
    EXPECT_EQ(0x00, code[0x0B]);  // in13: offset $0200
    EXPECT_EQ(0x02, code[0x0C]);
    EXPECT_EQ(0x35, code[0x0E]);  // far + 1, not shifted
    EXPECT_EQ(0x12, code[0x0F]);
    EXPECT_EQ(0x36, code[0x11]);
    EXPECT_EQ(0x12, code[0x17]);  // ($1234 + 4) >> 8
    // The patched byte also reaches the source line's own bytes when the record points at them.
    EXPECT_EQ(0x36, line_bytes[0]);
    EXPECT_EQ(code, segment.object_code);
    // A SUPER with one offset takes 8 bytes: 5 for code and length, then type, count and offset.
    // The sum is 8 + 7 + 24 + 24 = 63.
    EXPECT_EQ((6 + 2) + 7 + 3 * (6 + 2) + 3 * 8, segment.reloc_length);
    EXPECT_EQ(static_cast<int64_t>(r[1].at), segment.reloc_offset);
}

}  // namespace

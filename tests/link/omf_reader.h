// A test-side reader of OMF load files: it parses what the writer wrote
// into headers and records, using the same record codes and offsets, and
// flags anything it cannot parse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/omf_format.h"

// One parsed record. The code decides which fields are filled; the others keep their zero or empty
// defaults, so a test should check code before the rest.
struct read_record {
    uint8_t code = 0;
    std::vector<uint8_t> data;      // LCONST
    uint8_t super_type = 0;         // SUPER
    std::vector<uint16_t> offsets;  // SUPER, decoded
    uint8_t byte_count = 0;         // cRELOC, cINTERSEG
    int8_t shift = 0;
    uint16_t offset = 0;
    uint16_t value = 0;  // cRELOC value, cINTERSEG target offset
    uint8_t segment = 0; // cINTERSEG
    size_t at = 0;       // position in the body
    size_t size = 0;
};

// One parsed segment: header values as stored, names with their padding kept, and the position of
// the header in the file, from which absolute file offsets can be worked out.
struct read_segment {
    uint32_t bytecnt = 0, resspc = 0, length = 0, banksize = 0, org = 0, align = 0, entry = 0;
    uint8_t lablen = 0, numlen = 0, version = 0, numsex = 0;
    uint16_t kind = 0, segnum = 0, dispname = 0, dispdata = 0;
    std::string load_name, segment_name;
    size_t file_offset = 0;
    std::vector<read_record> records;
};

struct read_omf {
    std::vector<read_segment> segments;
    std::string error;  // empty when the whole file parsed
};

namespace omf_reader_detail {

// Decodes the page list of a SUPER record into full 16-bit offsets. The page number starts at 0
// and moves on by one after an entry, so a skip counts from the page behind the last entry. Bytes
// 00 50 82 00 07 give 0x0050, then page 1 + 2 = 3 and 0x0307.
inline bool read_super(const uint8_t* p, size_t end, read_record& record) {
    size_t at = 0;
    int page = 0;
    while (at < end) {
        uint8_t byte = p[at++];
        if (byte & omf::super_skip) {
            page += byte - omf::super_skip;
            continue;
        }
        // The byte holds the count less one, so 0 means one offset and an entry is never empty.
        size_t count = byte + 1u;
        // Checked before the offsets are read, so a cut-off entry fails without reading past the
        // record.
        if (at + count > end) return false;
        for (size_t i = 0; i < count; ++i) record.offsets.push_back(static_cast<uint16_t>(page << 8 | p[at++]));
        ++page;
    }
    return true;
}

// The records of one body; false when it is malformed.
inline bool read_body(const uint8_t* p, size_t size, read_segment& segment) {
    size_t at = 0;
    // Takes records one after another, choosing the layout by the code byte. A body must finish
    // with END exactly at its last byte: bytes behind END, a missing END and an empty body all
    // fail.
    while (at < size) {
        read_record record;
        record.code = p[at];
        record.at = at;
        size_t left = size - at;
        if (record.code == omf::record_end) {
            record.size = 1;
        } else if (record.code == omf::record_lconst && left >= 5) {
            size_t count = get_le(p + at + 1, 4);
            // Compared with what is left by subtraction, which cannot wrap as left is at least 5
            // here; adding 5 to a huge count is avoided.
            if (count > left - 5) return false;
            record.data.assign(p + at + 5, p + at + 5 + count);
            record.size = 5 + count;
        } else if (record.code == omf::record_super && left >= 6) {
            size_t length = get_le(p + at + 1, 4);
            // The length includes the type byte, so zero is malformed and length - 1 bytes of page
            // list remain.
            if (length < 1 || length > left - 5) return false;
            record.super_type = p[at + 5];
            if (!read_super(p + at + 6, length - 1, record)) return false;
            record.size = 5 + length;
        } else if (record.code == omf::record_creloc && left >= 7) {
            record.byte_count = p[at + 1];
            // The shift is signed: the byte 0xF8 reads as -8.
            record.shift = static_cast<int8_t>(p[at + 2]);
            record.offset = static_cast<uint16_t>(get_le(p + at + 3, 2));
            record.value = static_cast<uint16_t>(get_le(p + at + 5, 2));
            record.size = 7;
        } else if (record.code == omf::record_cinterseg && left >= 8) {
            record.byte_count = p[at + 1];
            record.shift = static_cast<int8_t>(p[at + 2]);
            record.offset = static_cast<uint16_t>(get_le(p + at + 3, 2));
            record.segment = p[at + 5];
            record.value = static_cast<uint16_t>(get_le(p + at + 6, 2));
            record.size = 8;
        } else {
            // Reached for an unknown code and also for a known one with too few bytes left for its
            // fixed part.
            return false;
        }
        at += record.size;
        segment.records.push_back(record);
        if (record.code == omf::record_end) return at == size;
    }
    return false;
}

inline bool read_header(const uint8_t* h, size_t left, read_segment& s) {
    // Ensures that the fixed fields and the first byte of the segment name can be read.
    if (left < omf::header_segname + 1) return false;
    s.bytecnt = static_cast<uint32_t>(get_le(h + omf::header_bytecnt, 4));
    s.resspc = static_cast<uint32_t>(get_le(h + omf::header_resspc, 4));
    s.length = static_cast<uint32_t>(get_le(h + omf::header_length, 4));
    s.lablen = h[omf::header_lablen];
    s.numlen = h[omf::header_numlen];
    s.version = h[omf::header_version];
    s.banksize = static_cast<uint32_t>(get_le(h + omf::header_banksize, 4));
    s.kind = static_cast<uint16_t>(get_le(h + omf::header_kind, 2));
    s.org = static_cast<uint32_t>(get_le(h + omf::header_org, 4));
    s.align = static_cast<uint32_t>(get_le(h + omf::header_align, 4));
    s.numsex = h[omf::header_numsex];
    s.segnum = static_cast<uint16_t>(get_le(h + omf::header_segnum, 2));
    s.entry = static_cast<uint32_t>(get_le(h + omf::header_entry, 4));
    s.dispname = static_cast<uint16_t>(get_le(h + omf::header_dispname, 2));
    s.dispdata = static_cast<uint16_t>(get_le(h + omf::header_dispdata, 2));
    // The last test matters to read_omf_file, which subtracts dispdata from bytecnt to get the
    // body size; the unsigned result would otherwise wrap.
    if (s.dispdata > left || s.bytecnt > left || s.dispdata > s.bytecnt) return false;
    s.load_name.assign(reinterpret_cast<const char*>(h + omf::header_loadname), omf::name_field);
    const uint8_t* name = h + omf::header_segname;
    // A lablen of 0 means the name starts with its own length byte, which is stepped over;
    // otherwise lablen is the width of a padded field.
    size_t name_length = s.lablen ? s.lablen : name[0];
    if (!s.lablen) ++name;
    // The name has to end inside the header, that is before the body starts.
    if (name + name_length > h + s.dispdata) return false;
    s.segment_name.assign(reinterpret_cast<const char*>(name), name_length);
    return true;
}

}  // namespace omf_reader_detail

// Reads segments back to back, moving on by bytecnt. It stops at the first failure with the
// decimal offset of that segment in error, and keeps the segments read before it. Empty input
// gives no segments and no error. A bytecnt of 0 cannot stall the loop, because dispdata must then
// be 0 too and read_body rejects an empty body.
inline read_omf read_omf_file(const std::vector<uint8_t>& bytes) {
    read_omf file;
    size_t at = 0;
    while (at < bytes.size()) {
        read_segment segment;
        segment.file_offset = at;
        if (!omf_reader_detail::read_header(bytes.data() + at, bytes.size() - at, segment)) {
            file.error = "bad header at " + std::to_string(at);
            return file;
        }
        if (!omf_reader_detail::read_body(bytes.data() + at + segment.dispdata, segment.bytecnt - segment.dispdata,
                                          segment)) {
            file.error = "bad body at " + std::to_string(at);
            return file;
        }
        at += segment.bytecnt;
        file.segments.push_back(segment);
    }
    return file;
}

// Takes file contents held in a string; the characters become unsigned bytes before parsing.
inline read_omf read_omf_file(const std::string& bytes) {
    return read_omf_file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

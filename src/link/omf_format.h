// The OMF load-file format: record codes, segment-header offsets, SUPER
// types, and the little-endian byte helpers every OMF writer (and the
// test-side reader) uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace omf {

// Record codes of a segment body.
inline constexpr uint8_t record_end = 0x00;
inline constexpr uint8_t record_lconst = 0xF2;
inline constexpr uint8_t record_creloc = 0xF5;
inline constexpr uint8_t record_cinterseg = 0xF6;
inline constexpr uint8_t record_super = 0xF7;

// Sizes of the fixed-size records and of a SUPER record's own bytes.
inline constexpr int lconst_header_size = 5;  // code and 4-byte count
inline constexpr int creloc_size = 7;
inline constexpr int cinterseg_size = 8;
inline constexpr int super_header_size = 6;  // code, 4-byte length, type

// SUPER types: RELOC2, RELOC3, INTERSEG1, then INTERSEG13..24 (two-byte
// references into segments 1..12) and INTERSEG25..36 (their bank bytes).
inline constexpr uint8_t super_reloc2 = 0;
inline constexpr uint8_t super_reloc3 = 1;
inline constexpr uint8_t super_interseg1 = 2;
inline constexpr uint8_t super_interseg_first = 13;  // type = 13 + segment number
inline constexpr uint8_t super_interseg_bank_first = 25;  // type = 25 + segment number
inline constexpr int super_segment_limit = 12;  // highest segment number a SUPER type names
inline constexpr int super_page_limit = 128;    // offsets one page entry can hold
inline constexpr uint8_t super_skip = 0x80;     // skip byte: $80 + pages skipped
inline constexpr int super_skip_most = 127;     // most pages one skip byte skips

// Offsets of the segment-header fields.
inline constexpr int header_bytecnt = 0;
inline constexpr int header_resspc = 4;
inline constexpr int header_length = 8;
inline constexpr int header_lablen = 13;
inline constexpr int header_numlen = 14;
inline constexpr int header_version = 15;
inline constexpr int header_banksize = 16;
inline constexpr int header_kind = 20;
inline constexpr int header_org = 24;
inline constexpr int header_align = 28;
inline constexpr int header_numsex = 32;
inline constexpr int header_segnum = 34;
inline constexpr int header_entry = 36;
inline constexpr int header_dispname = 40;
inline constexpr int header_dispdata = 42;
inline constexpr int header_loadname = 44;
inline constexpr int header_segname = 54;
inline constexpr int header_tail_start = 12;  // the tail ExpressLoad copies starts here

inline constexpr int name_field = 10;         // width of LOADNAME and of a fixed SEGNAME
inline constexpr int fixed_header_size = 64;  // header with LABLEN 10
inline constexpr int counted_header_base = 55;  // header with LABLEN 0, before the name's characters
inline constexpr int name_length_limit = 255;
inline constexpr uint8_t numlen = 4;
inline constexpr uint8_t version = 2;

// The ExpressLoad segment.
inline constexpr uint16_t express_kind = 0x8001;
inline constexpr int express_entry_size = 8;      // segment-list entry
inline constexpr int express_remap_size = 2;      // remap-list entry
inline constexpr int express_info_size = 16;      // header information before the header tail
inline constexpr int express_prefix_size = 6;     // reserved word and count

}  // namespace omf

// Writes the low `width` bytes of `value` at `at`, least significant first.
inline void put_le(uint8_t* at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends the low `width` bytes of `value`, least significant first.
inline void append_le(std::vector<uint8_t>& bytes, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The `width`-byte little-endian number at `at`.
inline uint64_t get_le(const uint8_t* at, int width) {
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

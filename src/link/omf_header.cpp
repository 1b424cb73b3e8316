// The OMF segment header. A segment name of up to 10 characters sits in a
// fixed 10-character field (LABLEN 10); a longer one is written with a
// length byte (LABLEN 0), cut to the 255 characters that byte can count.
#include <algorithm>
#include <cstring>

#include "link/omf_build.h"
#include "link/omf_format.h"

namespace {

// Alignment codes become byte counts: 1 is a 256-byte page, 2 a 64 KB bank, and any other code
// asks for no alignment.
uint32_t align_bytes(int align) {
    if (align == 1) return 0x100;
    if (align == 2) return 0x10000;
    return 0;
}

// A name that was never set reads as empty, so its field ends up as padding only.
std::string text_of(const std::unique_ptr<std::string>& text) { return text ? *text : std::string(); }

}  // namespace

// Call this after the body is built, since the byte count stored in the header includes
// body_length.
int build_omf_header(omf_segment& segment, char load_name_pad) {
    std::string name = text_of(segment.segment_name);
    if (name.size() > omf::name_length_limit) name.resize(omf::name_length_limit);
    // Cut to the field's width, because the copy below is bounded only by this string's size.
    std::string load_name = text_of(segment.load_name).substr(0, omf::name_field);
    bool fixed = name.size() <= omf::name_field;
    // A 10-character name still fits the fixed form and gives 64 bytes; 12 characters give 55 + 12
    // = 67. At the 255-character limit the header takes 310 bytes, which the header array must be
    // able to hold.
    int length = fixed ? omf::fixed_header_size : omf::counted_header_base + static_cast<int>(name.size());

    uint8_t* h = segment.header.data();
    // Clearing first keeps bytes of an earlier, longer header from surviving a rebuild.
    segment.header.fill(0);
    put_le(h + omf::header_bytecnt, static_cast<uint64_t>(length + segment.body_length), 4);
    put_le(h + omf::header_resspc, 0, 4);
    put_le(h + omf::header_length, static_cast<uint64_t>(segment.object_length), 4);
    h[omf::header_lablen] = fixed ? omf::name_field : 0;
    h[omf::header_numlen] = omf::numlen;
    h[omf::header_version] = omf::version;
    put_le(h + omf::header_banksize, segment.bank_size, 4);
    put_le(h + omf::header_kind, segment.kind, 2);
    put_le(h + omf::header_org, segment.org, 4);
    put_le(h + omf::header_align, align_bytes(segment.align), 4);
    h[omf::header_numsex] = 0;
    put_le(h + omf::header_segnum, static_cast<uint16_t>(segment.segment_number), 2);
    put_le(h + omf::header_entry, 0, 4);
    put_le(h + omf::header_dispname, omf::header_loadname, 2);
    // The data starts right after the header, so its displacement is the header's own length.
    put_le(h + omf::header_dispdata, static_cast<uint64_t>(length), 2);
    // Pad the whole field, then lay the name over it; no terminator is written.
    std::memset(h + omf::header_loadname, load_name_pad, omf::name_field);
    std::memcpy(h + omf::header_loadname, load_name.data(), load_name.size());
    uint8_t* segname = h + omf::header_segname;
    if (fixed) {
        std::memset(segname, ' ', omf::name_field);
        std::memcpy(segname, name.data(), name.size());
    } else {
        // The earlier cut to 255 is what lets the size fit this single byte.
        segname[0] = static_cast<uint8_t>(name.size());
        std::memcpy(segname + 1, name.data(), name.size());
    }

    segment.header_length = length;
    // The tail is everything from offset 12 on, so it grows with a counted name: 52 bytes for the
    // fixed header, 55 for a 12-character name.
    segment.header_tail_length = length - omf::header_tail_start;
    segment.header_tail.fill(0);
    std::copy(h + omf::header_tail_start, h + length, segment.header_tail.begin());
    return length;
}

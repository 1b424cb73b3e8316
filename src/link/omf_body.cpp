// The OMF body of a segment: the object code as one LCONST record, then the
// relocation records a loader needs, grouped by class, then END.
//
// Classes are written in a fixed order; each pass walks the relocation list
// (ascending offsets) and takes the records of its class not yet written.
// SUPER records list offsets page by page; a page entry holds at most 128
// offsets, and any surplus falls to the cRELOC or cINTERSEG pass.
#include <algorithm>
#include <array>

#include "link/linker.h"
#include "link/omf_build.h"
#include "link/omf_format.h"

namespace {

constexpr int class_creloc = -1;
constexpr int class_cinterseg = -2;
constexpr int super_type_count = omf::super_interseg_bank_first + omf::super_segment_limit + 1;

int target_segment(const relocate_address& record) {
    const external* reference = record.external_ref;
    return reference && reference->resolved_segment ? reference->resolved_segment->segment_number : 0;
}

uint16_t target_offset(const relocate_address& record) {
    return static_cast<uint16_t>(external_target(record));
}

// The SUPER type of the record, or class_creloc / class_cinterseg.
int class_of(const relocate_address& record) {
    if (!record.external_ref) {
        if (record.shift == 0 && record.byte_count == 2) return omf::super_reloc2;
        if (record.shift == 0 && record.byte_count == 3) return omf::super_reloc3;
        return class_creloc;
    }
    if (record.shift == 0 && record.byte_count == 3) return omf::super_interseg1;
    int segment = target_segment(record);
    if (record.byte_count == 2 && segment >= 1 && segment <= omf::super_segment_limit) {
        if (record.shift == 0) return omf::super_interseg_first + segment;
        if (record.shift == -16) return omf::super_interseg_bank_first + segment;
    }
    return class_cinterseg;
}

struct body_writer {
    omf_segment& segment;
    std::vector<uint8_t> bytes;

    // Writes the linked value into the LCONST data, the object code and the
    // line's own bytes; a patch outside the code is left out.
    void patch(const relocate_address& record, uint32_t value) {
        int64_t end = static_cast<int64_t>(record.offset) + record.byte_count;
        if (end > segment.object_length || end > static_cast<int64_t>(segment.object_code.size())) return;
        put_le(bytes.data() + omf::lconst_header_size + record.offset, value, record.byte_count);
        put_le(segment.object_code.data() + record.offset, value, record.byte_count);
        if (record.line_bytes) put_le(record.line_bytes, value, record.byte_count);
    }

    // The patch of an external record, by the class it is written in.
    void patch_external(const relocate_address& record, int written_class) {
        uint32_t offset = target_offset(record);
        if (written_class == omf::super_interseg1) {
            patch(record, offset | static_cast<uint32_t>(target_segment(record)) << 16);
        } else if (written_class == class_cinterseg) {
            uint32_t value = offset;
            if (record.shift == 0) value |= static_cast<uint32_t>(target_segment(record) & 0xFF) << 16;
            if (record.shift == -16) value >>= 16;
            if (record.shift == -8) value >>= 8;
            patch(record, value);
        } else {
            patch(record, offset);
        }
    }

    void note_start() {
        if (segment.reloc_offset == 0) segment.reloc_offset = static_cast<int64_t>(bytes.size());
    }

    // A relative branch to a label of the segment itself gets its
    // displacement now: the distance does not change when the segment moves.
    void write_own_branches() {
        for (auto& entry : segment.relocations) {
            relocate_address& record = *entry;
            if (!record.pc_relative || !record.external_ref || record.external_ref->resolved_segment != &segment)
                continue;
            record.done = 1;
            uint32_t value = 0;
            if (branch_displacement(record, external_target(record), value)) patch(record, value);
        }
    }

    void write_super(int type);
    void write_compact(bool external_records);
};

void body_writer::write_super(int type) {
    note_start();
    size_t start = bytes.size();
    bytes.push_back(omf::record_super);
    append_le(bytes, 0, 4);
    bytes.push_back(static_cast<uint8_t>(type));
    int counter = 0;
    auto& list = segment.relocations;
    for (size_t i = 0; i < list.size();) {
        relocate_address& first = *list[i];
        if (first.done || class_of(first) != type) {
            ++i;
            continue;
        }
        int page = first.offset >> 8;
        int skip = page - counter;
        for (; skip >= omf::super_skip_most; skip -= omf::super_skip_most)
            bytes.push_back(static_cast<uint8_t>(omf::super_skip + omf::super_skip_most));
        if (skip > 0) bytes.push_back(static_cast<uint8_t>(omf::super_skip + skip));
        size_t count_at = bytes.size();
        bytes.push_back(0);
        int count = 0;
        for (; i < list.size() && (list[i]->offset >> 8) == page; ++i) {
            relocate_address& record = *list[i];
            if (record.done || class_of(record) != type || count == omf::super_page_limit) continue;
            bytes.push_back(static_cast<uint8_t>(record.offset));
            record.done = 1;
            if (record.external_ref) patch_external(record, type);
            ++count;
        }
        bytes[count_at] = static_cast<uint8_t>(count - 1);
        counter = page + 1;
    }
    put_le(bytes.data() + start + 1, bytes.size() - start - 5, 4);
    segment.reloc_length += static_cast<int64_t>(bytes.size() - start);
}

// cRELOC for the internal records left, or cINTERSEG for the external ones.
void body_writer::write_compact(bool external_records) {
    for (auto& entry : segment.relocations) {
        relocate_address& record = *entry;
        if (record.done || (record.external_ref != nullptr) != external_records) continue;
        note_start();
        bytes.push_back(external_records ? omf::record_cinterseg : omf::record_creloc);
        bytes.push_back(record.byte_count);
        bytes.push_back(static_cast<uint8_t>(record.shift));
        append_le(bytes, record.offset, 2);
        if (external_records) {
            bytes.push_back(static_cast<uint8_t>(target_segment(record)));
            append_le(bytes, target_offset(record), 2);
            patch_external(record, class_cinterseg);
        } else {
            append_le(bytes, record.value, 2);
        }
        record.done = 1;
        segment.reloc_length += external_records ? omf::cinterseg_size : omf::creloc_size;
    }
}

}  // namespace

int64_t omf_body_capacity(const omf_segment& segment) {
    // LCONST, every record in its largest form, END, and room for the SUPER
    // record headers and page bytes.
    return omf::lconst_header_size + segment.object_length +
           omf::cinterseg_size * static_cast<int64_t>(segment.relocations.size()) + 1 + 1024;
}

int64_t build_omf_body(omf_segment& segment) {
    body_writer out{segment, {}};
    out.bytes.reserve(static_cast<size_t>(omf_body_capacity(segment)));
    out.bytes.push_back(omf::record_lconst);
    append_le(out.bytes, static_cast<uint64_t>(segment.object_length), 4);
    auto code = segment.object_code.begin();
    out.bytes.insert(out.bytes.end(), code, code + std::min<int64_t>(segment.object_length, segment.object_code.size()));
    out.bytes.resize(omf::lconst_header_size + segment.object_length, 0);
    segment.lconst_offset = omf::lconst_header_size;
    segment.lconst_length = segment.object_length;
    segment.reloc_offset = 0;
    segment.reloc_length = 0;

    for (auto& record : segment.relocations) record->done = 0;
    out.write_own_branches();
    std::array<int, super_type_count> counts{};
    for (auto& record : segment.relocations) {
        int type = class_of(*record);
        if (type >= 0 && !record->done) ++counts[static_cast<size_t>(type)];
    }
    auto super_pass = [&](int type) {
        if (counts[static_cast<size_t>(type)] > 0) out.write_super(type);
    };
    super_pass(omf::super_reloc2);
    super_pass(omf::super_reloc3);
    out.write_compact(false);
    super_pass(omf::super_interseg1);
    for (int n = 1; n <= omf::super_segment_limit; ++n) super_pass(omf::super_interseg_first + n);
    for (int n = 1; n <= omf::super_segment_limit; ++n) super_pass(omf::super_interseg_bank_first + n);
    out.write_compact(true);
    out.bytes.push_back(omf::record_end);

    segment.body_length = static_cast<int64_t>(out.bytes.size());
    if (segment.body_capacity < segment.body_length) segment.body_capacity = segment.body_length;
    out.bytes.resize(static_cast<size_t>(segment.body_capacity), 0);
    segment.body = std::move(out.bytes);
    return segment.body_length;
}

// External values patched straight into a binary project's object code.
// A record that cannot be patched is reported and skipped, and the others
// are still tried, so that one link shows every such problem; the link then
// fails, since the code would hold a wrong value.

#include "link/linker.h"
#include "link/omf_format.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

void report_branch(const char* direction, const relocate_address& record) {
    const source_line* line = record.line;
    std::string opcode = line ? line->opcode : std::string();
    std::string operand = line ? line->operand : std::string();
    std::string file = line && line->file ? line->file->name : std::string();
    console() << str_printf(
        "     => Error : Bad %s AM_PC_RELATIVE fixup for instruction '%s %s' (line %d, file '%s') during linking.\n",
        direction, opcode.c_str(), operand.c_str(), line ? line->line_number : 0, file.c_str());
    report_error_at(line, str_printf("branch to external label out of range %s", direction));
}

}  // namespace

// The distance counts from the byte after the operand. A one-byte operand at $1000 starts from
// $1001, so $1080 is 127 bytes ahead and accepted, while $1081 is refused.
bool branch_displacement(const relocate_address& record, uint32_t target, uint32_t& value) {
    int64_t from = static_cast<int64_t>(record.offset) + record.byte_count;
    int64_t to = target & 0xFFFF;
    int64_t forward_most = record.byte_count == 1 ? 127 : 32767;
    if (to >= from && to - from > forward_most) {
        report_branch("forward", record);
        return false;
    }
    // A signed displacement reaches one byte further back than forward: 128 for one byte, 32768
    // otherwise.
    if (to < from && from - to > forward_most + 1) {
        report_branch("backward", record);
        return false;
    }
    // A backward distance wraps: -2 becomes $FFFFFFFE, whose low byte $FE is the one-byte
    // displacement.
    value = static_cast<uint32_t>(to - from);
    return true;
}

int apply_binary_fixups(omf_segment& segment) {
    int failed = 0;
    uint32_t base = (segment.has_fixed_org ? segment.fixed_org : segment.org) & 0xFFFF;
    for (auto& entry : segment.relocations) {
        relocate_address& record = *entry;
        if (!record.external_ref) continue;
        uint32_t value = external_target(record);
        // The shift picks the part of the address to store: $E12345 gives $E123 with -8 and $E1
        // with -16.
        if (record.shift == -16) value >>= 16;
        if (record.shift == -8) value >>= 8;
        // The address goes in by copy and the displacement comes back in the same variable, so
        // both kinds of record share the write below.
        if (record.pc_relative && !branch_displacement(record, value, value)) {
            ++failed;
            continue;
        }
        if (record.offset < base) {
            console() << str_printf("     => Error : Can't relocate Address at %04X (Object Org Address is %04X).\n",
                                    record.offset, base);
            report_error_at(
                record.line,
                str_printf("cannot relocate the address at $%04X: it lies before the ORG $%04X", record.offset, base));
            ++failed;
            continue;
        }
        // The test above must come first: an offset below the base would wrap in this unsigned
        // subtraction.
        int64_t start = record.offset - base;
        // The write must fit both the declared length and the real buffer: two bytes at start 10
        // need a length of at least 12.
        if (start + record.byte_count > segment.object_length ||
            start + record.byte_count > static_cast<int64_t>(segment.object_code.size())) {
            console() << str_printf(
                "     => Error : Can't relocate Address at %04X (Object Length is %04X with Org Address %04X).\n",
                record.offset, static_cast<int>(segment.object_length), base);
            report_error_at(
                record.line,
                str_printf("cannot relocate the address at $%04X: it lies beyond the object code", record.offset));
            ++failed;
            continue;
        }
        put_le(segment.object_code.data() + start, value, record.byte_count);
        // The second copy, when the record points to one, gets the same value so that the two
        // agree.
        if (record.line_bytes) put_le(record.line_bytes, value, record.byte_count);
    }
    return failed;
}

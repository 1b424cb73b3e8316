// Relocation records of the current segment and their listing column.
#include <algorithm>
#include <new>

#include "codegen/encode.h"
#include "expr/expression.h"
#include "store/message.h"
#include "store/store.h"

// Records arrive nearly always in ascending offset order, so the common case
// appends; otherwise a binary search finds the place after the records of
// the same offset.
relocate_address* add_relocation(uint8_t byte_count, int8_t shift, uint16_t offset, uint16_t value,
                                 external* external_ref) {
    omf_segment* segment = get_current_segment();
    if (!segment) raise_error("No current segment to hold a relocate_address structure");
    return add_relocation(*segment, byte_count, shift, offset, value, external_ref);
}

// The segment's list owns the record; the returned pointer only borrows it. It stays usable when
// later insertions shift the list, because those move the owning pointers and not the record
// itself.
relocate_address* add_relocation(omf_segment& segment, uint8_t byte_count, int8_t shift, uint16_t offset,
                                 uint16_t value, external* external_ref) {
    std::unique_ptr<relocate_address> record;
    try {
        record = std::make_unique<relocate_address>();
    } catch (const std::bad_alloc&) {
        raise_error("Error : Can't allocate memory for relocate_address structure.");
    }
    record->byte_count = byte_count;
    record->shift = shift;
    record->offset = offset;
    record->value = value;
    record->external_ref = external_ref;
    // Taken before either branch moves `record` away, since the move leaves it null.
    relocate_address* raw = record.get();

    auto& list = segment.relocations;
    // The empty test must come first, as back() needs an element. An equal offset also appends, so
    // records of one offset keep their order of arrival.
    if (list.empty() || list.back()->offset <= offset) {
        list.push_back(std::move(record));
    } else {
        // With offsets 2, 5, 5, 9 and a new 5, the search stops at 9 and the record goes in before
        // it, after both older 5s.
        auto place = std::upper_bound(list.begin(), list.end(), offset,
                                      [](uint16_t o, const std::unique_ptr<relocate_address>& r) {
                                          return o < r->offset;
                                      });
        list.insert(place, std::move(record));
    }
    // Counted once the record is in the list, so an insertion that throws leaves the count
    // unchanged.
    ++segment.relocation_count;
    return raw;
}

// Only whether there is an external matters here, not which one.
relocation_column relocation_column_of(const expression_result& report) {
    return relocation_column::of(report.external_ref != nullptr, report.byte_count, report.shift);
}

std::string relocation_text(const expression_result& report) { return relocation_column_of(report).text(); }

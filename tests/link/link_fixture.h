// Hand-built projects for the linker and the OMF writers: segments with
// object code, labels at given addresses, externals and relocation records,
// with the console captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "source/source_file.h"
#include "store/records.h"
#include "store/store.h"
#include "support/segment_fixture.h"

struct link_project : captured_console {
    omf_project project;

    // A segment numbered `number` whose code is `length` bytes of `fill`, with
    // a master file `file_name` that owns the lines made for it.
    omf_segment& add_segment(int number, int64_t length, const std::string& name = "SEG",
                             const std::string& file_name = "prog.s", uint8_t fill = 0xEA) {
        auto segment = std::make_unique<omf_segment>();
        segment->segment_number = number;
        segment->object_length = length;
        segment->object_code.assign(static_cast<size_t>(length), fill);
        segment->segment_name = std::make_unique<std::string>(name);
        segment->load_name = std::make_unique<std::string>(name);
        auto file = std::make_unique<source_file>();
        file->name = file_name;
        file->path = "src/" + file_name;
        file->number = 1;
        segment->source_files.push_back(std::move(file));
        omf_segment& raw = *segment;
        project.segments.push_back(std::move(segment));
        project.segment_count = static_cast<int>(project.segments.size());
        return raw;
    }

    source_line& add_line(omf_segment& segment, int line_number, int64_t address = 0, int bank = 0) {
        source_line* line = make_source_line(*segment.source_files.front());
        line->line_number = line_number;
        line->address = address;
        line->bank = bank;
        return *line;
    }

    label* add_label(omf_segment& segment, const std::string& name, int64_t address, int bank = 0,
                     int global = 1, int line_number = 1) {
        auto entry = std::make_unique<label>();
        entry->name = name;
        entry->line = &add_line(segment, line_number, address, bank);
        entry->global = global;
        label* raw = table_add(segment.tab_label, std::move(entry));
        table_sort(segment.tab_label);
        return raw;
    }

    external* add_external(omf_segment& segment, const std::string& name, int line_number = 1) {
        auto entry = std::make_unique<external>();
        entry->name = name;
        entry->line = &add_line(segment, line_number);
        return table_add(segment.tab_external, std::move(entry));
    }

    // Records are added in ascending offset order by the tests.
    relocate_address& add_record(omf_segment& segment, int byte_count, int shift, uint16_t offset,
                                 uint16_t value, external* reference = nullptr) {
        auto record = std::make_unique<relocate_address>();
        record->byte_count = static_cast<uint8_t>(byte_count);
        record->shift = static_cast<int8_t>(shift);
        record->offset = offset;
        record->value = value;
        record->external_ref = reference;
        relocate_address& raw = *record;
        segment.relocations.push_back(std::move(record));
        ++segment.relocation_count;
        return raw;
    }

    // The external already resolved to `target` in segment `into`.
    external* resolved(omf_segment& from, omf_segment& into, const std::string& name, int64_t address, int bank = 0) {
        external* reference = add_external(from, name);
        reference->resolved_segment = &into;
        reference->resolved_label = add_label(into, name, address, bank);
        return reference;
    }
};

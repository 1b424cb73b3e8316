// A segment with hand-built lines, labels and externals, made current so
// that relocation records land in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "source/source_file.h"
#include "store/records.h"
#include "store/store.h"

struct codegen_fixture : ::testing::Test {
    omf_segment segment;
    source_file* file = nullptr;
    source_line* last = nullptr;

    codegen_fixture() {
        auto master = std::make_unique<source_file>();
        master->name = "prog.s";
        master->number = 1;
        set_source_files(segment, std::move(master));
        file = get_source_files(segment);
        set_current_segment(&segment);
    }
    ~codegen_fixture() override { set_current_segment(nullptr); }

    // Appends a line to the segment's chain.
    source_line& add_line(line_type type, const std::string& opcode, const std::string& operand = "") {
        source_line* line = make_source_line(*file);
        line->type = type;
        line->opcode = opcode;
        line->operand = operand;
        line->line_number = last ? last->line_number + 1 : 1;
        if (last) last->next = line;
        else file->first_line = line;
        last = line;
        return *line;
    }
    source_line& code(const std::string& opcode, const std::string& operand = "", char m = '1', char x = '1') {
        source_line& line = add_line(line_type::code, opcode, operand);
        line.m_flag = m;
        line.x_flag = x;
        return line;
    }

    // A label defined by a line of its own at bank:address (not in the chain).
    void add_label(const std::string& name, int64_t value) {
        source_line* line = make_source_line(*file);
        line->label = name;
        line->type = line_type::empty;
        line->bank = static_cast<int>(value >> 16);
        line->address = value & 0xFFFF;
        auto entry = std::make_unique<label>();
        entry->name = name;
        entry->line = line;
        table_add(segment.tab_label, std::move(entry));
        table_sort(segment.tab_label);
    }
    external* add_external(const std::string& name) {
        auto entry = std::make_unique<external>();
        entry->name = name;
        return table_add(segment.tab_external, std::move(entry));
    }
};

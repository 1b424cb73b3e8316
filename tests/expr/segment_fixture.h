// A hand-built segment for the operand and expression tests: one master file
// whose lines are made in chain order, with labels and externals as needed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "source/source_file.h"
#include "store/store.h"

class segment_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto master = std::make_unique<source_file>();
        master->name = "prog.s";
        master->number = 1;
        file = master.get();
        set_source_files(segment, std::move(master));
        set_console(&out);
    }
    void TearDown() override { set_console(nullptr); }

    // Appends a line to the chain.
    source_line* add_line(const std::string& label, const std::string& opcode, const std::string& operand,
                          line_type type = line_type::code) {
        source_line* line = make_source_line(*file);
        line->label = label;
        line->opcode = opcode;
        line->operand = operand;
        line->type = type;
        line->line_number = ++line_count;
        line->index = line_count;
        if (file->last_line)
            file->last_line->next = line;
        else
            file->first_line = line;
        file->last_line = line;
        return line;
    }

    // A label defined by a new line at bank:address; the table is kept sorted.
    source_line* add_label(const std::string& name, int bank, int64_t address) {
        source_line* line = add_line(name, "", "", line_type::empty);
        line->bank = bank;
        line->address = address;
        auto entry = std::make_unique<label>();
        entry->name = name;
        entry->line = line;
        table_add(segment.tab_label, std::move(entry));
        table_sort(segment.tab_label);
        return line;
    }

    void add_external(const std::string& name) {
        auto entry = std::make_unique<external>();
        entry->name = name;
        table_add(segment.tab_external, std::move(entry));
        table_sort(segment.tab_external);
    }

    void add_variable(const std::string& name, int64_t value) {
        auto entry = std::make_unique<variable>();
        entry->name = name;
        entry->value = value;
        table_add(segment.tab_variable, std::move(entry));
    }

    // The chain as "label opcode operand" texts, one per line.
    std::string chain_text() const {
        std::string text;
        for (const source_line* l = file->first_line; l; l = l->next)
            text += l->label + " " + l->opcode + " " + l->operand + "\n";
        return text;
    }

    omf_segment segment;
    source_file* file = nullptr;
    int line_count = 0;
    std::ostringstream out;
};

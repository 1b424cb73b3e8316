// A hand-built segment for the operand and expression tests: one master file
// whose lines are made in chain order, with labels and externals as needed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/segment_fixture.h"

class segment_fixture : public ::testing::Test, protected test_segment {
protected:
    // Appends a line to the chain.
    source_line* add_line(const std::string& label, const std::string& opcode, const std::string& operand,
                          line_type type = line_type::code) {
        source_line& line = append_line(type, label, opcode, operand);
        line.index = line.line_number;
        return &line;
    }

    // A label defined by a new line at bank:address; the table is kept sorted.
    source_line* add_label(const std::string& name, int bank, int64_t address) {
        source_line* line = add_line(name, "", "", line_type::empty);
        line->bank = bank;
        line->address = address;
        define_label(*line);
        return line;
    }

    void add_external(const std::string& name) {
        test_segment::add_external(name);
        table_sort(segment.tab_external);
    }

    // The chain as "label opcode operand" texts, one per line.
    std::string chain_text() const {
        std::string text;
        for (const source_line* l : lines()) text += l->label + " " + l->opcode + " " + l->operand + "\n";
        return text;
    }
};

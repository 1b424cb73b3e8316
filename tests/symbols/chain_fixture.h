// A segment with hand-built chains of classified lines, and the console
// captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/segment_fixture.h"

class chain_fixture : public ::testing::Test, protected test_segment {
protected:
    chain_fixture() : test_segment("main.s") {}

    // Appends a line to the chain; its line number counts the lines of its file.
    source_line* add(const std::string& label, const std::string& opcode, const std::string& operand,
                     line_type type, source_file* file = nullptr) {
        return &append_line(type, label, opcode, operand, file);
    }
    macro* add_macro(const std::string& name, std::vector<macro_line> lines) {
        auto body = std::make_unique<macro>();
        body->name = name;
        body->lines = std::move(lines);
        return table_add(segment.tab_macro, std::move(body));
    }
    // Replaces the chain by the lines of `text`, split and classified.
    int classify_text(const std::string& text) {
        build_vocabulary(segment);
        load_master(text, "main.s", "main.s");
        return classify_chain();
    }
    // "label operand" of every line, in chain order.
    std::vector<std::string> labels_and_operands() const {
        std::vector<std::string> all;
        for (const source_line* line : lines()) all.push_back(line->label + " " + line->operand);
        return all;
    }
    source_line* code(const std::string& label, const std::string& opcode, const std::string& operand) {
        return add(label, opcode, operand, line_type::code);
    }
};

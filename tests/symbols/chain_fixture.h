// A segment with hand-built chains of classified lines, and the console
// captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/store.h"

class chain_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        reset_store();
        set_console(&out);
        auto master = std::make_unique<source_file>();
        master->name = "main.s";
        master->number = 1;
        main_file = master.get();
        set_source_files(segment, std::move(master));
    }
    void TearDown() override { set_console(nullptr); }

    source_file* add_file(const std::string& name) {
        auto file = std::make_unique<source_file>();
        file->name = name;
        file->number = static_cast<int>(segment.source_files.size()) + 1;
        source_file* raw = file.get();
        add_source_file(segment, std::move(file));
        return raw;
    }

    // Appends a line to the chain; its line number counts the lines of its file.
    source_line* add(const std::string& label, const std::string& opcode, const std::string& operand,
                     line_type type, source_file* file = nullptr) {
        source_file& owner = file ? *file : *main_file;
        source_line* line = make_source_line(owner);
        line->label = label;
        line->opcode = opcode;
        line->operand = operand;
        line->type = type;
        line->line_number = ++owner.line_count;
        if (last) last->next = line;
        else main_file->first_line = line;
        last = line;
        return line;
    }
    macro* add_macro(const std::string& name, std::vector<macro_line> lines) {
        auto body = std::make_unique<macro>();
        body->name = name;
        body->lines = std::move(lines);
        return table_add(segment.tab_macro, std::move(body));
    }
    source_line* code(const std::string& label, const std::string& opcode, const std::string& operand) {
        return add(label, opcode, operand, line_type::code);
    }

    omf_segment segment;
    source_file* main_file = nullptr;
    source_line* last = nullptr;
    std::ostringstream out;
};

// The symbol stages cut operands with the operand tokenizer; cases that
// depend on it wait until it is built.
inline bool tokenizer_ready() {
    auto elements = split_operand("A+B", name_mode, nullptr);
    return elements && elements->size() == 3;
}

#define REQUIRE_TOKENIZER() \
    if (!tokenizer_ready()) GTEST_SKIP() << "operand tokenizer not built yet"

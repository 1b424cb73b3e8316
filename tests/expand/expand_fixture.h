// A segment whose master file holds hand-built lines, for the expansion tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "source/classify.h"
#include "source/source_file.h"
#include "store/message.h"
#include "store/store.h"

// The message of the error the action raises.
inline std::string raised_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const assembly_error& error) {
        return error.what();
    }
    return "(nothing raised)";
}

struct fields_row {
    std::string label, opcode, operand;
    line_type type = line_type::unknown;
};

class expand_fixture : public ::testing::Test {
protected:
    omf_segment segment;
    source_file* master = nullptr;
    std::ostringstream out;

    void SetUp() override {
        reset_store();
        set_console(&out);
        out.str("");
        line_count = 0;
        auto file = std::make_unique<source_file>();
        file->name = "prog.s";
        file->number = 1;
        master = file.get();
        set_source_files(segment, std::move(file));
        build_vocabulary(segment);
    }
    void TearDown() override { set_console(nullptr); }

    // Appends lines to the master file's chain; returns the first one added.
    source_line* add_lines(std::initializer_list<fields_row> rows) {
        source_line* first = nullptr;
        for (const fields_row& row : rows) {
            source_line* line = make_source_line(*master);
            line->line_number = ++line_count;
            line->label = row.label;
            line->opcode = row.opcode;
            line->operand = row.operand;
            line->type = row.type;
            if (master->last_line) master->last_line->next = line;
            else master->first_line = line;
            master->last_line = line;
            if (!first) first = line;
        }
        return first;
    }

    variable* add_variable(const std::string& name, int64_t value, const std::string& form) {
        auto entry = std::make_unique<variable>();
        entry->name = name;
        entry->value = value;
        entry->display_form = form;
        return table_add(segment.tab_variable, std::move(entry));
    }

    // "label opcode operand" of every line from `first` on, active ones only
    // when asked.
    static std::vector<std::string> texts(const source_line* first, bool active_only = false) {
        std::vector<std::string> result;
        for (; first; first = first->next)
            if (!active_only || first->active)
                result.push_back(first->label + "|" + first->opcode + "|" + first->operand);
        return result;
    }

    int line_count = 0;
};

// A segment whose master file holds hand-built lines, for the expansion tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/segment_fixture.h"

// The message of the error the action raises.
inline std::string raised_message(const std::function<void()>& action) {
    return raised(action, "(nothing raised)");
}

struct fields_row {
    std::string label, opcode, operand;
    line_type type = line_type::unknown;
};

class expand_fixture : public ::testing::Test, protected test_segment {
protected:
    void SetUp() override {
        start_again();
        build_vocabulary(segment);
    }

    // Appends lines to the master file's chain; returns the first one added.
    source_line* add_lines(std::initializer_list<fields_row> rows) {
        source_line* first = nullptr;
        for (const fields_row& row : rows) {
            source_line& line = append_line(row.type, row.label, row.opcode, row.operand);
            if (!first) first = &line;
        }
        return first;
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
};

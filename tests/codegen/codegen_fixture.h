// A segment with hand-built lines, labels and externals, made current so
// that relocation records land in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/segment_fixture.h"

struct codegen_fixture : ::testing::Test, test_segment {
    codegen_fixture() { make_current(); }

    // Appends a line to the segment's chain.
    source_line& add_line(line_type type, const std::string& opcode, const std::string& operand = "") {
        return append_line(type, "", opcode, operand);
    }
    source_line& code(const std::string& opcode, const std::string& operand = "", char m = '1', char x = '1') {
        source_line& line = add_line(line_type::code, opcode, operand);
        line.m_flag = m;
        line.x_flag = x;
        return line;
    }

    // A label defined by a line of its own at bank:address (not in the chain).
    // Labels of lines placed by ORG are absolute; others are relocatable.
    void add_label(const std::string& name, int64_t value, bool relocatable = false) {
        source_line* line = make_source_line(*master);
        line->org_active = relocatable ? 0 : 1;
        line->label = name;
        line->type = line_type::empty;
        line->bank = static_cast<int>(value >> 16);
        line->address = value & 0xFFFF;
        define_label(*line);
    }
};

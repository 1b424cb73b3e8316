// A segment of hand-built lines for the layout and data tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/data.h"
#include "support/segment_fixture.h"

struct layout_segment : test_segment {
    omf_project project;

    layout_segment() {
        master->path = "prog.s";
        make_current();
    }

    // Appends a line; `size` is what the sizing stages would have given it.
    source_line& add(line_type type, const std::string& label, const std::string& opcode,
                     const std::string& operand, int64_t size = 0) {
        source_line& line = append_line(type, label, opcode, operand);
        line.size = size;
        return line;
    }
    source_line& code(int64_t size, const std::string& label = "") {
        return add(line_type::code, label, "NOP", "", size);
    }
    source_line& directive(const std::string& opcode, const std::string& operand = "") {
        return add(line_type::directive, "", opcode, operand);
    }
    source_line& data(const std::string& opcode, const std::string& operand, const std::string& label = "") {
        return add(line_type::data, label, opcode, operand, -1);
    }
};

// The first `size` object bytes of the line, as "01 02 FF".
inline std::string object_text(const source_line& line) {
    std::string text;
    for (int64_t i = 0; i < line.size && i < static_cast<int64_t>(line.object.size()); ++i)
        text += str_printf("%s%02X", text.empty() ? "" : " ", line.object[i]);
    return text;
}

// One data line sized and built at $8000: its bytes, or the raised message.
struct built {
    std::vector<uint8_t> bytes;
    std::string text;
    std::string error;
};

inline built build_one(const std::string& opcode, const std::string& operand) {
    layout_segment s;
    source_line& line = s.data(opcode, operand);
    built result;
    result.error = raised([&] {
        compute_data_sizes(s.segment);
        line.address = line.object_address = 0x8000;
        build_data_lines(s.segment);
    });
    if (result.error.empty()) {
        result.bytes.assign(line.object.begin(), line.object.begin() + line.size);
        result.text = object_text(line);
    }
    return result;
}

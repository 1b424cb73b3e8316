// A segment of hand-built lines for the layout and data tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/data.h"
#include "source/source_file.h"
#include "store/message.h"
#include "store/records.h"
#include "store/store.h"

struct layout_segment {
    omf_segment segment;
    omf_project project;
    source_file* file = nullptr;
    source_line* last = nullptr;
    std::ostringstream out;

    layout_segment() {
        reset_store();
        set_console(&out);
        auto master = std::make_unique<source_file>();
        master->name = "prog.s";
        master->path = "prog.s";
        master->number = 1;
        file = master.get();
        set_source_files(segment, std::move(master));
        set_current_segment(&segment);
    }
    ~layout_segment() {
        set_current_segment(nullptr);
        set_console(nullptr);
    }

    // Appends a line; `size` is what the sizing stages would have given it.
    source_line& add(line_type type, const std::string& label, const std::string& opcode,
                     const std::string& operand, int64_t size = 0) {
        source_line* line = make_source_line(*file);
        line->type = type;
        line->label = label;
        line->opcode = opcode;
        line->operand = operand;
        line->size = size;
        line->line_number = last ? last->line_number + 1 : 1;
        if (last)
            last->next = line;
        else
            file->first_line = line;
        last = line;
        file->last_line = line;
        return *line;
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
    std::vector<source_line*> lines() {
        std::vector<source_line*> all;
        for (source_line* line = file->first_line; line; line = line->next) all.push_back(line);
        return all;
    }
};

// The message of the raised error, or "" when nothing was raised.
template <class Action>
std::string raised(Action action) {
    try {
        action();
    } catch (const assembly_error& error) {
        return error.what();
    }
    return {};
}

// The first `size` object bytes of the line, as "01 02 FF".
inline std::string object_text(const source_line& line) {
    std::string text;
    for (int64_t i = 0; i < line.size && i < static_cast<int64_t>(line.object.size()); ++i)
        text += str_printf("%s%02X", text.empty() ? "" : " ", line.object[i]);
    return text;
}

// Registers the line's label in tab_label, as the label stage would.
inline void define_label(layout_segment& s, source_line& line) {
    auto entry = std::make_unique<label>();
    entry->name = line.label;
    entry->line = &line;
    table_add(s.segment.tab_label, std::move(entry));
    table_sort(s.segment.tab_label);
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

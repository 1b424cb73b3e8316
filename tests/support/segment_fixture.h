// Test support shared by the unit tests: the console captured into a string,
// and a segment on a fresh store whose master file starts its single chain of
// lines, hand-built or loaded from text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/classify.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/message.h"
#include "store/records.h"
#include "store/store.h"

// The console written into `out` while the object lives; the output before
// it comes back afterwards.
struct captured_console {
    string_output out;
    text_output* previous = &console();

    captured_console() { set_console(&out); }
    ~captured_console() { set_console(previous); }
    captured_console(const captured_console&) = delete;
    captured_console& operator=(const captured_console&) = delete;
};

// A new line owned by `owner` with its fields set, not linked; its opcode's
// word is resolved as classification would.
inline source_line& new_line(source_file& owner, line_type type, const std::string& label,
                             const std::string& opcode, const std::string& operand) {
    source_line* line = make_source_line(owner);
    line->type = type;
    line->label = label;
    line->opcode = opcode;
    line->op = op_of(opcode);
    line->operand = operand;
    return *line;
}

// A segment on a fresh store, with the console captured. The master file
// (number 1) starts the chain; `last` is its end, kept as the master's
// `last_line` too. The segment is made current only when asked, and never is
// once the object is gone.
struct test_segment : captured_console {
    omf_segment segment;
    source_file* master = nullptr;
    source_line* last = nullptr;

    explicit test_segment(const std::string& master_name = "prog.s") { start_again(master_name); }
    ~test_segment() { set_current_segment(nullptr); }

    // Starts again on a fresh store and console with an empty master file;
    // the segment's tables stay as they are.
    void start_again(const std::string& master_name = "prog.s") {
        reset_store();
        set_console(&out);
        out.str("");
        auto file = std::make_unique<source_file>();
        file->name = master_name;
        file->number = 1;
        master = file.get();
        set_source_files(segment, std::move(file));
        last = nullptr;
    }

    void make_current() { set_current_segment(&segment); }

    // A further source file of the segment, numbered after the others.
    source_file& add_file(const std::string& name) {
        auto file = std::make_unique<source_file>();
        file->name = name;
        file->number = static_cast<int>(segment.source_files.size()) + 1;
        source_file& raw = *file;
        add_source_file(segment, std::move(file));
        return raw;
    }

    // Appends a new line, owned by `owner` (the master by default), to the end
    // of the chain; its line number counts the lines of its file. The index is
    // left to the stages that number lines.
    source_line& append_line(line_type type, const std::string& label, const std::string& opcode,
                             const std::string& operand, source_file* owner = nullptr) {
        source_file& file = owner ? *owner : *master;
        source_line* line = &new_line(file, type, label, opcode, operand);
        line->line_number = ++file.line_count;
        if (last)
            last->next = line;
        else
            master->first_line = line;
        last = master->last_line = line;
        return *line;
    }

    // Empties the chain and starts the master's line numbers again; the lines
    // made so far stay owned by their files.
    void restart_chain() {
        master->first_line = master->last_line = last = nullptr;
        master->line_count = 0;
    }

    // Replaces the master file by one loaded from `text`: the chain is its lines.
    source_file& load_master(const std::string& text, const std::string& path, const std::string& name) {
        auto loaded = load_source_text(text, path, name, 1);
        master = loaded.get();
        set_source_files(segment, std::move(loaded));
        for (last = master->first_line; last && last->next;) last = last->next;
        return *master;
    }
    // Classifies the whole chain; returns what classify_lines returns.
    int classify_chain() { return classify_lines(master->first_line, nullptr, segment, nullptr); }

    // Registers the line's label in tab_label, kept sorted, as the label
    // stage would.
    label* define_label(source_line& line) {
        auto entry = std::make_unique<label>();
        entry->name = line.label;
        entry->line = &line;
        label* added = table_add(segment.tab_label, std::move(entry));
        table_sort(segment.tab_label);
        return added;
    }
    external* add_external(const std::string& name) {
        auto entry = std::make_unique<external>();
        entry->name = name;
        return table_add(segment.tab_external, std::move(entry));
    }
    variable* add_variable(const std::string& name, int64_t value, const std::string& form = "") {
        auto entry = std::make_unique<variable>();
        entry->name = name;
        entry->value = value;
        entry->display_form = form;
        return table_add(segment.tab_variable, std::move(entry));
    }

    // Every line of the chain, in order.
    std::vector<source_line*> lines() const {
        std::vector<source_line*> all;
        for (source_line* line = master->first_line; line; line = line->next) all.push_back(line);
        return all;
    }
};

// The message of the error the action raises, or `none` when it raises none.
template <class Action>
std::string raised(Action&& action, const std::string& none = "") {
    try {
        action();
    } catch (const assembly_error& error) {
        return error.what();
    }
    return none;
}

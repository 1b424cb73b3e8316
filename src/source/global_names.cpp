#include <string>
#include <unordered_map>

#include "source/classify_steps.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

source_line* copy_or_raise(const source_line& line) {
    source_line* copy = copy_source_line(line);
    if (!copy)
        raise_error(str_printf("Impossible to allocate memory to Duplicate Line %d in Source file '%s'",
                               line.line_number, line.file ? line.file->path.c_str() : ""),
                    diagnostic_at(line, "out of memory while copying the line"));
    return copy;
}

// The labelled line becomes "label ENT" and its former contents move to an
// unlabelled copy right after it.
void split_off_global(source_line& line) {
    source_line* copy = copy_or_raise(line);
    copy->label.clear();
    set_opcode(line, "ENT");
    line.operand.clear();
    line.type = line_type::global;
    insert_lines_after(line, *copy, *copy);
}

// A name that no line defines gets a Global line of its own after its ENT.
void add_global_line(const global_entry& entry) {
    source_line* copy = copy_or_raise(*entry.line);
    copy->label = entry.name;
    copy->operand.clear();
    copy->type = line_type::global;
    insert_lines_after(*entry.line, *copy, *copy);
}

}  // namespace

// The first line of each label is found through one index of the chain, so
// the phase costs one walk whatever the number of names.
void define_global_names(source_line* chain, omf_segment& segment) {
    const int64_t count = table_count(segment.tab_global);
    if (count == 0) return;
    std::unordered_map<std::string, source_line*> first_with_label;
    for (source_line* line = chain; line; line = line->next)
        if (!line->label.empty()) first_with_label.emplace(line->label, line);

    for (int64_t position = 1; position <= count; ++position) {
        global_entry& entry = *table_get(segment.tab_global, position);
        auto found = first_with_label.find(entry.name);
        if (found == first_with_label.end()) {
            if (entry.line) add_global_line(entry);
        } else if (found->second->type != line_type::global) {
            split_off_global(*found->second);
        }
    }
}

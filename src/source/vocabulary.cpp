/*
 * Fills a segment's word tables from the fixed vocabulary, and sets or tests a line's opcode
 * through its id.
 */
#include "source/vocabulary.h"

#include "source/classify.h"
#include "store/store.h"

namespace {

// The words of one line type, in table order.
void fill(store_table<item>& table, line_type type) {
    for (const word& entry : vocabulary::words)
        if (entry.type == type) table_add(table, entry.name);
    table_sort(table);
}

}  // namespace

void build_vocabulary(omf_segment& segment) {
    fill(segment.tab_opcode, line_type::code);
    fill(segment.tab_data, line_type::data);
    fill(segment.tab_directive, line_type::directive);
    fill(segment.tab_direqu, line_type::equivalence);
}

void set_opcode(source_line& line, std::string_view opcode) {
    line.opcode = opcode;
    // The id is looked up from the text just stored, so the assignment above must come first.
    line.op = line.in_macro_definition ? op_id::none : op_of(line.opcode);
}

bool opcode_names(const source_line& line, op_id id) {
    // With op_id::none this matches any line without an id, whatever its text.
    if (line.op == id) return true;
    return line.in_macro_definition && same_name_folded(line.opcode, word_name(id));
}

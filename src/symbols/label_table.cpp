#include <strings.h>

#include "source/source_file.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

// Labels that define an address: not local or variable labels (renamed
// before), not equivalences or externals, not the lines of a macro
// definition written in the source, not a Lup's own lines.
bool defines_label(const source_line& line) {
    if (!line.active || line.label.empty() || line.label[0] == ':' || line.label[0] == ']') return false;
    if (line.type == line_type::equivalence || line.type == line_type::external) return false;
    if (line.hide_label == 1) return false;
    if (line.type == line_type::directive) {
        if (line.in_macro_definition == 1) return false;
        if (line.op == op_id::lup || line.op == op_id::lup_end)
            return false;
    }
    return true;
}

}  // namespace

void build_label_table(omf_segment& segment) {
    for (source_line* line : ordered_lines(segment)) {
        if (!defines_label(*line)) continue;
        auto entry = std::make_unique<label>();
        entry->name = line->label;
        entry->line = line;
        entry->global = line->type == line_type::global ? 1 : 0;
        table_add(segment.tab_label, std::move(entry));
    }
    table_sort(segment.tab_label);
}

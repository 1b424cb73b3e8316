#include "store/store.h"
#include "symbols/symbol_tables.h"

// One walk, the kinds apart: each table's build tests its own lines again.
symbol_lines gather_symbol_lines(omf_segment& segment) {
    symbol_lines lines;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active) continue;
        if (line->type == line_type::external) lines.externals.push_back(line);
        else if (line->type == line_type::equivalence) lines.equivalences.push_back(line);
        else if (line->type == line_type::variable) lines.variables.push_back(line);
    }
    return lines;
}

// tab_external is rebuilt from the active External lines, in chain order.
void build_external_table(omf_segment& segment, std::span<source_line* const> externals) {
    table_free(segment.tab_external);
    for (source_line* line : externals) {
        if (!line->active || line->type != line_type::external) continue;
        auto entry = std::make_unique<external>();
        entry->name = line->label;
        entry->line = line;
        table_add(segment.tab_external, std::move(entry));
    }
    table_sort(segment.tab_external);
}

void build_external_table(omf_segment& segment) { build_external_table(segment, gather_symbol_lines(segment).externals); }

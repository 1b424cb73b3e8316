#include "store/store.h"
#include "symbols/symbol_tables.h"

// tab_external is rebuilt from the active External lines, in chain order.
void build_external_table(omf_segment& segment) {
    table_free(segment.tab_external);
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->type != line_type::external) continue;
        auto entry = std::make_unique<external>();
        entry->name = line->label;
        entry->line = line;
        table_add(segment.tab_external, std::move(entry));
    }
    table_sort(segment.tab_external);
}

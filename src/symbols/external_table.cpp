#include "store/store.h"
#include "symbols/symbol_tables.h"

// tab_external is rebuilt from the active External lines, in chain order.
void build_external_table(omf_segment& segment) {
    table_free(segment.tab_external);
    source_file* master = get_source_files(segment);
    for (source_line* line = master ? master->first_line : nullptr; line; line = line->next) {
        if (!line->active || line->type != line_type::external) continue;
        auto entry = std::make_unique<external>();
        entry->name = line->label;
        entry->line = line;
        table_add(segment.tab_external, std::move(entry));
    }
    table_sort(segment.tab_external);
}

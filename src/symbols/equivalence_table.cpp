// tab_equivalence: the equivalences of the segment's lines, whose value
// texts are then rewritten until they name no equivalence.
#include <string>
#include <vector>

#include "expr/element.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

constexpr int max_changing_passes = 10;

// An equivalence read from a macro file has no line of its own.
diagnostic place_of(const equivalence& entry, std::string text) {
    return entry.line ? diagnostic_at(*entry.line, std::move(text)) : diagnostic_of_run(std::move(text));
}

// The value with every equivalence name replaced by "{" + its value + "}";
// `replaced` is set when some name was replaced.
std::string rebuild_value(const equivalence& entry, const store_table<equivalence>& table, bool& replaced) {
    auto elements = split_operand(entry.value, name_mode, entry.line);
    if (!elements) raise_error("Impossible to allocate memory for 'tab_element' table");
    std::string text;
    for (const std::string& element : *elements) {
        // A one-character separator element can never be a name.
        const bool separator = element.size() == 1 && is_separator(element[0], name_mode);
        const equivalence* named = separator ? nullptr : table_find(table, element);
        if (!named) {
            text += element;
            continue;
        }
        text += '{';
        text += named->value;
        text += '}';
        replaced = true;
        if (text.size() > max_substituted_length)
            raise_error(str_printf("Equivalence '%s' is longer than %zu characters once its equivalences are "
                                   "replaced",
                                   entry.name.c_str(), max_substituted_length),
                        place_of(entry, str_printf("equivalence '%s' is longer than %zu characters once its "
                                                   "equivalences are replaced",
                                                   entry.name.c_str(), max_substituted_length)));
    }
    return text;
}

// One pass over the table in order. Once a name has been replaced in the
// pass, every later entry of the pass takes its rebuilt text as well. An
// entry whose value names no equivalence and rebuilds to itself is `settled`:
// every later pass would rebuild it to the same text, so none does. The
// passes then cost the length of the values still changing.
// Returns the first entry that changed, or none.
const equivalence* rewrite_pass(store_table<equivalence>& table, std::vector<bool>& settled) {
    bool changed = false;
    const equivalence* first = nullptr;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        if (settled[i]) continue;
        equivalence& entry = *table.entries[i];
        bool replaced = false;
        std::string text = rebuild_value(entry, table, replaced);
        settled[i] = !replaced && text == entry.value;
        changed = changed || replaced;
        if (changed && !first) first = &entry;
        if (changed) entry.value = std::move(text);
    }
    return first;
}

}  // namespace

void build_equivalence_table(omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->type != line_type::equivalence || line->label.empty()) continue;
        auto entry = std::make_unique<equivalence>();
        entry->name = line->label;
        entry->value = line->operand;
        entry->line = line;
        table_add(segment.tab_equivalence, std::move(entry));
    }
    table_sort(segment.tab_equivalence);

    std::vector<bool> settled(segment.tab_equivalence.entries.size());
    int passes = 0;
    while (const equivalence* changed = rewrite_pass(segment.tab_equivalence, settled))
        if (++passes > max_changing_passes)
            raise_error(
                "Recursivity detected in Equivalence replacement",
                place_of(*changed, str_printf("equivalence '%s' is defined through itself", changed->name.c_str())));
}

// tab_equivalence: the equivalences of the segment's lines, whose value
// texts are then rewritten until they name no equivalence.
//
// The rewriting goes in passes over the table in order (rewrite_pass). When
// every value is written without blanks and closes its strings, a rebuilt
// text cuts into exactly the elements it was built from, so the passes can
// be followed on outlines of the values instead: plain text known by its
// length only, and the names still to replace. Only the outlines change from
// pass to pass; each value is written out once, when the passes are over, so
// a chain costs the length of its values rather than passes times that.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "expr/element.h"
#include "expr/element_cutter.h"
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

[[noreturn]] void refuse_long_value(const equivalence& entry) {
    raise_error(str_printf("Equivalence '%s' is longer than %zu characters once its equivalences are replaced",
                           entry.name.c_str(), max_substituted_length),
                place_of(entry, str_printf("equivalence '%s' is longer than %zu characters once its "
                                           "equivalences are replaced",
                                           entry.name.c_str(), max_substituted_length)));
}

[[noreturn]] void refuse_recursion(const equivalence& entry) {
    raise_error("Recursivity detected in Equivalence replacement",
                place_of(entry, str_printf("equivalence '%s' is defined through itself", entry.name.c_str())));
}

// The entry an element of a value names, if any. A one-character separator
// element can never be a name.
const equivalence* named_entry(std::string_view element, const store_table<equivalence>& table) {
    const bool separator = element.size() == 1 && is_separator(element[0], name_mode);
    return separator ? nullptr : table_find(table, element);
}

// The value with every equivalence name replaced by "{" + its value + "}";
// `replaced` is set when some name was replaced. `elements` is scratch room.
std::string rebuild_value(const equivalence& entry, const store_table<equivalence>& table,
                          std::vector<std::string_view>& elements, bool& replaced) {
    if (!split_operand_views(entry.value, name_mode, entry.line, elements))
        raise_error("Impossible to allocate memory for 'tab_element' table");
    std::string text;
    for (std::string_view element : elements) {
        const equivalence* named = named_entry(element, table);
        if (!named) {
            text += element;
            continue;
        }
        text += '{';
        text += named->value;
        text += '}';
        replaced = true;
        if (text.size() > max_substituted_length) refuse_long_value(entry);
    }
    return text;
}

// One pass over the table in order. Once a name has been replaced in the
// pass, every later entry of the pass takes its rebuilt text as well. An
// entry whose value names no equivalence and rebuilds to itself is `settled`:
// every later pass would rebuild it to the same text, so none does.
// Returns the first entry that changed, or none.
const equivalence* rewrite_pass(store_table<equivalence>& table, std::vector<bool>& settled,
                                std::vector<std::string_view>& elements) {
    bool changed = false;
    const equivalence* first = nullptr;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        if (settled[i]) continue;
        equivalence& entry = *table.entries[i];
        bool replaced = false;
        std::string text = rebuild_value(entry, table, elements, replaced);
        settled[i] = !replaced && text == entry.value;
        changed = changed || replaced;
        if (changed && !first) first = &entry;
        if (changed) entry.value = std::move(text);
    }
    return first;
}

void rewrite_in_passes(store_table<equivalence>& table) {
    std::vector<bool> settled(table.entries.size());
    std::vector<std::string_view> elements;
    int passes = 0;
    while (const equivalence* changed = rewrite_pass(table, settled, elements))
        if (++passes > max_changing_passes) refuse_recursion(*changed);
}

// A piece of an outline: plain text of `length` characters, or the name of
// the entry at position `named` of the table. In the outline of a value as
// written, plain text begins at `start` of that value.
struct piece {
    size_t start = 0;
    size_t length = 0;
    int named = -1;
};

void add_text(std::vector<piece>& pieces, size_t start, size_t length) {
    if (!pieces.empty() && pieces.back().named < 0)
        pieces.back().length += length;
    else
        pieces.push_back(piece{start, length, -1});
}

// An entry whose value names entries.
struct named_value {
    int position = 0;
    std::vector<piece> written;  // the value as written
    std::vector<piece> current;  // as the passes leave it; empty once it names none
    size_t length = 0;           // of the current text
};

// The outlines of the values that name entries, in table order, and the
// slot of each table position in them (-1: a value that names none).
struct outlines {
    std::vector<named_value> values;
    std::vector<int> slot_of;
};

// The position of a found entry: table_find gives the first entry of a name
// in the table's (sorted) order.
int position_of(const equivalence* entry, const store_table<equivalence>& table) {
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), entry->name,
                               [](const std::unique_ptr<equivalence>& e, const std::string& name) {
                                   return compare_names(e->name, name, false) < 0;
                               });
    while (it != table.entries.end() && it->get() != entry) ++it;
    if (it == table.entries.end())
        it = std::find_if(table.entries.begin(), table.entries.end(),
                          [entry](const std::unique_ptr<equivalence>& e) { return e.get() == entry; });
    return static_cast<int>(it - table.entries.begin());
}

// Outlines every value that names entries; false when some value has a
// blank between elements or a string left open (then only the text passes
// give its exact result and messages).
bool outline_values(const store_table<equivalence>& table, outlines& out) {
    std::vector<std::string_view> elements;
    std::vector<piece> pieces;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const std::string& value = table.entries[i]->value;
        if (!may_name_equivalence(value, table)) continue;
        elements.clear();
        pieces.clear();
        if (!cut_elements(value, name_mode, elements)) return false;
        size_t kept = 0;
        bool names = false;
        for (std::string_view element : elements) {
            kept += element.size();
            if (const equivalence* named = named_entry(element, table)) {
                pieces.push_back(piece{0, element.size(), position_of(named, table)});
                names = true;
            } else {
                add_text(pieces, static_cast<size_t>(element.data() - value.data()), element.size());
            }
        }
        if (kept != value.size()) return false;
        if (!names) continue;
        if (out.slot_of.empty()) out.slot_of.assign(table.entries.size(), -1);
        out.slot_of[i] = static_cast<int>(out.values.size());
        out.values.push_back(named_value{static_cast<int>(i), pieces, pieces, value.size()});
    }
    return true;
}

// One pass as rewrite_pass makes it, on the outlines: each value that still
// names entries takes the outlines of those entries as they stand, rebuilt
// earlier in this same pass or not. Values that name none rebuild to
// themselves. Returns the first entry that changed, or none.
const equivalence* outline_pass(const store_table<equivalence>& table, outlines& out) {
    const equivalence* first = nullptr;
    std::vector<piece> next;
    for (named_value& value : out.values) {
        if (value.current.empty()) continue;
        const equivalence& entry = *table.entries[static_cast<size_t>(value.position)];
        if (!first) first = &entry;
        next.clear();
        size_t length = 0;
        for (const piece& p : value.current) {
            if (p.named < 0) {
                add_text(next, 0, p.length);
                length += p.length;
                continue;
            }
            const int slot = out.slot_of[static_cast<size_t>(p.named)];
            add_text(next, 0, 1);
            if (slot < 0 || out.values[static_cast<size_t>(slot)].current.empty()) {
                const size_t named_length = slot < 0 ? table.entries[static_cast<size_t>(p.named)]->value.size()
                                                     : out.values[static_cast<size_t>(slot)].length;
                add_text(next, 0, named_length);
                length += named_length + 2;
            } else {
                const named_value& named = out.values[static_cast<size_t>(slot)];
                for (const piece& q : named.current)
                    if (q.named < 0)
                        add_text(next, 0, q.length);
                    else
                        next.push_back(q);
                length += named.length + 2;
            }
            add_text(next, 0, 1);
            if (length > max_substituted_length) refuse_long_value(entry);
        }
        value.length = length;
        const bool names = std::any_of(next.begin(), next.end(), [](const piece& p) { return p.named >= 0; });
        if (names)
            value.current.swap(next);
        else
            value.current.clear();
    }
    return first;
}

// The text of a value once every name in it is replaced, from the texts of
// the values it names (already written when they name entries themselves).
std::string written_text(const named_value& value, const store_table<equivalence>& table, const outlines& out,
                         const std::vector<std::string>& texts) {
    const std::string& as_written = table.entries[static_cast<size_t>(value.position)]->value;
    std::string text;
    text.reserve(value.length);
    for (const piece& p : value.written) {
        if (p.named < 0) {
            text.append(as_written, p.start, p.length);
            continue;
        }
        const int slot = out.slot_of[static_cast<size_t>(p.named)];
        text += '{';
        text += slot < 0 ? table.entries[static_cast<size_t>(p.named)]->value : texts[static_cast<size_t>(slot)];
        text += '}';
    }
    return text;
}

// Once the passes are over no value names an entry, and each one is its
// value as written with every name replaced, through as many levels as it
// takes, however the passes reached that. The values are written named ones
// first (the names form no cycle, or the passes would not have ended).
void write_values(store_table<equivalence>& table, const outlines& out) {
    std::vector<std::string> texts(out.values.size());
    std::vector<char> state(out.values.size(), 0);  // 0 to do, 1 its names under way, 2 written
    std::vector<int> stack;
    for (size_t root = 0; root < out.values.size(); ++root) {
        stack.push_back(static_cast<int>(root));
        while (!stack.empty()) {
            const size_t slot = static_cast<size_t>(stack.back());
            if (state[slot] == 0) {
                state[slot] = 1;
                for (const piece& p : out.values[slot].written) {
                    const int named = p.named < 0 ? -1 : out.slot_of[static_cast<size_t>(p.named)];
                    if (named >= 0 && state[static_cast<size_t>(named)] == 0) stack.push_back(named);
                }
                continue;
            }
            if (state[slot] == 1) texts[slot] = written_text(out.values[slot], table, out, texts);
            state[slot] = 2;
            stack.pop_back();
        }
    }
    for (size_t slot = 0; slot < out.values.size(); ++slot)
        table.entries[static_cast<size_t>(out.values[slot].position)]->value = std::move(texts[slot]);
}

void rewrite_values(store_table<equivalence>& table) {
    outlines out;
    if (!outline_values(table, out)) {
        rewrite_in_passes(table);
        return;
    }
    int passes = 0;
    while (const equivalence* changed = outline_pass(table, out))
        if (++passes > max_changing_passes) refuse_recursion(*changed);
    write_values(table, out);
}

bool names_equivalence(const source_line& line) {
    return line.active && line.type == line_type::equivalence && !line.label.empty();
}

}  // namespace

// A run after expansion passes over the lines already added without
// building an entry the store would drop (same name, same line).
void build_equivalence_table(omf_segment& segment, std::span<source_line* const> equivalences) {
    store_table<equivalence>& table = segment.tab_equivalence;
    bool added = false;
    for (source_line* line : equivalences) {
        if (!names_equivalence(*line)) continue;
        if (table.by_line.holds(line->label, line)) continue;
        auto entry = std::make_unique<equivalence>();
        entry->name = line->label;
        entry->value = line->operand;
        entry->line = line;
        added = table_add(table, std::move(entry)) || added;
    }
    // Sorting a sorted table that gained nothing would leave it as it is.
    if (added || !table.sorted) table_sort(table);
    rewrite_values(table);
}

void build_equivalence_table(omf_segment& segment) {
    std::vector<source_line*> equivalences;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (names_equivalence(*line)) equivalences.push_back(line);
    build_equivalence_table(segment, equivalences);
}

/*
 * Builds the symbol text in memory and hands it to write_requested_file in one piece. Each segment
 * yields one list, filled from its label table and its equate table, then sorted and freed of
 * duplicates. Binary output merges those lists into one, while OMF output prints them one after
 * another under headings. Equates are evaluated while the text is built, so labels need their
 * final bank and address by then.
 */
#include "output/symbol_file.h"

#include <algorithm>

#include "expr/expression.h"
#include "output/output_file.h"
#include "store/message.h"
#include "store/store.h"

namespace {

constexpr uint32_t address_mask = 0xFFFFFF;

bool is_made_up_name(const std::string& name) {
    return name.empty() || name[0] == ':' || name[0] == ']' || name.starts_with("anonid_");
}

// Compares the same two fields as symbol_same, so equal entries end up side by side, which
// std::unique needs to drop them.
bool symbol_less(const symbol_entry& a, const symbol_entry& b) {
    return a.value != b.value ? a.value < b.value : a.name < b.name;
}

bool symbol_same(const symbol_entry& a, const symbol_entry& b) { return a.value == b.value && a.name == b.name; }

void sort_symbols(std::vector<symbol_entry>& symbols) {
    std::sort(symbols.begin(), symbols.end(), symbol_less);
    symbols.erase(std::unique(symbols.begin(), symbols.end(), symbol_same), symbols.end());
}

void add_labels(omf_segment& segment, std::vector<symbol_entry>& symbols) {
    for (const auto& entry : segment.tab_label.entries) {
        const source_line* line = entry->line;
        if (!line || !line->active || line->address < 0 || line->from_local_label == 1) continue;
        if (is_made_up_name(entry->name)) continue;
        // Bank 1 with address 0x8000 gives 0x018000. Widening the bank before the shift keeps a
        // large one from overflowing, and the mask then drops what lies above 24 bits.
        int64_t value = (int64_t{line->bank} << 16) + line->address;
        symbols.push_back({static_cast<uint32_t>(value) & address_mask, entry->name});
    }
}

// An equate of a branch that conditional assembly left out stays in the
// table, but its line is off.
void add_equates(omf_segment& segment, std::vector<symbol_entry>& symbols) {
    for (const auto& entry : segment.tab_equivalence.entries) {
        source_line* line = entry->line;
        if (!line || !line->active || is_made_up_name(entry->name)) continue;
        expression_result result = evaluate_expression(entry->value, line, 3, segment);
        // A message means the expression gave no usable number, so the equate is passed over
        // without reporting anything.
        if (!result.message.empty()) continue;
        symbols.push_back({static_cast<uint32_t>(result.value) & address_mask, entry->name});
    }
}

void append_symbols(std::string& text, const std::vector<symbol_entry>& symbols) {
    // The value 0x01C000 prints as "01:C000".
    for (const symbol_entry& symbol : symbols)
        text += str_printf("%02X:%04X %s\n", symbol.value >> 16, symbol.value & 0xFFFF, symbol.name.c_str());
}

}  // namespace

std::vector<symbol_entry> segment_symbols(omf_segment& segment) {
    std::vector<symbol_entry> symbols;
    add_labels(segment, symbols);
    add_equates(segment, symbols);
    sort_symbols(symbols);
    return symbols;
}

std::string symbol_file_text(omf_project& project) {
    std::string text = "[labels]\n";
    if (!project.omf_output) {
        std::vector<symbol_entry> all;
        for (auto& segment : project.segments) {
            std::vector<symbol_entry> symbols = segment_symbols(*segment);
            all.insert(all.end(), symbols.begin(), symbols.end());
        }
        // Each list is sorted only within its own segment, so the merged one is sorted again,
        // which also drops symbols that several segments share.
        sort_symbols(all);
        append_symbols(text, all);
        return text;
    }
    for (auto& segment : project.segments) {
        std::vector<symbol_entry> symbols = segment_symbols(*segment);
        // A segment without symbols gets no heading either.
        if (symbols.empty()) continue;
        const bool named = segment->segment_name && !segment->segment_name->empty();
        const std::string& name = named ? *segment->segment_name : segment->output_name;
        text += str_printf("; segment %02X %s\n", segment->segment_number, name.c_str());
        append_symbols(text, symbols);
    }
    return text;
}

int write_symbol_file(const std::string& path, omf_project& project) {
    if (path.empty()) return 0;
    return write_requested_file("Symbol", path, symbol_file_text(project));
}

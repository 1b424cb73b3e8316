// The duplicate checks: a name defined twice as a label, twice as an
// equivalence, or both ways.
#include <utility>

#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

// An equivalence read from a macro file has no line: it is shown as coming
// from "(macro file)", line 0.
struct place {
    // Borrowed, not owned: it points to a literal or to the name that file_name_of gives.
    const char* file;
    int line;
};

place place_of(const source_line* line) {
    if (!line) return {"(macro file)", 0};
    return {file_name_of(*line), line->line_number};
}

// The diagnostic goes to the later definition and names the earlier one.
void report_duplicate(const char* kind, const std::string& name, const source_line* first, const source_line* second) {
    if (first && second && first->index > second->index) std::swap(first, second);
    std::string earlier = first ? str_printf(" (first defined at %s:%d)", first->file ? first->file->path.c_str() : "",
                                             first->line_number)
                                : std::string(" (first defined in a macro file)");
    std::string text = str_printf("duplicate %s '%s'%s", kind, name.c_str(), earlier.c_str());
    // A macro file entry has no line to attach an error to, so the diagnostic goes to whichever
    // definition has one, and to the run as a whole when neither does.
    if (second)
        report_error_at(*second, text);
    else if (first)
        report_error_at(*first, str_printf("duplicate %s '%s' (also defined in a macro file)", kind, name.c_str()));
    else
        report_diagnostic(severity::error, diagnostic_of_run(text));
}

// Compares each entry with the one before it, so equal names must be adjacent in the table to be
// found. Three entries of one name give two reports. `format` must take the name, then a file and
// a line twice, in that order.
template <class Entry>
int report_neighbours(const store_table<Entry>& table, const char* kind, const char* format) {
    int found = 0;
    // Positions count from 1, so the first pair is 1 and 2; a table of fewer than two entries
    // yields 0.
    for (int64_t i = 2; i <= table_count(table); ++i) {
        const Entry& before = *table_get(table, i - 1);
        const Entry& entry = *table_get(table, i);
        if (before.name != entry.name) continue;
        place a = place_of(before.line), b = place_of(entry.line);
        // The console text keeps table order, even where report_duplicate swaps the two.
        console() << str_printf(format, entry.name.c_str(), a.file, a.line, b.file, b.line);
        report_duplicate(kind, entry.name, before.line, entry.line);
        ++found;
    }
    return found;
}

}  // namespace

int check_duplicate_symbols(omf_segment& segment) {
    int found = report_neighbours(
        segment.tab_label, "label",
        "      => [Error] Found label name '%s' in both source files '%s' (line %d) and '%s' (line %d).\n");
    found += report_neighbours(
        segment.tab_equivalence, "equivalence",
        "      => [Error] Found label equivalence '%s' in both source files '%s' (line %d) and '%s' (line %d).\n");
    // Runs once per equivalence entry, not per name: a name held by two adjacent equivalences and
    // one label adds two here, on top of the one already counted between the equivalences.
    for (int64_t i = 1; i <= table_count(segment.tab_equivalence); ++i) {
        const equivalence* entry = table_get(segment.tab_equivalence, i);
        const label* same = table_find(segment.tab_label, entry->name);
        if (!same) continue;
        place a = place_of(entry->line), b = place_of(same->line);
        console() << str_printf(
            "      => [Error] Found equivalence and label '%s' in both source files '%s' (line %d) and '%s' (line "
            "%d).\n",
            entry->name.c_str(), a.file, a.line, b.file, b.line);
        report_duplicate("name (equivalence and label)", entry->name, entry->line, same->line);
        ++found;
    }
    return found;
}

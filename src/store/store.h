// The run-wide store: the parameter record, the current segment, the
// verbosity, the console and the generated-label counter, plus the actions on
// a segment's files, buffers and ten tables. Nothing else in the program keeps
// run-wide state.
//
// The action numbers are the shared vocabulary of the program; each function
// below performs the action of the same name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/text_output.h"

enum class store_action : int {
    reset_store = 1,
    free_store = 2,
    register_buffer = 3,
    unregister_buffer = 4,
    set_parameter = 10,
    get_parameter = 11,
    set_source_files = 15,
    get_source_files = 16,
    free_source_files = 17,
    set_current_segment = 18,
    get_current_segment = 19,
};

// Base action number of each table; its six actions are base + table_action.
enum class table_base : int {
    tab_opcode = 20,
    tab_data = 30,
    tab_directive = 40,
    tab_direqu = 50,
    tab_macro = 60,
    tab_label = 70,
    tab_variable = 80,
    tab_equivalence = 90,
    tab_external = 100,
    tab_global = 110,
};

enum class table_action : int {
    table_add = 0,
    table_count = 1,
    table_get = 2,
    table_sort = 3,
    table_find = 4,
    table_free = 5,
};

constexpr int store_action_number(table_base base, table_action action) {
    return static_cast<int>(base) + static_cast<int>(action);
}

static_assert(store_action_number(table_base::tab_global, table_action::table_free) == 115);

// ---- general actions -------------------------------------------------------

void reset_store();
void free_store();
void set_parameter(std::unique_ptr<parameter> record);
parameter& get_parameter();  // creates an empty record when none was set
bool has_parameter();
void set_current_segment(omf_segment* segment);
omf_segment* get_current_segment();
void register_buffer(omf_segment& segment, std::unique_ptr<std::string> buffer);
std::unique_ptr<std::string> unregister_buffer(omf_segment& segment, const std::string* buffer);
void set_source_files(omf_segment& segment, std::unique_ptr<source_file> file);
void add_source_file(omf_segment& segment, std::unique_ptr<source_file> file);
source_file* get_source_files(omf_segment& segment);
// The first line of the segment's single chain of lines, or none.
source_line* first_line_of(omf_segment& segment);

// The lines of a segment in chain order, to walk with a range for. Once the
// chain is final its lines are read from `line_order`: their addresses are
// known ahead, so the memory reads of many lines overlap, where following
// `next` waits for each record before it can ask for the following one.
// Before that (or outside the pipeline) a list is made on the spot.
//
// Walking the list, each step also asks for the record `line_lookahead`
// entries ahead: its first two cache lines (the walks' fields, then label,
// opcode, operand and comment), and its last one too for a walk that
// writes the fields there (addresses and banks). A walk's body is often
// long, so the processor alone overlaps the reads of few lines; asked
// early, a record that lies outside the cache is on its way by the time
// the walk gets there.
constexpr size_t line_lookahead = 12;
// Below this many lines (8 MB of records) the records stay in the cache
// from one walk to the next: asking ahead would cost steps and buy nothing.
constexpr size_t lines_worth_asking_ahead = 32768;

// `first`: the walks' fields alone, for a walk that reads nothing else.
enum class line_parts : uint8_t { first, head, head_and_tail };

template <line_parts parts>
inline void prefetch_line(const source_line* line) {
    const char* at = reinterpret_cast<const char*>(line);
    __builtin_prefetch(at);
    if constexpr (parts == line_parts::first) return;
    __builtin_prefetch(at + 64);
    if constexpr (parts == line_parts::head_and_tail) __builtin_prefetch(at + sizeof(source_line) - 64, 1);
}

template <line_parts parts>
class line_cursor {
public:
    // `last_ahead`: past the last entry that has one `line_lookahead` + 1 places after it.
    line_cursor(source_line* const* at, source_line* const* last_ahead) : at_(at), last_ahead_(last_ahead) {}
    source_line* operator*() const { return *at_; }
    line_cursor& operator++() {
        if (at_ < last_ahead_) prefetch_line<parts>(at_[line_lookahead + 1]);
        ++at_;
        return *this;
    }
    bool operator!=(const line_cursor& other) const { return at_ != other.at_; }

private:
    source_line* const* at_;
    source_line* const* last_ahead_;
};

// For a walk along `next`: lines made one after the other lie next to each
// other, and a chain mostly runs through them in that order, so the record
// `line_lookahead` places further in memory is asked for ahead. A guess:
// asking for memory that holds no line costs nothing but the asking.
inline void prefetch_neighbour(const source_line* line) {
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(line) + line_lookahead * sizeof(source_line)));
}

class ordered_line_list {
public:
    explicit ordered_line_list(omf_segment& segment);

protected:
    std::vector<source_line*> made_;
    std::span<source_line* const> lines_;
};

template <line_parts parts = line_parts::head>
class ordered_lines : ordered_line_list {
public:
    explicit ordered_lines(omf_segment& segment) : ordered_line_list(segment) {}
    line_cursor<parts> begin() const {
        const size_t n = lines_.size();
        if (n < lines_worth_asking_ahead) return {lines_.data(), lines_.data()};
        for (size_t i = 0; i <= line_lookahead; ++i) prefetch_line<parts>(lines_[i]);
        return {lines_.data(), lines_.data() + n - line_lookahead - 1};
    }
    line_cursor<parts> end() const { return {lines_.data() + lines_.size(), nullptr}; }
};

// Calls `visit` with each line of the segment in chain order: from the
// chain-order list once there is one (with the records asked for ahead),
// along `next` before (where a list would cost a walk of its own).
template <class Visit>
void for_each_line(omf_segment& segment, Visit&& visit) {
    if (!segment.line_order.empty()) {
        for (source_line* line : ordered_lines(segment)) visit(*line);
        return;
    }
    for (source_line* line = first_line_of(segment); line; line = line->next) visit(*line);
}
void free_source_files(omf_segment& segment);

// The project and the temporary segment of the run are held by the store, so
// that the error path can still list the current segment after a raise.
omf_project* hold_project(std::unique_ptr<omf_project> project);
void release_project();
// Set when the process ends right after the run: the project released last
// is then left for the exit to reclaim instead of being freed record by
// record. Runs inside a longer process (tests, fuzzing) leave it unset.
void leave_memory_to_exit(bool leave);
omf_segment* hold_temporary_segment(std::unique_ptr<omf_segment> segment);
void release_temporary_segment();

// Which diagnostics the run gives besides its console lines; set from the
// command line, read where errors and warnings are reported.
struct diagnostic_settings {
    bool diagnostics_gnu = false;  // --diagnostics=gnu: "file:line: error: text" on standard error
    bool warnings = false;         // -W: the assembler's warnings
    bool warn_unused = false;      // -Wunused: labels defined and never used
    std::string master_path;       // the source file named on the command line
};

// The files the run read and wrote, each noted once in the parameter record
// (nothing is noted while there is none), for the dependency file.
void note_file_read(const std::string& path);
void note_file_written(const std::string& path);

// Run-wide settings kept by the store.
diagnostic_settings& diagnostic_options();
text_output& diagnostics_stream();
void set_diagnostics_stream(text_output* stream);  // none: standard error
int get_verbosity();
void set_verbosity(int verbosity);
text_output& console();
void set_console(text_output* stream);  // none: standard output
int64_t& anonid_counter();

// ---- tables ----------------------------------------------------------------

// How each entry type orders and searches its table.
template <class Entry> struct table_rules;
template <> struct table_rules<item> {
    static constexpr bool fold_case = true, find_unsorted = false;
};
template <> struct table_rules<macro> {
    static constexpr bool fold_case = false, find_unsorted = false;
};
template <> struct table_rules<label> {
    static constexpr bool fold_case = false, find_unsorted = false;
};
template <> struct table_rules<variable> {
    static constexpr bool fold_case = false, find_unsorted = true;
};
template <> struct table_rules<equivalence> {
    static constexpr bool fold_case = false, find_unsorted = true;
};
template <> struct table_rules<external> {
    static constexpr bool fold_case = false, find_unsorted = true;
};
template <> struct table_rules<global_entry> {
    static constexpr bool fold_case = false, find_unsorted = false;
};

// Orders names byte by byte, ASCII letters folded to capitals when asked.
int compare_names(std::string_view a, std::string_view b, bool fold_case);

inline char folded_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether two names are equal when ASCII letters are folded to capitals.
inline bool same_name_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (folded_letter(a[i]) != folded_letter(b[i])) return false;
    return true;
}

// Whether name `a` comes before name `b` in a table of `Entry`: what
// compare_names answers, inline for the tables that do not fold letters.
template <class Entry>
bool name_before(std::string_view a, std::string_view b) {
    if constexpr (table_rules<Entry>::fold_case) return compare_names(a, b, true) < 0;
    else return a < b;  // bytes as unsigned char, then the shorter first
}

// Rebuilds the name index of a sorted table: each name maps to its first
// entry in list order.
template <class Entry>
void index_entries(store_table<Entry>& table) {
    constexpr bool fold = table_rules<Entry>::fold_case;
    table.index.reset(table.entries.size(), fold);
    for (const auto& entry : table.entries) table.index.emplace(entry.get());
}

template <class Entry>
int64_t table_count(const store_table<Entry>& table) {
    return static_cast<int64_t>(table.entries.size());
}

// One-based position; none outside 1..count.
template <class Entry>
Entry* table_get(const store_table<Entry>& table, int64_t position) {
    if (position < 1 || position > table_count(table)) return nullptr;
    return table.entries[static_cast<size_t>(position - 1)].get();
}

// The first eight bytes of a name as a number that orders as the bytes do,
// a shorter name padded with zeros: names whose numbers differ are in the
// order of their numbers, and only names with equal numbers need comparing
// in full.
inline uint64_t name_prefix(std::string_view name) {
    if (name.size() >= 8) {
        uint64_t bytes;
        std::memcpy(&bytes, name.data(), sizeof bytes);
        return __builtin_bswap64(bytes);  // the first byte highest
    }
    uint64_t key = 0;
    const size_t n = std::min<size_t>(name.size(), 8);
    for (size_t i = 0; i < n; ++i) key |= uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
    return key;
}

// A stable sort of entries by name, bytes as unsigned char and then the
// shorter first, comparing the prefix numbers of the names' first eight
// bytes and of the eight after them (0 for a name of eight bytes or fewer)
// where they differ: names that share their first eight bytes (generated
// names do) are mostly told apart by the second number.
template <class Entry>
void sort_by_exact_name(std::vector<std::unique_ptr<Entry>>& entries) {
    struct keyed {
        uint64_t prefix;
        uint64_t second;
        size_t position;
    };
    std::vector<keyed> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string_view name = entries[i]->name;
        keys.push_back({name_prefix(name), name.size() > 8 ? name_prefix(name.substr(8)) : 0, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const keyed& a, const keyed& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (a.second != b.second) return a.second < b.second;
        return entries[a.position]->name < entries[b.position]->name;
    });
    std::vector<std::unique_ptr<Entry>> sorted;
    sorted.reserve(entries.size());
    for (const keyed& k : keys) sorted.push_back(std::move(entries[k.position]));
    entries.swap(sorted);
}

template <class Entry>
void table_sort(store_table<Entry>& table) {
    if (table.entries.empty()) return;
    if constexpr (table_rules<Entry>::fold_case) {
        std::stable_sort(table.entries.begin(), table.entries.end(),
                         [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
                             return name_before<Entry>(a->name, b->name);
                         });
    } else {
        sort_by_exact_name(table.entries);
    }
    table.sorted = true;
    index_entries(table);
}

// Once sorted, the first entry of that name in name order, by the index.
// Before a sort only variables, equivalences and externals are found (first
// entry of that name in list order).
template <class Entry>
Entry* table_find(const store_table<Entry>& table, std::string_view name) {
    if (table.sorted) {
        return table.index.find(name);
    }
    if constexpr (table_rules<Entry>::find_unsorted) {
        for (const auto& e : table.entries)
            if (e->name == name) return e.get();
    }
    return nullptr;
}

// Appends an entry built by the caller (macro, label, variable, external).
// A table that is already sorted stays sorted: the entry goes after the
// entries of the same name.
template <class Entry>
Entry* table_add(store_table<Entry>& table, std::unique_ptr<Entry> entry) {
    Entry* raw = entry.get();
    if (table.sorted) {
        auto it = std::upper_bound(table.entries.begin(), table.entries.end(), raw,
                                   [](const Entry* e, const std::unique_ptr<Entry>& other) {
                                       return name_before<Entry>(e->name, other->name);
                                   });
        table.entries.insert(it, std::move(entry));
        table.index.emplace(raw);  // an earlier entry of the name stays first
    } else {
        table.entries.push_back(std::move(entry));
    }
    return raw;
}

template <class Entry>
void table_free(store_table<Entry>& table) {
    table.entries.clear();
    table.keys.clear();
    table.index.clear();
    table.by_line.clear();
    table.sorted = false;
}

// Vocabulary tables: adds a copy of the name unless it is present (any case).
void table_add(store_table<item>& table, std::string_view name);
// tab_equivalence: an entry with the same name and defining line is dropped
// (`by_line` finds the entries that have a line, `keys` the names of those
// that have none).
equivalence* table_add(store_table<equivalence>& table, std::unique_ptr<equivalence> entry);
// tab_global: adds the name unless it is present (byte comparison).
void table_add(store_table<global_entry>& table, std::string_view name, source_line* line);

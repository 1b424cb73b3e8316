#include "store/store.h"

#include "link/project.h"
#include "store/address_checker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

struct run_state {
    std::unique_ptr<omf_project> project;
    std::unique_ptr<omf_segment> temporary_segment;
    std::unique_ptr<parameter> parameter_record;
    omf_segment* current_segment = nullptr;
    int verbosity = 0;
    int64_t anonid_counter = 1;
    text_output* console = &standard_output();
    text_output* diagnostics = &standard_error();
    diagnostic_settings diagnostic_options;
    // When the process ends with the run, the project released last is kept
    // whole: the exit hands its memory back at once, where freeing every line
    // record and text one by one is a long walk. Still reachable from here,
    // it is no leak; a later release frees it.
    bool leave_to_exit = false;
    omf_project* released_project = nullptr;
};

run_state& state() {
    static run_state s;
    return s;
}

constexpr size_t buffer_slot_count = 1024;

// The room labels are made in: blocks taken whole and kept for the life of
// the process, and the records freed, on a list the next labels take
// first. A record costs a few steps where an allocation of its own costs
// a search of the allocator's lists.
class label_room {
public:
    void* take() {
        if (free_) return std::exchange(free_, free_->next_free);
        if (used_ == block_records) {
            blocks_.push_back(std::make_unique_for_overwrite<record[]>(block_records));
            used_ = 0;
        }
        return &blocks_.back()[used_++];
    }
    void give_back(void* at) { free_ = ::new (at) record{free_}; }

private:
    union record {
        record* next_free;
        alignas(label) unsigned char bytes[sizeof(label)];
    };
    static constexpr size_t block_records = 1024;
    std::vector<std::unique_ptr<record[]>> blocks_;
    size_t used_ = block_records;
    record* free_ = nullptr;
};

// Never destroyed: the project the run state holds may free its labels at
// exit, after the room would have gone.
label_room& labels_room() {
    static label_room& room = *new label_room;
    return room;
}

}  // namespace

// A build with the address checker gives every label an allocation of its
// own, so that a label used after it is freed is still caught.
constexpr bool labels_pooled = !built_with_address_checker;

void* label::operator new(size_t size) {
    if (!labels_pooled || size != sizeof(label)) return ::operator new(size);
    return labels_room().take();
}

void label::operator delete(void* record, size_t size) noexcept {
    if (!labels_pooled || size != sizeof(label)) return ::operator delete(record);
    labels_room().give_back(record);
}

constinit text_arena line_texts;

namespace {

// Before main, so before any line: slot 0 names the empty text.
[[maybe_unused]] const bool empty_text_named = (line_texts.name_empty_text(), true);

}  // namespace

void reset_store() {
    run_state& s = state();
    s.parameter_record.reset();
    s.current_segment = nullptr;
    s.anonid_counter = 1;
}

// The texts of the run go with its last line: a run inside a longer
// process (tests, fuzzing) starts the next one on an empty arena.
void free_store() {
    release_project();
    release_temporary_segment();
    state().parameter_record.reset();
    reset_store();
    if (!line_texts.held()) line_texts.release();
}

omf_project* hold_project(std::unique_ptr<omf_project> project) {
    release_project();
    state().project = std::move(project);
    return state().project.get();
}

void release_project() {
    run_state& s = state();
    if (!s.project) return;
    for (auto& segment : s.project->segments)
        if (segment.get() == s.current_segment) s.current_segment = nullptr;
    std::unique_ptr<omf_project> previous(s.released_project);
    s.released_project = nullptr;
    free_project(previous);
    if (s.leave_to_exit) s.released_project = s.project.release();
    else free_project(s.project);
}

void leave_memory_to_exit(bool leave) { state().leave_to_exit = leave; }

omf_segment* hold_temporary_segment(std::unique_ptr<omf_segment> segment) {
    release_temporary_segment();
    state().temporary_segment = std::move(segment);
    return state().temporary_segment.get();
}

void release_temporary_segment() {
    if (!state().temporary_segment) return;
    free_segment(state().temporary_segment);
}

void set_parameter(std::unique_ptr<parameter> record) { state().parameter_record = std::move(record); }

parameter& get_parameter() {
    if (!state().parameter_record) state().parameter_record = std::make_unique<parameter>();
    return *state().parameter_record;
}

bool has_parameter() { return state().parameter_record != nullptr; }

namespace {

// `kind` tells the two lists apart in the one set of the paths noted.
void note_once(std::vector<std::string>& files, char kind, const std::string& path) {
    if (get_parameter().files_noted.insert(kind + path).second) files.push_back(path);
}

}  // namespace

void note_file_read(const std::string& path) {
    if (has_parameter()) note_once(get_parameter().files_read, 'r', path);
}

void note_file_written(const std::string& path) {
    if (has_parameter()) note_once(get_parameter().files_written, 'w', path);
}

void set_current_segment(omf_segment* segment) { state().current_segment = segment; }
omf_segment* get_current_segment() { return state().current_segment; }

void register_buffer(omf_segment& segment, std::unique_ptr<std::string> buffer) {
    for (auto& slot : segment.buffer_slots)
        if (!slot) {
            slot = std::move(buffer);
            return;
        }
    if (segment.buffer_slots.size() < buffer_slot_count) segment.buffer_slots.push_back(std::move(buffer));
}

std::unique_ptr<std::string> unregister_buffer(omf_segment& segment, const std::string* buffer) {
    for (auto& slot : segment.buffer_slots)
        if (slot.get() == buffer) return std::move(slot);
    return nullptr;
}

void set_source_files(omf_segment& segment, std::unique_ptr<source_file> file) {
    segment.source_files.clear();
    segment.source_files.push_back(std::move(file));
}

void add_source_file(omf_segment& segment, std::unique_ptr<source_file> file) {
    segment.source_files.push_back(std::move(file));
}

source_file* get_source_files(omf_segment& segment) {
    return segment.source_files.empty() ? nullptr : segment.source_files.front().get();
}

source_line* first_line_of(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    return master ? master->first_line : nullptr;
}

ordered_line_list::ordered_line_list(omf_segment& segment) {
    if (!segment.line_order.empty()) {
        lines_ = segment.line_order;
        return;
    }
    for (source_line* line = first_line_of(segment); line; line = line->next) made_.push_back(line);
    lines_ = made_;
}

void free_source_files(omf_segment& segment) { segment.source_files.clear(); }

int get_verbosity() { return state().verbosity; }
void set_verbosity(int verbosity) { state().verbosity = verbosity; }
text_output& console() { return *state().console; }
void set_console(text_output* stream) { state().console = stream ? stream : &standard_output(); }
diagnostic_settings& diagnostic_options() { return state().diagnostic_options; }
text_output& diagnostics_stream() { return *state().diagnostics; }
void set_diagnostics_stream(text_output* stream) {
    state().diagnostics = stream ? stream : &standard_error();
}
int64_t& anonid_counter() { return state().anonid_counter; }

int compare_names(std::string_view a, std::string_view b, bool fold_case) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(fold_case ? folded_letter(a[i]) : a[i]);
        unsigned char cb = static_cast<unsigned char>(fold_case ? folded_letter(b[i]) : b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

size_t folded_name_hash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(folded_letter(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool same_folded_name(std::string_view a, std::string_view b) { return same_name_folded(a, b); }

namespace {

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = folded_letter(c);
    return key;
}

}  // namespace

void table_add(store_table<item>& table, std::string_view name) {
    if (!table.keys.insert(folded(name)).second) return;
    auto entry = std::make_unique<item>();
    entry->name = std::string(name);
    table_add<item>(table, std::move(entry));
}

equivalence* table_add(store_table<equivalence>& table, std::unique_ptr<equivalence> entry) {
    // Same name and same defining line: the entry is already there.
    if (entry->line) {
        if (table.by_line.holds(entry->name, entry->line)) return nullptr;
        equivalence* added = table_add<equivalence>(table, std::move(entry));
        table.by_line.add(added);
        return added;
    }
    if (!table.keys.insert(entry->name).second) return nullptr;
    return table_add<equivalence>(table, std::move(entry));
}

void table_add(store_table<global_entry>& table, std::string_view name, source_line* line) {
    if (!table.keys.insert(std::string(name)).second) return;
    auto entry = std::make_unique<global_entry>();
    entry->name = std::string(name);
    entry->line = line;
    table.entries.push_back(std::move(entry));
}

// The records every stage works on: the run's parameter record, source files
// and lines, symbol table entries, macros, projects, segments and relocation
// records. Plain data; the stages that own each field fill it in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/compact_bytes.h"
#include "store/compact_string.h"
#include "store/op_id.h"
#include "store/relocation_column.h"
#include "store/source_text.h"
#include "store/text_arena.h"

struct source_file;
struct source_line;
struct macro;
struct variable;
struct external;
struct relocate_address;
struct omf_segment;
struct file_information_hold;
struct project_source_files;

// The kind of a source line, decided by line classification.
enum class line_type : uint8_t {
    unknown = 0,
    comment = 1,
    directive = 2,
    equivalence = 3,
    variable = 4,
    code = 5,
    data = 6,
    macro = 7,
    empty = 8,
    global = 9,
    external = 10,
};

// A message placed at a line of a file, for the diagnostics an editor reads:
// `file` is the path as given on the command line or as the including line
// makes it, `line` 0 when no line is concerned, `text` in plain words.
struct diagnostic {
    std::string file;
    int line = 0;
    std::string text;
};

// A name given a value on the command line (-D NAME=VALUE).
struct name_definition {
    std::string name;
    std::string value;
};

// The run's parameter record: folders, date texts, listing name and the
// message buffer. Its texts are growable strings.
struct parameter {
    std::string source_folder;
    std::array<std::string, 4> date_text;
    std::string listing_file_name;
    std::string output_folder;
    std::string error_buffer;
    std::vector<name_definition> definitions;  // -D, in command-line order
    std::string symbol_file;                   // --symbols FILE, or empty
    std::vector<std::string> files_read;       // every input file read, in order, once each
    std::vector<std::string> files_written;    // every output file written, in order, once each
    std::unordered_set<std::string> files_noted;  // "r" or "w" and the path, for each noted once
};

// A name and a value: entries of the vocabulary tables.
struct item {
    std::string name;
    int64_t value = 0;
};

// One line of a segment. Lines are owned by a source file (see
// `source_file::owned_lines`) and chained through `next`. Fields are grouped
// by size, so that the record has no holes. Addresses are 16-bit with their
// bank apart, so 32 bits hold them; sizes and operand values stay 64-bit,
// as a DS count or an operand may be any value until a check refuses it.
struct alignas(64) source_line {
    // The first 64 bytes hold what the whole-segment walks test and the
    // layout passes change, so that a walk reads one cache line per line.
    source_line* next = nullptr;
    // The operand's form, read once for the size and encoding passes and
    // owned by the pass loop's table (codegen/operand_form.h); none outside
    // the passes.
    struct operand_form* form = nullptr;
    int64_t size = -1;
    int64_t operand_value = -1;
    int32_t address = -1;     // 0 to $10000, or -1 before the address walk
    int32_t full_value = -1;  // the low 24 bits of the operand, or -1
    int cond_depth = 0;
    line_type type = line_type::unknown;
    // The word the opcode names, resolved once by line classification and
    // kept in step wherever the opcode changes later; none for any other
    // opcode and for the lines classification leaves alone (comments, empty
    // lines, the lines of a macro definition written in the source).
    op_id op = op_id::none;
    uint8_t address_mode = 0;
    std::array<uint8_t, 4> operand_bytes{};
    // Flags. Bytes, not bits: a bit field costs an instruction on every test.
    bool in_macro_definition = false;
    bool from_source = true;
    bool active = true;
    bool no_direct_page = false;
    bool direct_page = false;
    bool from_local_label = false;
    bool hide_label = false;
    bool in_dum = false;
    bool org_active = false;
    bool relocated = false;
    char m_flag = '?';
    char x_flag = '?';
    uint8_t opcode_byte = 0;

    // The other 64: the texts are handles into the run's text arena (see
    // text_arena.h), 4 bytes each, the raw text a handle and a size.
    compact_string label;
    compact_string opcode;
    compact_string operand;
    compact_string comment;
    source_text text;
    compact_bytes object;
    int line_number = 0;
    source_file* file = nullptr;
    // The one reference a line of each kind has, so that they share a place:
    // the macro a call line (type macro) calls, the variable a variable line
    // sets, the record of a code line's external operand. Each is read only on
    // lines of its kind.
    union {
        struct macro* macro = nullptr;
        variable* variable_ref;
        relocate_address* external_relocation;
    };
    int index = 0;
    // The object position, where an ORG has moved the assembly address away
    // from it. Past 2^31 it is held as a number with the same low 16 bits
    // that is no address: all that its users take from it.
    int32_t object_address = 0;
    // Bits 16 and up of the address the walk gave: the value of a label keeps
    // them in 32 bits, so 16 of them hold all that is ever read.
    int16_t bank = 0;
    relocation_column relocation_text;
    // Macro parameters, for messages: a call line holds the number of
    // parameters it gives and the highest ]n its body uses; a line of an
    // expansion holds the number its call gives (not_from_call on any other
    // line) and the highest ]n it uses itself.
    uint8_t parameters_given = 0;   // at most 8: a call with more is refused
    uint8_t highest_parameter = 0;  // ]1 to ]8, or 0
    uint8_t call_parameters_given = not_from_call;
    static constexpr uint8_t not_from_call = 0xFF;
};

// A macro call or a directive that expansion made, not the source: it is
// neither listed nor part of the object code.
inline bool made_by_expansion_only(const source_line& line) {
    return (line.type == line_type::macro || line.type == line_type::directive) && !line.from_source;
}

static_assert(offsetof(source_line, label) == 64, "the walks' fields fill the first cache line");
static_assert(sizeof(source_line) == 128 && alignof(source_line) == 64, "a record is two cache lines");

// The line records of one file, kept in blocks that never move: a line's
// address stays valid while lines are added. One allocation serves many
// lines, and lines made one after the other lie next to each other. Records
// are built in place when added and destroyed with the arena.
class line_arena {
public:
    // Lines view the run's text arena: it is kept while any arena of lines lives.
    line_arena() { line_texts.hold(); }
    line_arena(const line_arena&) = delete;
    line_arena& operator=(const line_arena&) = delete;
    ~line_arena();
    source_line* add();  // a new record with every field at its initial value
    // Room for `count` more records in one block, for the lines of a file
    // whose number is known before they are made.
    void reserve(size_t count);
    void drop_last();    // destroys the record added last
    size_t size() const { return count_; }

private:
    struct block {
        source_line* records = nullptr;
        size_t capacity = 0;
        size_t used = 0;  // never 0: a block is made for a record and goes with its last one
    };
    // The rare part of `add`, apart so that `add` stays short.
    void add_block();
    std::vector<block> blocks_;
    size_t count_ = 0;
    size_t next_capacity_ = 0;  // the size of the next block, when reserved

public:
    // Walks the records in the order they were added, giving a pointer to each.
    class iterator {
    public:
        iterator(const std::vector<block>* blocks, size_t block, size_t record)
            : blocks_(blocks), block_(block), record_(record) {}
        source_line* operator*() const { return (*blocks_)[block_].records + record_; }
        iterator& operator++() {
            if (++record_ == (*blocks_)[block_].used) {
                ++block_;
                record_ = 0;
            }
            return *this;
        }
        bool operator==(const iterator& other) const { return block_ == other.block_ && record_ == other.record_; }

    private:
        const std::vector<block>* blocks_;
        size_t block_;
        size_t record_;
    };
    iterator begin() const { return iterator(&blocks_, 0, 0); }
    iterator end() const { return iterator(&blocks_, blocks_.size(), 0); }
};

// A loaded file. It owns every line record made from it, and every line
// copied or inserted with one of its lines as the template, so that releasing
// the segment's files releases all its lines at once.
struct source_file {
    std::string path;
    std::string name;
    int number = 0;
    std::string text;
    // A large text is named where it is by slots of the run's text arena; a
    // short one is copied there, and `text` still holds it as read.
    adopted_text text_slots;
    int line_count = 0;
    source_line* first_line = nullptr;
    source_line* last_line = nullptr;
    line_arena owned_lines;
    // The lines of an expansion that use a ]n their call does not give, with
    // the macro whose body they come from: the few lines whose messages name
    // it (see `source_line::call_parameters_given`).
    std::vector<std::pair<const source_line*, const struct macro*>> short_calls;
};

// Entry of tab_label. A segment makes one for every label it defines, so
// they are made in blocks the store keeps (store.cpp) rather than each in
// an allocation of its own.
struct label {
    std::string name;
    source_line* line = nullptr;
    int global = 0;

    static void* operator new(size_t size);
    static void operator delete(void* record, size_t size) noexcept;
};

// Entry of tab_equivalence.
struct equivalence {
    std::string name;
    std::string value;
    source_line* line = nullptr;
};

// Entry of tab_external.
struct external {
    std::string name;
    source_line* line = nullptr;
    omf_segment* resolved_segment = nullptr;
    label* resolved_label = nullptr;
};

// Entry of tab_variable.
struct variable {
    std::string name;
    int64_t value = 0;
    std::string display_form;  // "$%X", "#$%X", "#%d" or "%d"; empty until first assigned
};

// Entry of tab_global: a name declared by an ENT line.
struct global_entry {
    std::string name;
    source_line* line = nullptr;
};

// One body line of a macro.
struct macro_line {
    std::string label;
    std::string opcode;
    std::string operand;
    std::string comment;
};

// Entry of tab_macro.
struct macro {
    std::string name;
    std::string file_name;
    int mac_line = 0;
    std::vector<macro_line> lines;
    int highest_parameter = 0;  // the highest ]n its body uses; every one when it reads ]0
};

// An address of the object code that needs relocation or an external value.
struct relocate_address {
    uint8_t byte_count = 0;
    int8_t shift = 0;
    uint16_t offset = 0;
    uint16_t value = 0;
    int pc_relative = 0;
    source_line* line = nullptr;
    external* external_ref = nullptr;
    uint8_t* line_bytes = nullptr;
    int done = 0;
};

// One MAP directive of a link file.
struct rom_section {
    uint32_t start = 0;
    uint32_t end = 0;
    std::string name;
};

// Hashing and equality of table names, either exact or with ASCII letters
// folded to capitals; the table sets which when it builds its index. The
// exact forms are inline: names are short and looked up on nearly every
// line, so a call and a general-purpose hash would cost more than the work.
size_t folded_name_hash(std::string_view name);
bool same_folded_name(std::string_view a, std::string_view b);

// Reads the name 8 bytes at a time (a last, overlapping word for the tail;
// short names in two or three reads), each word mixed in by a multiply.
inline size_t exact_name_hash(std::string_view name) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xFF51AFD7ED558CCDull;
    const char* p = name.data();
    const size_t n = name.size();
    auto load64 = [](const char* at) {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    auto load32 = [](const char* at) {
        uint32_t w;
        std::memcpy(&w, at, sizeof w);
        return uint64_t{w};
    };
    auto mix = [](uint64_t h, uint64_t w) {
        h = (h ^ w) * k2;
        return h ^ (h >> 32);
    };
    uint64_t h = k1 ^ (n * k2);
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) h = mix(h, load64(p + i));
        if (i < n) h = mix(h, load64(p + n - 8));
    } else if (n >= 4) {
        h = mix(h, (load32(p) << 32) | load32(p + n - 4));
    } else if (n > 0) {
        const uint64_t w = (uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                           (uint64_t{static_cast<unsigned char>(p[n >> 1])} << 8) |
                           static_cast<unsigned char>(p[n - 1]);
        h = mix(h, w);
    }
    h ^= h >> 29;
    h *= k1;
    return static_cast<size_t>(h ^ (h >> 32));
}

struct name_hash {
    bool fold_case = false;
    size_t operator()(std::string_view name) const {
        return fold_case ? folded_name_hash(name) : exact_name_hash(name);
    }
};
// Names of up to 16 bytes are compared in two overlapping reads of each
// (or the first, middle and last byte under 4), without a call.
inline bool same_exact_name(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    auto equal64 = [](const char* x, const char* y) {
        uint64_t u, v;
        std::memcpy(&u, x, sizeof u);
        std::memcpy(&v, y, sizeof v);
        return u == v;
    };
    auto equal32 = [](const char* x, const char* y) {
        uint32_t u, v;
        std::memcpy(&u, x, sizeof u);
        std::memcpy(&v, y, sizeof v);
        return u == v;
    };
    if (n > 16) return std::memcmp(p, q, n) == 0;
    if (n >= 8) return equal64(p, q) && equal64(p + n - 8, q + n - 8);
    if (n >= 4) return equal32(p, q) && equal32(p + n - 4, q + n - 4);
    if (n == 0) return true;
    return p[0] == q[0] && p[n >> 1] == q[n >> 1] && p[n - 1] == q[n - 1];
}

struct name_equal {
    bool fold_case = false;
    bool operator()(std::string_view a, std::string_view b) const {
        return fold_case ? same_folded_name(a, b) : same_exact_name(a, b);
    }
};

// The slots of an open-addressing table (each with a `hash`, 0 when empty)
// placed again by linear probing in `slots`, all empty, whose size is a
// power of two: the step of growing such a table.
template <class slot_type>
void place_slots_again(const std::vector<slot_type>& old, std::vector<slot_type>& slots) {
    const size_t mask = slots.size() - 1;
    for (const slot_type& s : old) {
        if (!s.hash) continue;
        size_t i = s.hash & mask;
        while (slots[i].hash) i = (i + 1) & mask;
        slots[i] = s;
    }
}

// Maps each name to one entry: an open-addressing table of slots holding a
// 32-bit hash (0: empty) and the entry, so that a look-up reaches the entry
// only on a hash match. Before hashing, a name longer or shorter than every
// name added, or beginning with a character no name begins with, is known
// absent without touching the table. Entries' names never change once added.
template <class Entry>
class name_index {
public:
    // Empties the index and makes room for `expected` names.
    void reset(size_t expected, bool fold_case) {
        fold_ = fold_case;
        size_t size = 16;
        while (size < expected * 2) size *= 2;
        slots_.assign(size, slot{});
        forget_names();
    }
    void clear() {
        slots_.clear();
        forget_names();
    }
    // False when no name of the index can be `name`.
    bool may_hold(std::string_view name) const {
        if (name.size() < shortest_ || name.size() > longest_) return false;
        return name.empty() || has_first_character(static_cast<unsigned char>(name[0]));
    }
    // find for many names at once: `found[i]` is the entry of `names[i]`, or
    // none. Each step runs over all the names before the next one (hashes,
    // then the slots they lead to, then the entries found there), so that
    // the memory reads for different names overlap instead of queueing.
    void find_all(std::span<const std::string_view> names, std::span<Entry*> found,
                  std::vector<uint32_t>& hashes) const {
        hashes.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) hashes[i] = may_hold(names[i]) ? hash_of(names[i]) : 0;
        const size_t mask = slots_.size() - 1;
        for (size_t i = 0; i < names.size(); ++i) {
            found[i] = nullptr;
            if (!hashes[i]) continue;
            for (size_t k = hashes[i] & mask; slots_[k].hash; k = (k + 1) & mask)
                if (slots_[k].hash == hashes[i]) {
                    found[i] = slots_[k].entry;
                    break;
                }
        }
        // A first entry of the same hash but another name: the full look-up.
        for (size_t i = 0; i < names.size(); ++i)
            if (found[i] && !name_equal{fold_}(found[i]->name, names[i])) found[i] = find(names[i], hashes[i]);
    }
    // The characters names of the index begin with, one bit each (bit c % 64
    // of word c / 64).
    const std::array<uint64_t, 4>& first_characters() const { return first_characters_; }
    Entry* find(std::string_view name) const { return may_hold(name) ? find(name, hash_of(name)) : nullptr; }

private:
    Entry* find(std::string_view name, uint32_t hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask; slots_[i].hash; i = (i + 1) & mask)
            if (slots_[i].hash == hash && name_equal{fold_}(slots_[i].entry->name, name)) return slots_[i].entry;
        return nullptr;
    }

public:
    // Adds the entry under its name unless the name is there already.
    void emplace(Entry* entry) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const uint32_t hash = hash_of(entry->name);
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i].hash; i = (i + 1) & mask)
            if (slots_[i].hash == hash && name_equal{fold_}(slots_[i].entry->name, entry->name)) return;
        slots_[i] = slot{hash, entry};
        ++used_;
        note_name(entry->name);
    }

    // The entry of `name` when there is one; otherwise none, and the entry
    // `make` gives (whose name must be `name`) is added under it: one hash
    // and one probe where find and then emplace would take two.
    template <class Make>
    Entry* find_or_add(std::string_view name, Make&& make) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const uint32_t hash = hash_of(name);
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i].hash; i = (i + 1) & mask)
            if (slots_[i].hash == hash && name_equal{fold_}(slots_[i].entry->name, name)) return slots_[i].entry;
        slots_[i] = slot{hash, make()};
        ++used_;
        note_name(name);
        return nullptr;
    }

private:
    struct slot {
        uint32_t hash = 0;
        Entry* entry = nullptr;
    };
    uint32_t hash_of(std::string_view name) const {
        const uint64_t hash = name_hash{fold_}(name);
        const uint32_t folded = static_cast<uint32_t>(hash) ^ static_cast<uint32_t>(hash >> 32);
        return folded ? folded : 1;
    }
    bool has_first_character(unsigned char c) const { return (first_characters_[c >> 6] >> (c & 63)) & 1; }
    void mark_first_character(unsigned char c) { first_characters_[c >> 6] |= uint64_t{1} << (c & 63); }
    // A folding index finds a name by its first letter in either case.
    void note_name(std::string_view name) {
        shortest_ = std::min(shortest_, name.size());
        longest_ = std::max(longest_, name.size());
        if (name.empty()) return;
        const unsigned char c = static_cast<unsigned char>(name[0]);
        mark_first_character(c);
        if (fold_ && c >= 'a' && c <= 'z') mark_first_character(static_cast<unsigned char>(c - 'a' + 'A'));
        if (fold_ && c >= 'A' && c <= 'Z') mark_first_character(static_cast<unsigned char>(c - 'A' + 'a'));
    }
    void forget_names() {
        used_ = 0;
        shortest_ = SIZE_MAX;
        longest_ = 0;
        first_characters_ = {};
    }
    void grow() {
        std::vector<slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, slot{});
        place_slots_again(old, slots_);
    }
    std::vector<slot> slots_;
    size_t used_ = 0;
    size_t shortest_ = SIZE_MAX;
    size_t longest_ = 0;
    std::array<uint64_t, 4> first_characters_{};
    bool fold_ = false;
};

// The entries that have a defining line, found by it: an open-addressing
// table of entries (none: an empty slot) placed by the line's address.
// Several entries may share a line. Entries' names and lines never change
// once added.
template <class Entry>
class line_index {
public:
    void clear() {
        slots_.clear();
        used_ = 0;
    }
    // Whether an entry of that name and line was added.
    bool holds(std::string_view name, const source_line* line) const {
        if (slots_.empty()) return false;
        const size_t mask = slots_.size() - 1;
        for (size_t i = slot_of(line) & mask; slots_[i]; i = (i + 1) & mask)
            if (slots_[i]->line == line && slots_[i]->name == name) return true;
        return false;
    }
    void add(Entry* entry) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        place(entry);
        ++used_;
    }

private:
    static size_t slot_of(const source_line* line) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(line) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void place(Entry* entry) {
        const size_t mask = slots_.size() - 1;
        size_t i = slot_of(entry->line) & mask;
        while (slots_[i]) i = (i + 1) & mask;
        slots_[i] = entry;
    }
    void grow() {
        std::vector<Entry*> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, nullptr);
        for (Entry* entry : old)
            if (entry) place(entry);
    }
    std::vector<Entry*> slots_;
    size_t used_ = 0;
};

// A store table: entries in list order; once sorted, the list itself is kept
// in name order, and `index` maps each name to its first entry in that order.
template <class Entry>
struct store_table {
    std::vector<std::unique_ptr<Entry>> entries;
    bool sorted = false;
    std::unordered_set<std::string> keys;  // duplicate test of the tables that have one
    name_index<Entry> index;
    line_index<Entry> by_line;  // tab_equivalence: the entries that have a line
};

struct omf_segment {
    std::string source_path;
    uint16_t kind = 0x1000;
    uint32_t bank_size = 0x10000;
    uint32_t org = 0;
    int align = 0;
    int reserved_space = 0;
    std::unique_ptr<std::string> load_name;
    std::unique_ptr<std::string> segment_name;
    int file_index = 0;
    int segment_number = 0;
    int has_fixed_org = 0;
    uint32_t fixed_org = 0;
    int is_relocatable = 0;
    int relocation_count = 0;
    std::vector<std::unique_ptr<relocate_address>> relocations;  // ascending offset
    std::string output_name;
    int64_t object_length = 0;
    std::vector<uint8_t> object_code;
    int header_length = 0;
    std::array<uint8_t, 1024> header{};
    int64_t body_capacity = 0;
    int64_t body_length = 0;
    std::vector<uint8_t> body;
    int64_t lconst_offset = 0;
    int64_t lconst_length = 0;
    int64_t reloc_offset = 0;
    int64_t reloc_length = 0;
    int header_tail_length = 0;
    std::array<uint8_t, 1024> header_tail{};

    // Store state: buffers, files and the ten tables of the segment.
    std::vector<std::unique_ptr<std::string>> buffer_slots;
    std::vector<std::unique_ptr<source_file>> source_files;
    store_table<item> tab_opcode;
    store_table<item> tab_data;
    store_table<item> tab_directive;
    store_table<item> tab_direqu;
    store_table<macro> tab_macro;
    store_table<label> tab_label;
    store_table<variable> tab_variable;
    store_table<equivalence> tab_equivalence;
    store_table<external> tab_external;
    store_table<global_entry> tab_global;
    // The first slot of the run's text arena whose chunks hold only texts
    // made since the segment began; none when no one noted it.
    size_t first_text_slot = SIZE_MAX;
    // The lines in chain order, gathered once macro and Lup expansion are
    // done and the chain no longer changes, for as long as the segment is
    // assembled; empty otherwise (see `ordered_lines`).
    std::vector<source_line*> line_order;
};

struct omf_project {
    uint8_t file_type = 0;
    uint16_t aux_type = 0;
    int express_load = 0;
    int file_count = 0;
    std::vector<std::string> file_names;
    std::vector<std::unique_ptr<std::string>> file_sections;
    std::vector<int32_t> file_orgs;
    std::vector<int32_t> file_ends;
    std::vector<rom_section> rom_sections;
    std::unique_ptr<std::string> rom_input;
    std::unique_ptr<std::string> rom_output;
    int segment_count = 0;
    std::vector<std::unique_ptr<omf_segment>> segments;  // list order
    int64_t omf_capacity = 0;
    std::vector<uint8_t> omf_image;
    int64_t omf_length = 0;
    int omf_output = 0;
    int binary_output = 0;
    int named_binary = 0;
    // While set, the file-information record is kept here and written once.
    std::shared_ptr<file_information_hold> held_information;
    // While set, the project's source files as found on disk, for the writers.
    std::shared_ptr<project_source_files> held_sources;
};

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>

#include "source/source_file.h"

#include "store/big_blocks.h"
#include "store/store.h"

namespace {

// Blocks grow from a few lines for a short include up to the lines one huge
// page holds (10,922).
constexpr size_t first_block_lines = 32;
constexpr size_t largest_block_lines = huge_page_bytes / sizeof(source_line);

// The bytes of a block of `capacity` records: a block of a huge page's lines
// or more takes whole huge pages, the few bytes past the last record included.
size_t block_bytes(size_t capacity) {
    const size_t bytes = capacity * sizeof(source_line);
    if (capacity < largest_block_lines) return bytes;
    return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
}

// Records for at least `capacity` lines; `capacity` becomes what the block holds.
source_line* allocate_records(size_t& capacity) {
    size_t bytes = block_bytes(capacity);
    void* records = allocate_big_block(bytes);
    capacity = bytes / sizeof(source_line);
    return static_cast<source_line*>(records);
}

void release_records(source_line* records, size_t capacity) { release_big_block(records, block_bytes(capacity)); }

}  // namespace

line_arena::~line_arena() {
    for (block& b : blocks_) {
        std::destroy_n(b.records, b.used);
        release_records(b.records, b.capacity);
    }
    line_texts.let_go();
}

void line_arena::reserve(size_t count) {
    if (!blocks_.empty() && blocks_.back().capacity - blocks_.back().used >= count) return;
    next_capacity_ = count;
}

// The block after a reservation holds just the records reserved; any other
// doubles the last one, up to a limit, so that a short include costs little
// and a long chain of made lines few allocations.
void line_arena::add_block() {
    size_t capacity = next_capacity_ != 0 ? next_capacity_
                      : blocks_.empty()   ? first_block_lines
                                          : std::min(blocks_.back().capacity * 2, largest_block_lines);
    blocks_.reserve(blocks_.size() + 1);
    source_line* records = allocate_records(capacity);
    blocks_.push_back(block{records, capacity, 0});
    next_capacity_ = 0;
}

source_line* line_arena::add() {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity || next_capacity_ != 0) add_block();
    block& last = blocks_.back();
    // Default-initialised, not value-initialised: every field has its initial
    // value written by its own initialiser, and nothing clears the whole
    // record first.
    source_line* line = ::new (static_cast<void*>(last.records + last.used)) source_line;
    ++last.used;
    ++count_;
    return line;
}

void line_arena::drop_last() {
    if (count_ == 0) return;
    block& last = blocks_.back();
    std::destroy_at(last.records + last.used - 1);
    --last.used;
    --count_;
    if (last.used == 0) {
        release_records(last.records, last.capacity);
        blocks_.pop_back();
    }
}

source_line* make_source_line(source_file& owner) {
    source_line* line = owner.owned_lines.add();
    line->file = &owner;
    return line;
}

namespace {

// A copy of a line that uses a ]n its call does not give names the same macro.
void copy_short_call(const source_line& line, source_line& copy) {
    if (line.call_parameters_given == source_line::not_from_call || line.highest_parameter <= line.call_parameters_given)
        return;
    auto& calls = line.file->short_calls;
    for (size_t i = 0, n = calls.size(); i < n; ++i)
        if (calls[i].first == &line) {
            calls.emplace_back(&copy, calls[i].second);
            return;
        }
}

}  // namespace

// Lines are copied only during classification, before any line has an
// address or object bytes.
source_line* copy_source_line(const source_line& line) {
    if (!line.file) return nullptr;
    try {
        source_line* copy = make_source_line(*line.file);
        *copy = line;
        copy->from_local_label = 0;
        copy->org_active = 0;
        copy->object_address = 0;
        if (copy->type == line_type::code) copy->external_relocation = nullptr;
        copy->next = nullptr;
        copy_short_call(line, *copy);
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

source_line* new_source_line(const std::string& label, const source_line& t) {
    if (!t.file) return nullptr;
    try {
        source_line* line = make_source_line(*t.file);
        line->type = line_type::empty;
        line->label = label;
        line->index = t.index;
        line->line_number = t.line_number;
        line->in_macro_definition = t.in_macro_definition;
        line->from_source = t.from_source;
        line->active = t.active;
        line->no_direct_page = t.no_direct_page;
        line->direct_page = t.direct_page;
        line->hide_label = t.hide_label;
        line->in_dum = t.in_dum;
        line->cond_depth = t.cond_depth;
        line->m_flag = t.m_flag;
        line->x_flag = t.x_flag;
        line->bank = t.bank;
        line->address = t.address;
        line->operand_value = t.operand_value;
        line->full_value = t.full_value;
        line->address_mode = t.address_mode;
        line->relocated = t.relocated;
        line->relocation_text = t.relocation_text;
        line->size = 0;
        return line;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void insert_lines_after(source_line& line, source_line& inserted, source_line& last) {
    last.next = line.next;
    line.next = &inserted;
}

std::string new_anonid() { return std::string(next_anonid().view()); }

anonid_text next_anonid() {
    static constexpr std::string_view prefix = "anonid_";
    anonid_text name;
    std::memcpy(name.text, prefix.data(), prefix.size());
    char* end = std::to_chars(name.text + prefix.size(), name.text + sizeof name.text, anonid_counter()++).ptr;
    name.size = static_cast<size_t>(end - name.text);
    return name;
}

void reserve_anonid(int64_t number) {
    if (anonid_counter() < number) anonid_counter() = number;
}

const char* file_name_of(const source_line& line) { return line.file ? line.file->name.c_str() : ""; }


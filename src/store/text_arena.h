// The characters a line record holds apart from itself: its label, opcode,
// operand and comment, its raw text (and the text of the file it views), and
// the object bytes of a data line. They lie in chunks that never move and
// are named by a 32-bit handle, so that a field of a record costs 4 bytes
// instead of a pointer or room for the characters themselves.
//
// A handle is a slot number (16 bits) and a place in the slot's 64 KB; a
// chunk covers whole slots, each holding where its own part lies less the
// slot's first handle, so any handle inside a chunk finds its byte with one
// look-up and an add. Handle 0 is the empty text, which slot 0 names. A
// large file's text is named where it is by slots of its own (`adopt`).
//
// Nothing in a chunk moves. Chunks are freed all at once when the store
// empties the arena at the end of a run, once no line is left, or, in a link
// project, those of a segment whose lines are released, once the few lines
// it keeps have texts of their own past them; so a view of a line's text
// stays valid as long as the line lives, whatever is assigned to it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "store/big_blocks.h"

template <size_t slot_count>
class basic_text_arena {
public:
    static constexpr unsigned slot_bits = 16;
    static constexpr size_t slot_bytes = size_t{1} << slot_bits;
    // Past the end of whatever was allocated last, this many bytes may still
    // be read and written: short texts are copied and read in whole words.
    static constexpr size_t slack = 16;

    struct room {
        char* at;
        uint32_t handle;
    };

    constexpr basic_text_arena() = default;
    basic_text_arena(const basic_text_arena&) = delete;
    basic_text_arena& operator=(const basic_text_arena&) = delete;
    ~basic_text_arena() { release(); }

    // The byte a handle names; for handle 0 an empty text, NUL-ended and
    // preceded by zeros (a zero size for either form below), that may be
    // read for `slack` bytes and is never written. Only once slot 0 names it
    // (see `name_empty_text`).
    char* at(uint32_t handle) const { return reinterpret_cast<char*>(bases_[handle >> slot_bits] + handle); }
    // Done once, before any text is read: the table itself is all zeros, so
    // that it costs nothing in the program's file.
    void name_empty_text() { bases_[0] = reinterpret_cast<uintptr_t>(empty_area_ + empty_prefix); }

    // Room for `size` bytes, uninitialised, with `slack` more after them.
    room allocate(size_t size) {
        if (size > left_) return allocate_apart(size);
        const room made{next_, next_handle_};
        next_ += size;
        next_handle_ += static_cast<uint32_t>(size);
        left_ -= size;
        return made;
    }

    // Texts: the size lies just before the characters, one byte under 255
    // (else 255, with the size in the four bytes before it), and a NUL after
    // them. The handle names the first character; an empty text is 0.
    static size_t text_size(const char* text) {
        const unsigned char size = static_cast<unsigned char>(text[-1]);
        if (size != long_mark) return size;
        uint32_t long_size = 0;
        std::memcpy(&long_size, text - 1 - sizeof long_size, sizeof long_size);
        return long_size;
    }
    // A copy of the `size` characters at `text`, which may be any text of
    // the arena; with `padded`, the 16 bytes from `text` may all be read, and
    // a short text is copied as those 16 in one piece. Texts of up to 7
    // characters made that way are shared: one made before with the same
    // characters is given again, as texts never change (a line's opcode is
    // mostly one of a few words).
    uint32_t add_text(const char* text, size_t size, bool padded = false) {
        if (size - 1 >= slack - 1) return add_copy(text, size);
        if (!padded) return add_short(text, size);
        uint64_t key = 0;
        shared_text* shared = nullptr;
        if (size < 8) {
            std::memcpy(&key, text, sizeof key);
            key = (key & low_bytes[size]) | uint64_t{size} << 56;  // never 0
            shared = &shared_[(key * 0x9E3779B97F4A7C15ull) >> (64 - shared_bits)];
            if (shared->key == key) return shared->handle;
        }
        const room made = allocate(size + 2);
        made.at[0] = static_cast<char>(size);
        // The bytes read past the text may be those of the room itself (a
        // file's text is followed by the texts made from its lines).
        std::memmove(made.at + 1, text, slack);
        made.at[size + 1] = '\0';
        if (shared) *shared = shared_text{key, made.handle + 1};
        return made.handle + 1;
    }

    // Bytes: their count in the four bytes before them.
    static size_t bytes_size(const char* bytes) {
        uint32_t size = 0;
        std::memcpy(&size, bytes - sizeof size, sizeof size);
        return size;
    }
    // Room for `size` bytes (uninitialised), or 0 for none.
    uint32_t add_bytes(size_t size) {
        if (size == 0) return 0;
        check_size(size);
        const room made = allocate(size + 4);
        const uint32_t count = static_cast<uint32_t>(size);
        std::memcpy(made.at, &count, sizeof count);
        return made.handle + 4;
    }

    // Lines hold the arena while they live; the store empties it only when
    // none does.
    void hold() { ++holders_; }
    void let_go() { --holders_; }
    bool held() const { return holders_ != 0; }

    // Frees every chunk: every handle made so far is then void.
    void release() {
        for (const chunk& made : chunks_) release_big_block(made.memory, made.bytes);
        chunks_.clear();
        std::fill(bases_ + 1, bases_ + used_slots(), 0);
        shared_ = {};
        slots_past_first_ = 0;
        next_ = nullptr;
        next_handle_ = 0;
        left_ = 0;
        chunk_bytes_ = 0;
    }
    // Slots that name `bytes` bytes at `memory` and the byte after them, kept
    // and freed by the caller, who forgets them first: the handle of the
    // first byte.
    uint32_t adopt(const char* memory, size_t bytes) {
        const size_t slots = bytes / slot_bytes + 1;
        if (slots > slot_count - used_slots()) throw_full();
        const size_t first = used_slots();
        for (size_t i = 0; i < slots; ++i) bases_[first + i] = reinterpret_cast<uintptr_t>(memory) - (first << slot_bits);
        slots_past_first_ += slots;
        return static_cast<uint32_t>(first << slot_bits);
    }
    void forget(uint32_t handle, size_t bytes) {
        const size_t first = handle >> slot_bits;
        std::fill(bases_ + first, bases_ + first + bytes / slot_bytes + 1, 0);
    }

    // The slot the next chunk takes: the chunks from there on hold only what
    // is made from now on.
    size_t next_slot() const { return used_slots(); }
    // Ends the chunk texts are made in: what is made next goes in a new one,
    // starting small again. Gives the slot that chunk will take.
    size_t seal() {
        next_ = nullptr;
        left_ = 0;
        chunk_bytes_ = 0;
        return used_slots();
    }
    // Frees the chunks whose first slot lies in [first, end): every handle
    // into them is then void. The shared short texts are forgotten.
    void release_slots(size_t first, size_t end) {
        std::erase_if(chunks_, [&](const chunk& made) {
            if (made.first_slot < first || made.first_slot >= end) return false;
            std::fill(bases_ + made.first_slot, bases_ + made.first_slot + made.slots, 0);
            release_big_block(made.memory, made.bytes);
            return true;
        });
        shared_ = {};
    }
    // The bytes the chunks cover.
    size_t reserved() const {
        size_t bytes = 0;
        for (const chunk& made : chunks_) bytes += made.bytes;
        return bytes;
    }

private:
    static constexpr unsigned char long_mark = 0xFF;
    static constexpr size_t empty_prefix = 8;
    // Chunks double from one slot up to 1 MB, below a huge page: the system
    // counts a huge page whole once any byte of it is touched, and chunks
    // taken as huge pages among the line blocks left the heap in pieces that
    // a later segment's lines could not reuse (a 200,000-line link project
    // went from 15 MB to 48 MB).
    static constexpr size_t first_chunk = slot_bytes, largest_chunk = size_t{16} << slot_bits;
    static constexpr char empty_area_[empty_prefix + slack] = {};

    struct chunk {
        void* memory;
        size_t bytes;
        size_t first_slot;
        size_t slots;
    };
    // A short text and its handle: its characters in the low bytes of the
    // key, its size in the top one.
    struct shared_text {
        uint64_t key = 0;
        uint32_t handle = 0;
    };
    static constexpr unsigned shared_bits = 11;
    // The mask of the low n bytes of a word, for n from 0 to 7.
    static constexpr uint64_t low_bytes[8] = {0,           0xFF,           0xFFFF,           0xFFFFFF,
                                              0xFFFFFFFF,  0xFFFFFFFFFF,   0xFFFFFFFFFFFF,   0xFFFFFFFFFFFFFF};

    // A text of 1 to 15 characters, read in two pieces that overlap (three
    // single bytes under 4), never past its end; all are read before any is
    // written, so the text may lie anywhere in the arena.
    uint32_t add_short(const char* text, size_t size) {
        const room made = allocate(size + 2);
        char* const to = made.at + 1;
        made.at[0] = static_cast<char>(size);
        if (size >= 8) {
            uint64_t head = 0, tail = 0;
            std::memcpy(&head, text, 8);
            std::memcpy(&tail, text + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size >= 4) {
            uint32_t head = 0, tail = 0;
            std::memcpy(&head, text, 4);
            std::memcpy(&tail, text + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else {
            const char first = text[0], middle = text[size >> 1], last = text[size - 1];
            to[0] = first;
            to[size >> 1] = middle;
            to[size - 1] = last;
        }
        to[size] = '\0';
        return made.handle + 1;
    }
    // Any text, copied by the library.
    [[gnu::noinline]] uint32_t add_copy(const char* text, size_t size) {
        if (size == 0) return 0;
        const size_t prefix = size < long_mark ? 1 : 5;
        check_size(size);
        const room made = allocate(prefix + size + 1);
        if (prefix == 1) {
            made.at[0] = static_cast<char>(size);
        } else {
            const uint32_t long_size = static_cast<uint32_t>(size);
            std::memcpy(made.at, &long_size, sizeof long_size);
            made.at[4] = static_cast<char>(long_mark);
        }
        std::memcpy(made.at + prefix, text, size);
        made.at[prefix + size] = '\0';
        return made.handle + static_cast<uint32_t>(prefix);
    }
    static void check_size(size_t size) {
        if (size > UINT32_MAX - 8) throw_full();
    }
    [[noreturn]] static void throw_full() {
        throw std::length_error("Impossible to keep the texts of the lines: they pass 4 GB");
    }

    // A text too large for the room left: a chunk of its own when it is
    // large, else a new chunk to go on from, larger than the last.
    room allocate_apart(size_t size) {
        size_t covered = size + slack;
        if (size > largest_chunk / 4) return add_chunk(covered);
        chunk_bytes_ = std::min(chunk_bytes_ == 0 ? first_chunk : chunk_bytes_ * 2, largest_chunk);
        covered = std::max(chunk_bytes_, covered);
        const room made = add_chunk(covered);
        left_ = covered - slack - size;
        next_ = made.at + size;
        next_handle_ = made.handle + static_cast<uint32_t>(size);
        return made;
    }
    // A chunk of whole slots covering at least `bytes`, which becomes the
    // bytes it covers.
    room add_chunk(size_t& bytes) {
        const size_t slots = (bytes + slot_bytes - 1) / slot_bytes;
        if (slots > slot_count - used_slots()) throw_full();
        bytes = slots * slot_bytes;
        size_t taken = bytes;
        chunks_.reserve(chunks_.size() + 1);
        char* const memory = static_cast<char*>(allocate_big_block(taken));
        chunks_.push_back(chunk{memory, taken, used_slots(), slots});
        const size_t first = used_slots();
        for (size_t i = 0; i < slots; ++i) bases_[first + i] = reinterpret_cast<uintptr_t>(memory) - (first << slot_bits);
        slots_past_first_ += slots;
        return room{memory, static_cast<uint32_t>(first << slot_bits)};
    }

    uintptr_t bases_[slot_count] = {};
    // Slot 0 is never used (handle 0 is the empty text), so the slots used
    // are one more than this; every member starts at zero, so that the
    // run's arena, table and all, lies in zeroed memory and not in the
    // program's file.
    size_t slots_past_first_ = 0;
    size_t used_slots() const { return slots_past_first_ + 1; }
    char* next_ = nullptr;
    uint32_t next_handle_ = 0;
    size_t left_ = 0;
    size_t chunk_bytes_ = 0;
    size_t holders_ = 0;
    std::vector<chunk> chunks_;
    std::array<shared_text, size_t{1} << shared_bits> shared_{};
};

// 65,536 slots of 64 KB: handles reach 4 GB.
using text_arena = basic_text_arena<65536>;

// The one arena of the run, kept by the store.
extern constinit text_arena line_texts;

// A text kept where it is, named by slots of the run's arena for as long as
// this lives (a large file's text, which copying would only make twice).
class adopted_text {
public:
    adopted_text() = default;
    adopted_text(const adopted_text&) = delete;
    adopted_text& operator=(const adopted_text&) = delete;
    ~adopted_text() {
        if (held_) line_texts.forget(handle_, bytes_);
    }
    // The handle of the first of `bytes` bytes at `memory` (one more, the
    // NUL after them, has one too); once only.
    uint32_t adopt(const char* memory, size_t bytes) {
        handle_ = line_texts.adopt(memory, bytes);
        bytes_ = bytes;
        held_ = true;
        return handle_;
    }

private:
    uint32_t handle_ = 0;
    size_t bytes_ = 0;
    bool held_ = false;
};

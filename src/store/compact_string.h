// A text of a line record's field (label, opcode, operand, comment): a
// 4-byte handle into the run's text arena, where the characters are followed
// by a NUL. A text never changes once made: copying a string copies the
// handle, and assigning makes a new text (the old one stays, so a view of it
// stays valid). The 16 bytes from a text's start may always be read.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "store/text_arena.h"

class compact_string {
public:
    compact_string() = default;
    compact_string(std::string_view text) { assign(text); }
    compact_string& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    // At least this many bytes may be read from `data()`, whatever the size.
    static constexpr size_t readable_bytes = text_arena::slack;

    const char* c_str() const { return data(); }
    const char* data() const { return line_texts.at(handle_); }
    size_t size() const { return text_arena::text_size(data()); }
    bool empty() const { return handle_ == 0; }  // an empty text is handle 0
    std::string_view view() const {
        const char* text = data();
        return {text, text_arena::text_size(text)};
    }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }
    char operator[](size_t i) const { return data()[i]; }
    size_t find(std::string_view what, size_t from = 0) const { return view().find(what, from); }
    size_t find(char c, size_t from = 0) const { return view().find(c, from); }
    size_t find_first_of(std::string_view any, size_t from = 0) const { return view().find_first_of(any, from); }
    size_t rfind(char c, size_t from = std::string_view::npos) const { return view().rfind(c, from); }
    size_t rfind(std::string_view what, size_t from = std::string_view::npos) const {
        return view().rfind(what, from);
    }
    std::string substr(size_t from, size_t count = std::string_view::npos) const {
        return std::string(view().substr(from, count));
    }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    // The first eight bytes as one number, the first lowest: for a text of
    // at most 7 characters they hold it whole; the bytes past its end are
    // whatever they are.
    uint64_t first_eight_bytes() const {
        uint64_t bytes = 0;
        std::memcpy(&bytes, data(), sizeof bytes);
        return bytes;
    }
    // The same as `= text` for a text whose first sixteen bytes may all be
    // read: a short one is copied as sixteen bytes in one piece (the bytes
    // past its end are never read).
    void assign_padded(std::string_view text) { handle_ = line_texts.add_text(text.data(), text.size(), true); }
    void clear() { handle_ = 0; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const compact_string& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const compact_string& a, const compact_string& b) {
        return a.handle_ == b.handle_ || a.view() == b.view();
    }
    friend std::string operator+(const compact_string& a, std::string_view b) {
        std::string joined(a.view());
        joined += b;
        return joined;
    }
    friend std::string operator+(std::string a, const compact_string& b) { return a += b.view(); }

private:
    // The text may be a view of any text of the arena, this string's own too:
    // the copy is made before the handle changes.
    void assign(std::string_view text) { handle_ = line_texts.add_text(text.data(), text.size()); }

    uint32_t handle_ = 0;
};

static_assert(sizeof(compact_string) == 4);

std::ostream& operator<<(std::ostream& out, const compact_string& text);

// A string of sixteen bytes for the fields of a line record that are mostly
// short or empty: up to 15 characters live inside it, longer ones in an
// allocation of their own. The characters are always followed by a NUL.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class compact_string {
public:
    compact_string() { set_inline_size(0); }
    compact_string(std::string_view text) : compact_string() { assign(text); }
    compact_string(const compact_string& other) : compact_string() { assign(other.view()); }
    compact_string(compact_string&& other) noexcept;
    compact_string& operator=(const compact_string& other);
    compact_string& operator=(compact_string&& other) noexcept;
    compact_string& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    ~compact_string() {
        if (on_heap()) delete[] heap_data();
    }

    const char* c_str() const { return data(); }
    const char* data() const { return on_heap() ? heap_data() : reinterpret_cast<const char*>(bytes_); }
    size_t size() const { return on_heap() ? heap_size() : inline_capacity - bytes_[inline_capacity]; }
    bool empty() const { return bytes_[inline_capacity] == inline_capacity; }  // a held text is never empty
    std::string_view view() const {
        if (on_heap()) return {heap_data(), heap_size()};
        return {reinterpret_cast<const char*>(bytes_), inline_capacity - bytes_[inline_capacity]};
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
    // at most 7 characters, which is held inside, they hold it whole; the
    // bytes past its end are whatever they are.
    uint64_t first_eight_bytes() const {
        uint64_t bytes = 0;
        std::memcpy(&bytes, bytes_, sizeof bytes);
        return bytes;
    }
    // The same as `= text` for a text whose first sixteen bytes may all be
    // read and that is none of this string's own: a text that fits inside a
    // string that holds none on the heap is copied as sixteen bytes in one
    // piece (the bytes past its end are never read).
    void assign_padded(std::string_view text) {
        if (text.size() <= inline_capacity && !on_heap()) {
            std::memcpy(bytes_, text.data(), sizeof bytes_);
            set_inline_size(text.size());
        } else {
            assign_long(text);
        }
    }
    void clear() { release(); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const compact_string& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const compact_string& a, const compact_string& b) { return a.view() == b.view(); }
    friend std::string operator+(const compact_string& a, std::string_view b) {
        std::string joined(a.view());
        joined += b;
        return joined;
    }
    friend std::string operator+(std::string a, const compact_string& b) { return a += b.view(); }

private:
    // bytes_[15] holds 15 minus the inline size, so that it is the NUL of a
    // full inline text, or heap_mark when the text is allocated; the pointer
    // and then the size lie at the front.
    static constexpr size_t inline_capacity = 15;
    static constexpr unsigned char heap_mark = 0xFF;

    bool on_heap() const { return bytes_[inline_capacity] == heap_mark; }
    const char* heap_data() const {
        const char* pointer = nullptr;
        std::memcpy(&pointer, bytes_, sizeof pointer);
        return pointer;
    }
    size_t heap_size() const {
        uint32_t size = 0;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    // Only the NUL after the text is written: what lies beyond it is never read.
    void set_inline_size(size_t size) {
        bytes_[size] = 0;
        bytes_[inline_capacity] = static_cast<unsigned char>(inline_capacity - size);
    }
    // Short texts over a short text stay inside, without a call; the text
    // may be a view of this string's own characters.
    void assign(std::string_view text) {
        if (text.size() <= inline_capacity && !on_heap()) {
            copy_inline(text.data(), text.size());
            set_inline_size(text.size());
        } else {
            assign_long(text);
        }
    }
    // Up to 15 characters in two reads that overlap (three single bytes
    // under 4), never past the text's end; all are read before any is
    // written, so the text may overlap the bytes.
    void copy_inline(const char* p, size_t n) {
        if (n >= 8) {
            uint64_t head = 0, tail = 0;
            std::memcpy(&head, p, 8);
            std::memcpy(&tail, p + n - 8, 8);
            std::memcpy(bytes_, &head, 8);
            std::memcpy(bytes_ + n - 8, &tail, 8);
        } else if (n >= 4) {
            uint32_t head = 0, tail = 0;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + n - 4, 4);
            std::memcpy(bytes_, &head, 4);
            std::memcpy(bytes_ + n - 4, &tail, 4);
        } else if (n > 0) {
            const char first = p[0], middle = p[n >> 1], last = p[n - 1];
            bytes_[0] = static_cast<unsigned char>(first);
            bytes_[n >> 1] = static_cast<unsigned char>(middle);
            bytes_[n - 1] = static_cast<unsigned char>(last);
        }
    }
    void assign_long(std::string_view text);
    void release();

    alignas(8) unsigned char bytes_[16] = {};
};

std::ostream& operator<<(std::ostream& out, const compact_string& text);

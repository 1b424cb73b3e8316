// The text of a line as read: a view into the text of the file the line was
// read from, which the file keeps for as long as it owns the line, or a copy
// of its own for a line that a stage writes. Either way the characters are
// followed by a NUL, so `c_str` is always at hand. Twelve bytes aligned on
// four, so that a 32-bit field of the line record fills the rest of its 16,
// and no allocation for the lines read from a file.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class source_text {
public:
    source_text() { set("", 0, false); }
    source_text(const source_text& other) { assign(other); }
    source_text(source_text&& other) noexcept { take(other); }
    source_text& operator=(const source_text& other);
    source_text& operator=(source_text&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    source_text& operator=(std::string_view text);  // keeps a copy
    ~source_text() { release(); }

    // A view of `text`, whose last character must be followed by a NUL that
    // lives as long as the view.
    static source_text view_of_terminated(std::string_view text) {
        source_text made;
        made.set(text.data(), text.size(), false);
        return made;
    }

    const char* c_str() const { return data(); }
    const char* data() const {
        const char* pointer = nullptr;
        std::memcpy(&pointer, pointer_, sizeof pointer);
        return pointer;
    }
    size_t size() const { return size_ & size_mask; }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const source_text& a, std::string_view b) { return a.view() == b; }

private:
    void assign(const source_text& other);
    // The pointer lies in bytes, so that the text is aligned on four; the
    // top bit of the size tells that the characters are this text's own (a
    // line's text stays far below 2 GB: a read line has at most 65,535).
    static constexpr uint32_t owned_bit = 0x80000000u, size_mask = ~owned_bit;

    bool owned() const { return (size_ & owned_bit) != 0; }
    void set(const char* pointer, size_t size, bool owned) {
        std::memcpy(pointer_, &pointer, sizeof pointer);
        size_ = (static_cast<uint32_t>(size) & size_mask) | (owned ? owned_bit : 0);
    }
    void take(source_text& other) {
        std::memcpy(pointer_, other.pointer_, sizeof pointer_);
        size_ = other.size_;
        other.set("", 0, false);
    }
    void release() {
        if (owned()) delete[] data();
        set("", 0, false);
    }

    unsigned char pointer_[sizeof(const char*)] = {};
    uint32_t size_ = 0;
};

static_assert(sizeof(source_text) == 12 && alignof(source_text) == 4);

std::ostream& operator<<(std::ostream& out, const source_text& text);

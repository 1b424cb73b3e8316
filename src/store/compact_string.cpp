#include "store/compact_string.h"

#include <cstring>
#include <ostream>

compact_string::compact_string(compact_string&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
}

compact_string& compact_string::operator=(const compact_string& other) {
    if (this != &other) assign(other.view());
    return *this;
}

compact_string& compact_string::operator=(compact_string&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.set_inline_size(0);
    }
    return *this;
}

// The text may be a view of this string's own characters: it is copied
// before the old characters go.
void compact_string::assign_long(std::string_view text) {
    if (text.size() <= inline_capacity) {
        unsigned char copy[inline_capacity];
        if (!text.empty()) std::memcpy(copy, text.data(), text.size());
        release();
        std::memcpy(bytes_, copy, text.size());
        set_inline_size(text.size());
        return;
    }
    char* held = new char[text.size() + 1];
    std::memcpy(held, text.data(), text.size());
    held[text.size()] = '\0';
    release();
    uint32_t size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &held, sizeof held);
    std::memcpy(bytes_ + sizeof held, &size, sizeof size);
    bytes_[inline_capacity] = heap_mark;
}

void compact_string::release() {
    if (on_heap()) delete[] heap_data();
    set_inline_size(0);
}

std::ostream& operator<<(std::ostream& out, const compact_string& text) { return out << text.view(); }

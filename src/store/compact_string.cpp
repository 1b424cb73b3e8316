#include "store/compact_string.h"

#include <cstring>
#include <ostream>

namespace {

constexpr size_t pointer_at = 0;
constexpr size_t size_at = 8;

}  // namespace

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

const char* compact_string::heap_data() const {
    const char* pointer = nullptr;
    std::memcpy(&pointer, bytes_ + pointer_at, sizeof pointer);
    return pointer;
}

size_t compact_string::heap_size() const {
    uint32_t size = 0;
    std::memcpy(&size, bytes_ + size_at, sizeof size);
    return size;
}

void compact_string::set_inline_size(size_t size) {
    std::memset(bytes_ + size, 0, inline_capacity - size);
    bytes_[inline_capacity] = static_cast<unsigned char>(inline_capacity - size);
}

// The text may be a view of this string's own characters: it is copied
// before the old characters go.
void compact_string::assign(std::string_view text) {
    if (text.size() <= inline_capacity) {
        unsigned char copy[inline_capacity];
        std::memcpy(copy, text.data(), text.size());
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
    std::memcpy(bytes_ + pointer_at, &held, sizeof held);
    std::memcpy(bytes_ + size_at, &size, sizeof size);
    bytes_[inline_capacity] = heap_mark;
}

void compact_string::release() {
    if (on_heap()) delete[] heap_data();
    set_inline_size(0);
}

std::ostream& operator<<(std::ostream& out, const compact_string& text) { return out << text.view(); }

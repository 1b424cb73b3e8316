// Bytes of sixteen bytes for the object of a data line: up to 12 bytes live
// inside it, more in an allocation of their own. Most data lines (DA, DW,
// HEX of a few bytes) need no allocation. The bytes of a line record stay
// where they are while the record lives, as relocation records point at them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

class compact_bytes {
public:
    compact_bytes() = default;
    compact_bytes(const compact_bytes& other) { assign(other.data(), other.size()); }
    compact_bytes(compact_bytes&& other) noexcept { take(other); }
    compact_bytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    compact_bytes& operator=(const compact_bytes& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    compact_bytes& operator=(compact_bytes&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    compact_bytes& operator=(std::initializer_list<uint8_t> bytes) {
        assign(bytes.begin(), bytes.size());
        return *this;
    }
    compact_bytes& operator=(const std::vector<uint8_t>& bytes) {
        assign(bytes.data(), bytes.size());
        return *this;
    }
    ~compact_bytes() { release(); }

    // `count` bytes of `value`, replacing the old ones.
    void assign(size_t count, uint8_t value) {
        resize_uninitialized(count);
        std::memset(data(), value, count);
    }
    void push_back(uint8_t byte) {
        compact_bytes grown;
        grown.resize_uninitialized(size_ + 1);
        std::memcpy(grown.data(), data(), size_);
        grown.data()[size_] = byte;
        *this = std::move(grown);
    }

    uint8_t* data() { return on_heap() ? heap_data() : inline_; }
    const uint8_t* data() const { return on_heap() ? heap_data() : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    uint8_t& operator[](size_t i) { return data()[i]; }
    uint8_t operator[](size_t i) const { return data()[i]; }

    friend bool operator==(const compact_bytes& a, const std::vector<uint8_t>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr size_t inline_capacity = 12;

    bool on_heap() const { return size_ > inline_capacity; }
    uint8_t* heap_data() const {
        uint8_t* pointer = nullptr;
        std::memcpy(&pointer, inline_, sizeof pointer);
        return pointer;
    }
    void resize_uninitialized(size_t count) {
        release();
        if (count > inline_capacity) {
            uint8_t* held = new uint8_t[count];
            std::memcpy(inline_, &held, sizeof held);
        }
        size_ = static_cast<uint32_t>(count);
    }
    void assign(const uint8_t* bytes, size_t count) {
        compact_bytes made;
        made.resize_uninitialized(count);
        if (count != 0) std::memcpy(made.data(), bytes, count);
        *this = std::move(made);
    }
    void take(compact_bytes& other) {
        std::memcpy(inline_, other.inline_, sizeof inline_);
        size_ = other.size_;
        other.size_ = 0;
    }
    void release() {
        if (on_heap()) delete[] heap_data();
        size_ = 0;
    }

    alignas(8) uint8_t inline_[inline_capacity] = {};
    uint32_t size_ = 0;
};

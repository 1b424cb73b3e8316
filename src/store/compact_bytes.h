// The object bytes of a data line: a 4-byte handle into the run's text
// arena, where their count lies just before them. Unlike a text they are
// written in place, so a copy gets bytes of its own. The bytes stay where
// they are until they are assigned anew (relocation records point at them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "store/text_arena.h"

class compact_bytes {
public:
    compact_bytes() = default;
    compact_bytes(const compact_bytes& other) { assign(other.data(), other.size()); }
    compact_bytes(compact_bytes&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
    compact_bytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    compact_bytes& operator=(const compact_bytes& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    compact_bytes& operator=(compact_bytes&& other) noexcept {
        if (this != &other) {
            handle_ = other.handle_;
            other.handle_ = 0;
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

    // `count` bytes of `value`, replacing the old ones.
    void assign(size_t count, uint8_t value) {
        handle_ = line_texts.add_bytes(count);
        std::memset(data(), value, count);
    }
    void push_back(uint8_t byte) {
        const size_t old_size = size();
        const uint32_t grown = line_texts.add_bytes(old_size + 1);
        uint8_t* to = reinterpret_cast<uint8_t*>(line_texts.at(grown));
        if (old_size != 0) std::memcpy(to, data(), old_size);
        to[old_size] = byte;
        handle_ = grown;
    }

    uint8_t* data() { return reinterpret_cast<uint8_t*>(line_texts.at(handle_)); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(line_texts.at(handle_)); }
    size_t size() const { return text_arena::bytes_size(line_texts.at(handle_)); }
    bool empty() const { return handle_ == 0; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size(); }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    uint8_t& operator[](size_t i) { return data()[i]; }
    uint8_t operator[](size_t i) const { return data()[i]; }

    friend bool operator==(const compact_bytes& a, const std::vector<uint8_t>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    void assign(const uint8_t* bytes, size_t count) {
        const uint32_t made = line_texts.add_bytes(count);
        if (count != 0) std::memcpy(line_texts.at(made), bytes, count);
        handle_ = made;
    }

    uint32_t handle_ = 0;
};

static_assert(sizeof(compact_bytes) == 4);

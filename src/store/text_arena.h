// Characters for the texts that stages make for lines and that the lines
// view: kept in blocks that never move, so that many texts cost one
// allocation and a view stays valid for as long as the arena lives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class text_arena {
public:
    text_arena() = default;
    text_arena(const text_arena&) = delete;
    text_arena& operator=(const text_arena&) = delete;

    // Room for `size` characters, uninitialised.
    char* allocate(size_t size) {
        if (size > left_) add_block(size);
        char* at = next_;
        next_ += size;
        left_ -= size;
        return at;
    }

private:
    // Blocks double from a few kilobytes for a short run up to a limit; a
    // text longer than a block gets one of its own.
    void add_block(size_t size) {
        constexpr size_t first_block = 4096, largest_block = 65536;
        size_t capacity = block_size_ == 0 ? first_block : std::min(block_size_ * 2, largest_block);
        if (capacity < size) capacity = size;
        else block_size_ = capacity;
        blocks_.reserve(blocks_.size() + 1);
        blocks_.emplace_back(new char[capacity]);
        next_ = blocks_.back().get();
        left_ = capacity;
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t left_ = 0;
    size_t block_size_ = 0;
};

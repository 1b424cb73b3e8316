// The blocks of a token pool.
#include <algorithm>
#include <new>

#include "expr/expression.h"

token_pool::token_pool(std::pmr::memory_resource* memory)
    : cut(memory), memory_(memory), slots_(memory), blocks_(memory) {}

token_pool::~token_pool() {
    for (const block& b : blocks_) memory_->deallocate(b.memory, b.bytes, alignof(expr_token));
}

// A block holds its tokens, then their sources. The first block is small,
// so that a pool that prepares a few expressions takes little; each after
// it is as large as all before it, up to `largest_block`.
void token_pool::add_block(uint32_t count) {
    const uint32_t wanted = std::max(count, std::min<uint32_t>(std::max(end_, first_block), largest_block));
    const uint32_t slots = (wanted + slot_tokens - 1) / slot_tokens;
    const size_t tokens = size_t{slots} * slot_tokens;
    const size_t bytes = tokens * (sizeof(expr_token) + sizeof(token_source));
    static_assert(alignof(token_source) <= alignof(expr_token) && sizeof(expr_token) % alignof(token_source) == 0);
    void* memory = memory_->allocate(bytes, alignof(expr_token));
    blocks_.push_back(block{memory, bytes});
    auto* first_token = static_cast<expr_token*>(memory);
    auto* first_source = reinterpret_cast<token_source*>(first_token + tokens);
    for (uint32_t i = 0; i < slots; ++i)
        slots_.push_back(slot{first_token + size_t{i} * slot_tokens, first_source + size_t{i} * slot_tokens});
    next_ = static_cast<uint32_t>((slots_.size() - slots) * slot_tokens);
    end_ = static_cast<uint32_t>(slots_.size() * slot_tokens);
}

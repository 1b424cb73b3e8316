// Records in blocks that never move: a record's address stays valid while
// more are added. A block's memory is taken whole, but its records are made
// one by one as they are added, so a short segment pays only for the few it
// uses, not for building a whole block.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <typename T, size_t block_records>
class stable_pool {
public:
    stable_pool() = default;
    stable_pool(const stable_pool&) = delete;
    stable_pool& operator=(const stable_pool&) = delete;
    ~stable_pool() {
        for (size_t i = 0; i < count_; ++i) std::destroy_at(&(*this)[i]);
        for (T* block : blocks_) ::operator delete(block, std::align_val_t{alignof(T)});
    }

    // A new record, value-initialised as `T()` makes it.
    T& add() {
        if (count_ % block_records == 0) {
            blocks_.reserve(blocks_.size() + 1);
            blocks_.push_back(
                static_cast<T*>(::operator new(sizeof(T) * block_records, std::align_val_t{alignof(T)})));
        }
        T* made = ::new (static_cast<void*>(blocks_.back() + count_ % block_records)) T();
        ++count_;
        return *made;
    }

    T& operator[](size_t i) { return blocks_[i / block_records][i % block_records]; }
    const T& operator[](size_t i) const { return blocks_[i / block_records][i % block_records]; }
    size_t size() const { return count_; }

private:
    std::vector<T*> blocks_;
    size_t count_ = 0;
};

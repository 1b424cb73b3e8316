/*
 * Serves blocks under 2 MB from aligned operator new and larger ones from aligned_alloc, and pairs
 * each with its matching release call.
 */
#include "store/big_blocks.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

void* allocate_big_block(size_t& bytes) {
    if (bytes < huge_page_bytes) return ::operator new(bytes, std::align_val_t{64});
    // Rounds up to whole huge pages, as aligned_alloc expects: 3 MB becomes 4 MB, 2 MB stays.
    bytes = (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    void* block = std::aligned_alloc(huge_page_bytes, bytes);
    if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);  // only advice: without huge pages the block works the same
#endif
    return block;
}

void release_big_block(void* block, size_t bytes) {
    if (bytes < huge_page_bytes)
        ::operator delete(block, std::align_val_t{64});
    else
        std::free(block);
}

// Memory for large arrays of records that never move. A block of at least
// one huge page (2 MB) is taken in whole huge pages and the system is asked
// to back it with them: touching it then costs one page fault per 2 MB
// instead of one per 4 KB, which on a large source is a good part of the
// run's time. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>

constexpr size_t huge_page_bytes = size_t{2} << 20;

// A block of at least `bytes`; `bytes` becomes the block's size. Throws
// std::bad_alloc when there is no memory.
void* allocate_big_block(size_t& bytes);
// Gives back a block; `bytes` is any size from the one asked for to the one
// given (the two are on the same side of the huge-page size).
void release_big_block(void* block, size_t bytes);

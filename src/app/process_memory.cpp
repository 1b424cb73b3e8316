#include "app/process_memory.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Memory given back stays with the process for the next request: a link
// project assembles its segments one after the other, each taking about
// what the one before gave back, and memory kept is already backed, where
// memory handed to the system and asked for again costs a fault and a
// cleared page per page once more.
void keep_freed_memory() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

// The heap is taken from the system in one large step of address space and
// the system is asked to back it with huge pages: a page fault then brings
// 2 MB instead of 4 KB. Under a hypervisor every fault is dear, and a run
// touches some tens of megabytes of fresh memory, so this is a good part of
// its time. Pages count once touched. Past that step, or when the address
// space is too tight for it, the heap grows in small steps as before; the
// advice changes no result.
void heap_on_huge_pages() {
#if defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t huge_page = uintptr_t{2} << 20;
    constexpr int step = 256 << 20;
    const auto heap_end_before = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, step);
    // Larger than what the heap has left, so that it grows now.
    void* first = std::malloc(1 << 20);
    mallopt(M_TOP_PAD, 128 << 10);
    if (!first) return;
    const auto heap_end = reinterpret_cast<uintptr_t>(sbrk(0));
    const auto begin = (reinterpret_cast<uintptr_t>(first) + huge_page - 1) & ~(huge_page - 1);
    // Only a heap grown by brk is advised (not one a checking allocator
    // placed elsewhere), and the step is kept when blocks are freed.
    if (heap_end > heap_end_before && reinterpret_cast<uintptr_t>(first) < heap_end && heap_end > begin) {
        madvise(reinterpret_cast<void*>(begin), heap_end - begin, MADV_HUGEPAGE);
        mallopt(M_TRIM_THRESHOLD, step + (64 << 20));
    }
    std::free(first);
#endif
}

}  // namespace

void set_up_process_memory() {
    keep_freed_memory();
    heap_on_huge_pages();
}

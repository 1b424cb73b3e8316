#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/process_memory.h"
#include "store/address_checker.h"

namespace {

constexpr bool checking_allocator = built_with_address_checker;

// The process's address space now, in bytes.
size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// In a child process limited to `headroom` bytes of address space more than
// it has: sets up the memory, then takes and writes `wanted` bytes in blocks
// of 64 KB. The child's exit code: 0 when every block came.
int allocate_in_child(size_t headroom, size_t wanted) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{address_space_in_use() + headroom, address_space_in_use() + headroom};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        set_up_process_memory();
        std::vector<char*> blocks;
        for (size_t taken = 0; taken < wanted; taken += 64 << 10) {
            char* block = static_cast<char*>(std::malloc(64 << 10));
            if (!block) _exit(1);
            block[0] = 1;
            blocks.push_back(block);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The heap's large first step must not cost the run its memory when the
// address space is too tight for the step: the heap then grows as it would
// have without it.
TEST(process_memory, allocation_works_when_the_address_space_is_tight) {
    if (checking_allocator) GTEST_SKIP() << "the checking allocator reserves its own address space";
    EXPECT_EQ(allocate_in_child(size_t{96} << 20, size_t{48} << 20), 0);
    EXPECT_EQ(allocate_in_child(size_t{1} << 30, size_t{400} << 20), 0);
}

#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

#include "app/run_main.h"
#include "store/store.h"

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

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    keep_freed_memory();
    std::vector<std::string> args(argv, argv + argc);
    leave_memory_to_exit(true);  // the process ends with the run
    return run_main(args, std::cout);
}

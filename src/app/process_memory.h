// How the process takes memory from the system, set once at start.
#pragma once

// Freed memory stays with the process, and the heap is backed by huge pages
// where the system allows it. Changes no result, only the cost of memory.
void set_up_process_memory();

/*
 * Prepares process memory first, then hands every argument, program name included, to run_main,
 * whose result becomes the exit code.
 */
#include <string>
#include <vector>

#include "app/process_memory.h"
#include "app/run_main.h"
#include "store/store.h"

int main(int argc, char** argv) {
    set_up_process_memory();
    std::vector<std::string> args(argv, argv + argc);
    leave_memory_to_exit(true);  // the process ends with the run
    return run_main(args, standard_output());
}

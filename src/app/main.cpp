#include <iostream>
#include <string>
#include <vector>

#include "app/run_main.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv, argv + argc);
    return run_main(args, std::cout);
}

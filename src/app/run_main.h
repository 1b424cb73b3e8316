// The program's entry point, callable in process: banner, options, the
// parameter record, the driver, and the error path of a raised error.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "store/text_output.h"

// The four date texts of the DAT directive for a given local time.
std::array<std::string, 4> make_date_texts(const std::tm& local_time);

// Runs asm816 with `args` (args[0] is the program path as received), printing
// on `out`. `fixed_time`, when given, replaces the clock. The diagnostics of
// --diagnostics=gnu go to `err` (standard error when none). Returns the exit
// code.
int run_main(const std::vector<std::string>& args, text_output& out, const std::tm* fixed_time = nullptr,
             text_output* err = nullptr);

// Message formatting and the run's error return: `raise_error` throws an
// `assembly_error` that only the entry point catches.
#pragma once

#include <stdexcept>
#include <string>

struct assembly_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// printf-style formatting into a std::string; every message text of the
// program is formatted through it so the texts stay byte-exact.
std::string str_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the current run: the entry point prints "      => [Error] %s.\n" with
// the message (which has no final period) and writes the error listing.
[[noreturn]] void raise_error(const std::string& message);

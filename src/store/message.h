// Message formatting and the run's error return: `raise_error` throws an
// `assembly_error` that only the entry point catches.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "store/records.h"

// `where`, when known, is the line and the plain words the diagnostics for
// an editor give; the console shows `what()`.
struct assembly_error : std::runtime_error {
    explicit assembly_error(const std::string& message, std::optional<diagnostic> place = std::nullopt)
        : std::runtime_error(message), where(std::move(place)) {}
    std::optional<diagnostic> where;
};

// printf-style formatting into a std::string; every message text of the
// program is formatted through it so the texts stay byte-exact.
std::string str_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the current run: the entry point prints "      => [Error] %s.\n" with
// the message (which has no final period) and writes the error listing.
[[noreturn]] void raise_error(const std::string& message);
// The same, with the line and plain words of the failure.
[[noreturn]] void raise_error(const std::string& message, diagnostic where);

// Writing a whole output file with one call, and the paths of output files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The path to open for a path as the user wrote it: "\" is a separator too,
// and a folder that exists only under other letter case is found.
std::string native_path(const std::string& path);

// The part of a path after its last separator.
std::string_view file_part(std::string_view path);

// Creates or replaces the file and writes `bytes` in one go. Returns the
// number of bytes that reached the file, or -1 when it cannot be created.
int64_t write_whole_file(const std::string& path, std::string_view bytes, bool as_text);

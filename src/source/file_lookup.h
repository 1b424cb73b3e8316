// Finding the files a user names: "\" counts as a separator, and a name that
// does not exist as written is looked up again ignoring letter case, one path
// component at a time.
#pragma once

#include <string>

// The path under which the named file or folder can be opened, or "" when
// there is none. Raises when several names of a folder differ only in case
// from the one asked for and none is exact.
std::string find_file(const std::string& path);
// True when find_file finds a regular file that can be opened for reading.
bool file_exists(const std::string& path);

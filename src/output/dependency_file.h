// The dependency file of option -M: one rule in make's syntax, which ninja
// reads as well, saying that every file the run wrote depends on every file
// it read.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

// A path as make reads it: "\" becomes "/", blanks and "#" are escaped
// with "\", "$" is doubled.
std::string make_escaped(const std::string& path);

// "targets: prerequisites", followed by an empty rule for each prerequisite
// so that make does not stop when one of them is deleted. A prerequisite that
// is also a target is left out.
std::string dependency_text(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites);

// Writes the rule for the files noted in the parameter record; 0, or 1 when
// the file cannot be written.
int write_dependency_file(const std::string& path, const parameter& param);

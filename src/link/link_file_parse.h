// The state of a link file being read, shared by the parser and the
// directive handlers.
#pragma once

#include <string_view>

#include "store/records.h"

namespace link_file {

struct parse_state {
    omf_project& project;
    int line_number = 0;
};

// What a directive handler made of its line.
enum class outcome {
    applied,  // the directive took effect
    failed,   // refused after a printed message
    refused,  // not accepted here: the line is reported as an unknown directive
};

// The 17 words of a link file, in the order they are tested.
bool is_link_word(std::string_view word);

// Applies the directive of one line to the project.
outcome apply_directive(parse_state& state, const source_line& line);

}  // namespace link_file

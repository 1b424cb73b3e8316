// The definition syntax shared by macro files and sources: MAC opens a
// definition, "<<<" or EOM closes every open one, and the lines between are
// the body of every definition open at the time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

struct macro_collector {
    std::vector<std::unique_ptr<macro>> open;  // in the order of their MAC lines
};

// Whether the opcode opens (MAC) or closes ("<<<", EOM) definitions: outside
// any definition, only such a line belongs to the syntax.
bool is_definition_keyword(std::string_view opcode);

// Applies the syntax to one line. Returns true when the line belongs to it
// (a MAC line, a body line, or an end line, even one outside any
// definition); closed macros go to the segment's tab_macro.
bool collect_definition_line(macro_collector& collector, const macro_line& fields, const std::string& file_name,
                             int line_number, omf_segment& segment);

// Small facts about lines that the layout stages share.
#pragma once

#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/records.h"

namespace layout {

// A Directive line of this word. The lines of a macro body written in the
// source are not directives of the assembly where they stand, so they never
// match.
inline bool is_directive(const source_line& line, op_word directive) {
    return line.type == line_type::directive && line.in_macro_definition == 0 && line.op == directive.id;
}

}  // namespace layout

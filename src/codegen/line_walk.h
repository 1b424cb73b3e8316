// Small facts about lines that the layout stages share.
#pragma once

#include "store/records.h"

namespace layout {

// The name of the line's file, for messages.
const char* file_name_of(const source_line& line);
// A Directive line with this opcode, compared without regard to case. The
// lines of a macro body written in the source are not directives of the
// assembly where they stand, so they never match.
bool is_directive(const source_line& line, const char* name);

}  // namespace layout

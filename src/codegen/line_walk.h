// Small facts about lines that the layout stages share.
#pragma once

#include "source/source_file.h"
#include "store/records.h"

namespace layout {

// A Directive line with this opcode, compared without regard to case. The
// lines of a macro body written in the source are not directives of the
// assembly where they stand, so they never match.
bool is_directive(const source_line& line, std::string_view name);

}  // namespace layout

/*
 * Tests for a directive by its spelling, ignoring case; the header's overload compares word ids
 * instead.
 */
#include "codegen/line_walk.h"


#include "source/source_file.h"
#include "store/store.h"

namespace layout {

bool is_directive(const source_line& line, std::string_view name) {
    return line.type == line_type::directive && line.in_macro_definition == 0 &&
           same_name_folded(line.opcode, name);
}

}  // namespace layout

#include "codegen/line_walk.h"

#include <strings.h>

#include "source/source_file.h"
#include "store/store.h"

namespace layout {

bool is_directive(const source_line& line, const char* name) {
    return line.type == line_type::directive && line.in_macro_definition == 0 &&
           strcasecmp(line.opcode.c_str(), name) == 0;
}

}  // namespace layout

#include "codegen/line_walk.h"

#include <strings.h>

#include "store/store.h"

namespace layout {

const char* file_name_of(const source_line& line) { return line.file ? line.file->name.c_str() : ""; }

bool is_directive(const source_line& line, const char* name) {
    return line.type == line_type::directive && line.in_macro_definition == 0 &&
           strcasecmp(line.opcode.c_str(), name) == 0;
}

}  // namespace layout

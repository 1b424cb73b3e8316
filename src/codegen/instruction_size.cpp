// The stage that gives every instruction line its opcode byte, stored address
// mode and size at the start of each pass.
#include <strings.h>

#include "codegen/instruction.h"
#include "source/source_file.h"
#include "store/message.h"
#include "store/store.h"

namespace {

[[noreturn]] void raise_undecodable(const source_line& line, const std::string& reason) {
    const char* file = file_name_of(line);
    raise_error(str_printf("Impossible to decode address mode for instruction '%s  %s' (line %d, file '%s')%s%s",
                           line.opcode.c_str(), line.operand.c_str(), line.line_number, file,
                           reason.empty() ? "" : " : ", reason.c_str()));
}

}  // namespace

void decode_instruction(source_line& line, omf_segment& segment) {
    if (opcode_is(line, "ERR")) {
        // Evaluated once the addresses are final; no bytes in the passes.
        line.size = 0;
        line.opcode_byte = 0;
        line.address_mode = mode_number(address_mode::immediate_16);
        return;
    }
    std::string message;
    address_mode mode = decode_address_mode(line, segment, message);
    if (mode == address_mode::none) raise_undecodable(line, message);
    if (const opcode_entry* entry = find_opcode(line.opcode, mode)) {
        line.opcode_byte = entry->opcode;
        line.size = entry->size;
        line.address_mode = mode_number(entry->stored);
        return;
    }
    if (line.size <= 0) raise_undecodable(line, message);
}

void compute_code_sizes(omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active) line->size = 0;
        else if (line->type == line_type::code) decode_instruction(*line, segment);
        else if (line->type != line_type::data) line->size = 0;
    }
}

// The stage that gives every instruction line its opcode byte, stored address
// mode and size at the start of each pass.
#include <strings.h>

#include "codegen/instruction.h"
#include "codegen/operand_form.h"
#include "codegen/operand_problem.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

[[noreturn]] void raise_undecodable(const source_line& line, omf_segment& segment, const std::string& reason) {
    const char* file = file_name_of(line);
    std::string plain =
        reason.empty()
            ? str_printf("'%s' has no address mode for operand '%s'", line.opcode.c_str(), line.operand.c_str())
            : str_printf("bad operand '%s' for '%s': %s", line.operand.c_str(), line.opcode.c_str(), reason.c_str());
    raise_error(str_printf("Impossible to decode address mode for instruction '%s  %s' (line %d, file '%s')%s%s",
                           line.opcode.c_str(), line.operand.c_str(), line.line_number, file,
                           reason.empty() ? "" : " : ", reason.c_str()),
                diagnostic_at(line, line_problem_text(line, segment, plain)));
}

}  // namespace

const opcode_entry* find_line_opcode(const source_line& line, address_mode mode) {
    return line.op != op_id::none ? find_opcode(line.op, mode) : find_opcode(line.opcode, mode);
}

namespace {

bool settled(const operand_estimate& e) { return !e.has_variables && !e.cut_failed; }

// A form copied from a model whose line was last decoded from the same
// direct-page marks, to an opcode, decodes as the model did: the decoding
// depends on nothing else the two lines do not share, and a sizing that
// prints a message or weighs a variable is never settled.
bool decodes_as_model(const source_line& line, const operand_form& form) {
    const operand_form* model = form.model;
    return model && model->decoded && model->looked_up && model->looked_up_mode != address_mode::none &&
           model->decoded_direct_page == line.direct_page && model->entry_no_direct_page == line.no_direct_page &&
           settled(model->value) && !model->second;
}

}  // namespace

void decode_instruction(source_line& line, operand_form& form, omf_segment& segment) {
    if (form.err_line) {
        // Evaluated once the addresses are final; no bytes in the passes.
        line.size = 0;
        line.opcode_byte = 0;
        line.address_mode = mode_number(address_mode::immediate_16);
        return;
    }
    form.entry_no_direct_page = line.no_direct_page;
    if (decodes_as_model(line, form)) {
        const operand_form& model = *form.model;
        line.no_direct_page = model.decoded_no_direct_page;
        form.decoded = true;
        form.decoded_direct_page = line.direct_page;
        form.decoded_no_direct_page = line.no_direct_page;
        form.looked_up_mode = model.looked_up_mode;
        form.looked_up = model.looked_up;
        line.opcode_byte = form.looked_up->opcode;
        line.size = form.looked_up->size;
        line.address_mode = mode_number(form.looked_up->stored);
        return;
    }
    std::string message;
    address_mode mode = decode_address_mode(line, form, segment, message);
    form.decoded = true;
    form.decoded_direct_page = line.direct_page;
    form.decoded_no_direct_page = line.no_direct_page;
    if (mode == address_mode::none) raise_undecodable(line, segment, message);
    if (form.looked_up_mode != mode) {
        form.looked_up_mode = mode;
        form.looked_up = find_line_opcode(line, mode);
    }
    if (const opcode_entry* entry = form.looked_up) {
        line.opcode_byte = entry->opcode;
        line.size = entry->size;
        line.address_mode = mode_number(entry->stored);
        return;
    }
    if (line.size <= 0) raise_undecodable(line, segment, message);
}

void decode_instruction(source_line& line, omf_segment& segment) {
    operand_forms forms;
    decode_instruction(line, forms.of(line, segment), segment);
}

namespace {

// Decoding again gives the same result when the direct-page marks are those
// the last decoding left and no variable can have changed a size. A line
// whose sizing prints a message is decoded every time, so that it prints
// as often.
bool decoded_alike(const source_line& line, const operand_form& form) {
    return form.decoded && line.direct_page == form.decoded_direct_page &&
           line.no_direct_page == form.decoded_no_direct_page && settled(form.value) &&
           (!form.second || settled(form.second->estimate));
}

}  // namespace

void compute_code_sizes(omf_segment& segment, operand_forms& forms) {
    for (source_line* line : ordered_lines(segment)) {
        if (!line->active) {
            line->size = 0;
        } else if (line->type == line_type::code) {
            operand_form& form = forms.of(*line, segment);
            if (!decoded_alike(*line, form)) decode_instruction(*line, form, segment);
        } else if (line->type != line_type::data) {
            line->size = 0;
        }
    }
}

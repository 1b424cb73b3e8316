// The stage that gives every instruction line its opcode byte, stored address
// mode and size at the start of each pass.
#include <strings.h>

#include <algorithm>
#include <iterator>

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

// A line alike to the line its reading was read from, when that line was
// last decoded from the same direct-page marks to an opcode, decodes as it
// did: the decoding depends on nothing else the two lines do not share,
// and a sizing that prints a message or weighs a variable is never settled.
bool decodes_as_model(const source_line& line, const operand_reading& reading) {
    return reading.line != &line && reading.decoded && reading.looked_up &&
           reading.looked_up_mode != mode_number(address_mode::none) &&
           reading.decoded_direct_page == line.direct_page &&
           reading.entry_no_direct_page == line.no_direct_page && settled(reading.value) && !reading.second;
}

void set_decoded(source_line& line, const opcode_entry& entry) {
    line.opcode_byte = entry.opcode;
    line.size = entry.size;
    line.address_mode = mode_number(entry.stored);
}

// ERR is evaluated once the addresses are final; no bytes in the passes.
void size_err_line(source_line& line) {
    line.size = 0;
    line.opcode_byte = 0;
    line.address_mode = mode_number(address_mode::immediate_16);
}

// The line's opcode in `mode`: the line its reading was read from keeps its
// last lookup, for a lookup by the mnemonic's text; an alike line has the
// mnemonic's id, which finds it at once.
const opcode_entry* look_up(const source_line& line, operand_reading& reading, address_mode mode) {
    if (reading.line != &line) return find_line_opcode(line, mode);
    if (reading.looked_up_mode != mode_number(mode)) {
        reading.looked_up_mode = static_cast<int8_t>(mode_number(mode));
        reading.looked_up = find_line_opcode(line, mode);
    }
    return reading.looked_up;
}

// Whether the sizing of the reading's lines is settled: it weighs no
// variable and prints no message.
bool sizing_settled(const operand_reading& reading) {
    return settled(reading.value) && (!reading.second || settled(reading.second->estimate));
}

// The decoding proper, apart from the shortcuts of `decode_line`, which
// then carry none of its frame. Gives whether the sizing is settled.
[[gnu::noinline]] bool decode_afresh(source_line& line, operand_form& form, operand_reading& reading,
                                     omf_segment& segment) {
    const int8_t entry_no_direct_page = line.no_direct_page;
    std::string message;
    address_mode mode = decode_address_mode(line, reading, segment, message);
    note_decoding(form, line);
    if (reading.line == &line) {
        reading.decoded = true;
        reading.decoded_direct_page = line.direct_page;
        reading.decoded_no_direct_page = line.no_direct_page;
        reading.entry_no_direct_page = entry_no_direct_page;
    }
    if (mode == address_mode::none) raise_undecodable(line, segment, message);
    if (const opcode_entry* entry = look_up(line, reading, mode))
        set_decoded(line, *entry);
    else if (line.size <= 0)
        raise_undecodable(line, segment, message);
    return sizing_settled(reading);
}

// Gives whether the sizing is settled: ERR's always is, and a line decoded
// as its model was only is when it is.
[[gnu::always_inline]] inline bool decode_line(source_line& line, operand_form& form, operand_reading& reading,
                                             omf_segment& segment) {
    if (line.op == op_id::err) {
        size_err_line(line);
        return true;
    }
    if (!decodes_as_model(line, reading)) return decode_afresh(line, form, reading, segment);
    line.no_direct_page = reading.decoded_no_direct_page;
    note_decoding(form, line);
    set_decoded(line, *reading.looked_up);
    return true;
}

// Decoding again gives the same result when the direct-page marks are those
// the last decoding left and no variable can have changed a size. A line
// whose sizing prints a message is decoded every time, so that it prints
// as often.
bool decoded_alike(const source_line& line, const operand_form& form, const operand_reading& reading) {
    return decoded_alike_marks(form, line) && sizing_settled(reading);
}

// A line without an operand, under a mnemonic known by its id, needs no
// form: it decodes to the mnemonic's implied mode whatever its marks, as
// fast as it would find a form. So does ERR. The encoding of such a line
// (BRK, COP and WDM have an operand byte) reads its form then.
bool sized_without_form(const source_line& line) {
    return !line.form && (line.op == op_id::err || (line.operand.empty() && line.op != op_id::none));
}

[[gnu::always_inline]] inline void size_without_form(source_line& line, omf_segment& segment) {
    if (line.op == op_id::err) return size_err_line(line);
    if (const opcode_entry* entry = find_opcode(line.op, address_mode::implied)) return set_decoded(line, *entry);
    if (line.size <= 0) raise_undecodable(line, segment, "");
}

}  // namespace

void decode_instruction(source_line& line, operand_forms& forms, omf_segment& segment) {
    operand_form& form = forms.of(line, segment);
    decode_line(line, form, forms.reading(form), segment);
}

void decode_instruction(source_line& line, omf_segment& segment) {
    operand_forms forms;
    decode_instruction(line, forms, segment);
}

namespace {

// The stage's step for one active Code line; gives whether its sizing is
// settled, for a line it decoded.
[[gnu::always_inline]] inline bool size_code_line(source_line& line, operand_forms& forms, omf_segment& segment) {
    if (sized_without_form(line)) {
        size_without_form(line, segment);
        return true;
    }
    operand_form& form = forms.of(line, segment);
    operand_reading& reading = forms.reading(form);
    return decoded_alike(line, form, reading) || decode_line(line, form, reading, segment);
}

template <typename on_unsettled>
void size_every_line(omf_segment& segment, operand_forms& forms, on_unsettled unsettled) {
    for (source_line* line : ordered_lines(segment)) {
        if (!line->active) {
            line->size = 0;
        } else if (line->type == line_type::code) {
            if (!size_code_line(*line, forms, segment)) unsettled(line);
        } else if (line->type != line_type::data) {
            line->size = 0;
        }
    }
}

// Two lists of lines in chain order made one, each line once. The active
// lines are numbered in chain order by the first pass.
std::vector<source_line*> merged_in_chain_order(std::span<source_line* const> a, std::span<source_line* const> b) {
    std::vector<source_line*> lines;
    lines.reserve(a.size() + b.size());
    auto before = [](const source_line* x, const source_line* y) { return x->index < y->index; };
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lines), before);
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace

void compute_code_sizes(omf_segment& segment, operand_forms& forms) {
    size_every_line(segment, forms, [](source_line*) {});
}

void compute_code_sizes(omf_segment& segment, operand_forms& forms, code_sizing& sizing,
                        std::span<source_line* const> remarked) {
    if (!sizing.gathered) {
        sizing.unsettled.clear();
        size_every_line(segment, forms, [&](source_line* line) { sizing.unsettled.push_back(line); });
        sizing.gathered = true;
        return;
    }
    // Inactive lines and lines of other types keep the size 0 the first
    // pass gave them: no stage of the passes gives them another. A line
    // unsettled once stays so; a remarked line may be one whose form the
    // encoding read.
    sizing.decoded = merged_in_chain_order(sizing.unsettled, remarked);
    sizing.unsettled.clear();
    for (source_line* line : sizing.decoded)
        if (!size_code_line(*line, forms, segment)) sizing.unsettled.push_back(line);
}

// Operand bytes of one instruction: the evaluated operand cut into bytes,
// branch displacements, block-move banks and the relocation records.

#include "codegen/encode.h"
#include "codegen/opcode_table.h"
#include "codegen/operand_form.h"
#include "codegen/operand_problem.h"
#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_relative(int mode) {
    return mode == mode_number(address_mode::relative_8) || mode == mode_number(address_mode::relative_16);
}

// What the encoding takes from an evaluated operand: its value and the
// shape of its relocation record, without the message (a value with one
// has already been raised).
struct operand_value {
    int64_t value = 0;
    int relocatable = 0;
    uint8_t byte_count = 0;
    int8_t shift = 0;
    uint16_t value16 = 0;
    int64_t value24 = -1;
    external* external_ref = nullptr;
};

operand_value value_of(const expression_result& result) {
    return {result.value,   result.relocatable, result.byte_count,  result.shift,
            result.value16, result.value24,     result.external_ref};
}

// The listing column of the record made for `v`.
relocation_column relocation_column_of(const operand_value& v) {
    return relocation_column::of(v.external_ref != nullptr, v.byte_count, v.shift);
}

// Apart, so that the evaluation that succeeds carries none of the message
// building.
[[noreturn, gnu::cold, gnu::noinline]] void raise_evaluation_error(std::string_view text, source_line& line,
                                                                  omf_segment& segment, const std::string& message) {
    std::string written(text);
    raise_error(str_printf("Impossible to evaluate Operand '%s' for instruction '%s  %s' (line %d, file '%s') : %s",
                           written.c_str(), line.opcode.c_str(), line.operand.c_str(), line.line_number,
                           file_name_of(line), message.c_str()),
                diagnostic_at(line, line_problem_text(line, segment,
                                                      str_printf("cannot evaluate operand '%s': %s", written.c_str(),
                                                                 message.c_str()))));
}

expression_result evaluate_or_raise(prepared_expression& prepared, token_pool& pool, std::string_view text,
                                    source_line& line, int64_t field_size, omf_segment& segment) {
    expression_result result = evaluate_prepared(prepared, pool, &line, field_size, segment);
    if (!result.message.empty()) raise_evaluation_error(text, line, segment, result.message);
    return result;
}

// The operand evaluated, and kept for the alike lines after it when it is
// steady and the line is the one its reading was read from, or when it is
// fixed.
operand_value evaluate_and_keep(source_line& line, operand_reading& reading, operand_forms& forms,
                                prepared_expression& prepared, bool steady, int64_t field_size,
                                omf_segment& segment) {
    const operand_value result =
        value_of(evaluate_or_raise(prepared, forms.tokens, reading.encoded, line, field_size, segment));
    const bool fixed = !reading.split_block && !prepared.varies && !prepared.named && result.relocatable == 0 &&
                       !result.external_ref;
    if (fixed || (steady && reading.line == &line)) {
        reading.kept = {result.value,       result.external_ref,    static_cast<int32_t>(result.value24),
                        forms.walk(),       result.byte_count,      result.shift,
                        result.relocatable != 0, static_cast<int8_t>(line.size), fixed};
    }
    return result;
}

// The value of the line's operand in this walk: the one the line its
// reading was read from found for the same size, when its value cannot
// have changed since, or else evaluated (and kept for the alike lines after
// it).
operand_value first_value_of(source_line& line, operand_reading& reading, operand_forms& forms,
                             int64_t field_size, omf_segment& segment) {
    if (reading.kept.fixed) {
        // A record's shape is never read for a fixed value: only the value
        // and its low 24 bits count.
        const operand_reading::kept_value& kept = reading.kept;
        return operand_value{kept.value, 0, kept.byte_count, kept.shift, 0, kept.value24, nullptr};
    }
    prepared_expression& prepared = forms.first_value(reading, segment);
    const bool steady =
        !reading.split_block && !prepared.varies && forms.walk() != 0 && line.size > 0 && line.size <= 4;
    if (steady && reading.line != &line && reading.kept.walk == forms.walk() && reading.kept.size == line.size) {
        const operand_reading::kept_value& kept = reading.kept;  // a value that evaluated without a message
        const auto value16 = static_cast<uint16_t>(kept.relocatable ? kept.value24 & 0xFFFF : 0);
        return operand_value{kept.value, kept.relocatable, kept.byte_count, kept.shift,
                             value16,    kept.value24,     kept.external_ref};
    }
    return evaluate_and_keep(line, reading, forms, prepared, steady, field_size, segment);
}

// The displacement of a branch whose next instruction starts `reach` bytes
// after it (2 for the 8-bit branches, 3 for BRL and PER). A target out of
// reach notes the first such message of the pass and gives 0.
int64_t branch_displacement(const source_line& line, const operand_value& target, int reach,
                            pass_report& report) {
    if (target.external_ref) return 0;
    int64_t t = target.value & 0xFFFF;
    int64_t next = (line.address & 0xFFFF) + reach;
    int64_t modulus = reach == 2 ? 0x100 : 0x10000;
    if (t < next) {
        int64_t back = next - t;
        if (back <= modulus / 2) return modulus - back;
    } else if (t - next <= modulus / 2 - 1) {
        return t - next;
    }
    if (!report.branch_error) {
        report.branch_error = held_error{
            str_printf("Bad Jump for instruction '%s  %s' (line %d, file '%s') : Too long", line.opcode.c_str(),
                       line.operand.c_str(), line.line_number, file_name_of(line)),
            diagnostic_at(line, str_printf("branch target '%s' out of range (%lld bytes away, reach is %lld to %lld)",
                                           line.operand.c_str(), static_cast<long long>(t - next),
                                           static_cast<long long>(-modulus / 2),
                                           static_cast<long long>(modulus / 2 - 1)))};
    }
    return 0;
}

// The records of a relocatable or external operand. For a block move the
// first operand is the source, at the second operand byte.
void make_relocations(source_line& line, omf_segment& segment, const operand_value& first,
                      const operand_value* destination) {
    bool block = destination != nullptr;
    int r1 = first.relocatable;
    int r2 = block ? destination->relocatable : 0;
    bool relative = is_relative(line.address_mode);
    line.relocated = 0;
    line.relocation_text = relocation_column{};
    // A branch inside the segment is final; one to an external (BRL and PER
    // included) gets a PC-relative record that linking turns into the
    // displacement.
    if (!(((r1 || r2) && !relative) || first.external_ref)) return;

    line.relocated = 1;
    bool moved = line.org_active == 1 && line.address != line.object_address;
    int64_t base = moved ? line.object_address : line.address;
    if (r1) {
        auto offset = static_cast<uint16_t>(base + 1 + (block ? 1 : 0));
        relocate_address* record =
            add_relocation(segment, first.byte_count, first.shift, offset, first.value16, first.external_ref);
        record->pc_relative = relative && first.external_ref ? 1 : 0;
        record->line = record->pc_relative ? &line : nullptr;
        record->line_bytes = &line.operand_bytes[block ? 1 : 0];
        if (first.external_ref) line.external_relocation = record;
    }
    if (r2) {
        relocate_address* record = add_relocation(segment, destination->byte_count, destination->shift,
                                                  static_cast<uint16_t>(base + 1), destination->value16,
                                                  destination->external_ref);
        record->line_bytes = &line.operand_bytes[0];
    }
    line.relocation_text = relocation_column_of(r1 == 0 && r2 == 1 ? *destination : first);
}

}  // namespace

// A value names its bank by its bits 16-23, or by itself when it is a plain
// byte; a 16-bit address in bank 0 names bank 0.
uint16_t block_move_banks(int64_t source, int64_t destination) {
    auto bank = [](int64_t v) -> uint16_t {
        if ((v >> 16) & 0xFF) return static_cast<uint16_t>((v >> 16) & 0xFF);
        if (((v >> 8) & 0xFF) == 0) return static_cast<uint16_t>(v & 0xFF);
        return 0;
    };
    return static_cast<uint16_t>(bank(source) * 256 + bank(destination));
}

namespace {

// The operand bytes of a line of `n` operand bytes (at most 3 are written),
// the value they come from and its low 24 bits.
void store_operand(source_line& line, int64_t value, int64_t value24, int64_t n) {
    line.operand_value = value;
    line.operand_bytes = {};
    line.operand_bytes[0] = static_cast<uint8_t>(value & 0xFF);
    if (n > 1) line.operand_bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    if (n > 2) line.operand_bytes[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
    line.full_value = static_cast<int32_t>(value24);
    line.external_relocation = nullptr;
}

// Apart: few lines get there, and the encoding of the others carries none
// of its frame.
[[gnu::cold, gnu::noinline]] void note_remarked(source_line& line, pass_report& report) {
    report.remarked.push_back(&line);
}

// A value outside bank 0 is never compacted to the direct page; true when
// the line takes the mark now. The mark changes the line's decoding: the
// report lists the line.
bool mark_outside_bank_zero(source_line& line, int64_t value) {
    if ((value & 0xFF0000) == 0 || line.no_direct_page != 0) return false;
    line.no_direct_page = 1;
    return true;
}

// Every case but the fixed value of a line that is no branch: evaluated,
// or kept from an alike line, then cut into bytes, with the branch
// displacement and the relocation records.
[[gnu::noinline]] void encode_evaluated(source_line& line, operand_forms& forms, omf_segment& segment,
                                        pass_report& report) {
    operand_reading& reading = forms.reading(forms.of(line, segment));
    const int64_t n = line.size - 1;
    // A block move's values are one byte each: the source, then the
    // destination.
    const operand_value first = first_value_of(line, reading, forms, reading.split_block ? 1 : n, segment);
    operand_value destination;
    int64_t value = first.value;
    if (reading.split_block) {
        destination = value_of(evaluate_or_raise(forms.destination_value(reading, segment), forms.tokens,
                                                 reading.second->encoded, line, 1, segment));
        value = block_move_banks(first.value, destination.value);
    } else {
        if (mark_outside_bank_zero(line, value)) note_remarked(line, report);
    }

    if (line.address_mode == mode_number(address_mode::relative_8))
        value = branch_displacement(line, first, 2, report);
    else if (line.address_mode == mode_number(address_mode::relative_16))
        value = branch_displacement(line, first, 3, report);

    store_operand(line, value, first.value24, n);
    make_relocations(line, segment, first, reading.split_block ? &destination : nullptr);
}

[[gnu::cold, gnu::noinline]] void encode_with_new_form(source_line& line, operand_forms& forms, omf_segment& segment,
                                                     pass_report& report) {
    note_remarked(line, report);
    encode_evaluated(line, forms, segment, report);
}

}  // namespace

void encode_instruction(source_line& line, operand_forms& forms, omf_segment& segment, pass_report& report) {
    if (line.size <= 1) return;
    // A line whose form is not read yet has no value kept. Reading it here
    // changes the line's decoding: the report lists the line.
    if (!line.form) return encode_with_new_form(line, forms, segment, report);
    const operand_reading& reading = forms.reading(*line.form);
    if (!reading.kept.fixed || is_relative(line.address_mode)) return encode_evaluated(line, forms, segment, report);
    // A fixed value needs no record: what the full encoding does with it,
    // without its steps.
    const operand_reading::kept_value& kept = reading.kept;
    const bool remarked = mark_outside_bank_zero(line, kept.value);
    store_operand(line, kept.value, kept.value24, line.size - 1);
    line.relocated = 0;
    line.relocation_text = relocation_column{};
    if (remarked) note_remarked(line, report);
}

void encode_instruction(source_line& line, omf_segment& segment, pass_report& report) {
    operand_forms forms;
    encode_instruction(line, forms, segment, report);
}

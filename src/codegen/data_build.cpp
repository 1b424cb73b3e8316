/*
 * Fills the objects of Data lines with their final bytes and adds relocation records for
 * relocatable values. The walk follows chain order and evaluates Variable lines on the way, so it
 * needs final addresses and sizes. For each Data line the directive selects a builder, which
 * writes into the line's object and reports failure through a message; the walk raises on the
 * first such message. An object has at least one byte more than the line's size, and the builders
 * rely on that spare byte for their bounds.
 */
#include <algorithm>
#include <cctype>

#include "codegen/data.h"
#include "codegen/data_directives.h"
#include "codegen/operand_problem.h"
#include "codegen/encode.h"
#include "expr/element.h"
#include "expr/expression.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/local_labels.h"

using namespace layout;

namespace {

// The record offset of byte `k` of the line: its object position when an ORG
// has moved the assembly address away from it.
uint16_t record_offset(const source_line& line, int64_t k) {
    // With ORG active, address 0x8000 and object address 0x0010, byte 2 gets offset 0x0012;
    // without ORG it gets 0x8002. The cast keeps the low 16 bits.
    int64_t base = line.org_active == 1 && line.address != line.object_address ? line.object_address : line.address;
    return static_cast<uint16_t>(base + k);
}

// DDB keeps the high byte first: two one-byte records, one per byte.
void relocate_ddb(omf_segment& segment, source_line& line, const expression_result& result, int64_t k) {
    // The record for the high byte carries shift -8 and sits at the lower offset. For k = 1 the
    // two records cover object bytes 2 and 3.
    relocate_address* high = add_relocation(segment, 1, -8, record_offset(line, 2 * k), result.value16, result.external_ref);
    // This points into the object's own storage, so the object must not be resized once records
    // exist.
    if (high) high->line_bytes = &line.object[2 * k];
    relocate_address* low = add_relocation(segment, 1, 0, record_offset(line, 2 * k + 1), result.value16, result.external_ref);
    if (low) low->line_bytes = &line.object[2 * k + 1];
    line.relocation_text = relocation_column::of(result.external_ref != nullptr, 1, -8);
}

// One record covers the whole value, with byte count and shift taken from the expression result.
// The line has a single relocation text, so the last relocatable value of the line decides it.
void relocate_value(omf_segment& segment, source_line& line, const expression_result& result, int64_t k,
                    int width) {
    relocate_address* record = add_relocation(segment, result.byte_count, result.shift, record_offset(line, k * width),
                                              result.value16, result.external_ref);
    if (record) record->line_bytes = &line.object[k * width];
    line.relocation_text = relocation_column_of(result);
}

// DA DW DDB DFB DB ADR ADRL.
// `elements` is scratch room for the views of the operand, which stays as
// it is here.
void build_values(source_line& line, data_directive directive, omf_segment& segment, std::string& message,
                  std::vector<std::string_view>& elements) {
    int width = value_width(directive);
    if (!split_operand_views(line.operand, list_mode, &line, elements)) {
        message = str_printf("Impossible to decode Operand '%s' as element table", line.operand.c_str());
        return;
    }
    int64_t k = 0;
    for (std::string_view element : elements) {
        std::string_view value_text = trim_element(element);
        // Separators and empty elements do not advance k, so the values stay packed.
        if (element == "," || value_text.empty()) continue;
        // Stops before a value that would run past the line's size: with width 2 and size 4, a
        // third value is not written.
        if ((k + 1) * width > line.size) break;
        expression_result result = evaluate_expression(value_text, &line, width, segment);
        if (!result.message.empty()) {
            message = str_printf("Impossible to evaluate %s Data '%.*s' (%s)", line.opcode.c_str(),
                                 static_cast<int>(value_text.size()), value_text.data(), result.message.c_str());
            return;
        }
        // Unsigned, so that shifting a negative value is plain bit work: -2 at width 2 gives FE
        // FF. Bits above the width are dropped.
        uint64_t value = static_cast<uint64_t>(result.value);
        for (int b = 0; b < width; ++b) {
            // Values go low byte first, except for DDB: 0x1234 puts 0x34 at position 1 and 0x12 at
            // position 0.
            int position = directive == data_directive::ddb ? width - 1 - b : b;
            line.object[k * width + position] = static_cast<uint8_t>(value >> (8 * b));
        }
        if (result.relocatable) {
            if (directive == data_directive::ddb)
                relocate_ddb(segment, line, result, k);
            else
                relocate_value(segment, line, result, k, width);
        }
        ++k;
    }
}

// The caller must have checked that c is a hex digit; 'b' gives 'B' - 'A' + 10 = 11. The casts are
// needed because the ctype functions do not accept negative char values.
int hex_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

// HEX: every digit pair is one byte; sizing has checked the form.
void build_hex(source_line& line) {
    size_t k = 0;
    // The high digit waiting for its partner, or -1 when there is none. "1A" holds 1, then writes
    // 1 * 16 + 10 = 0x1A. Characters that are not hex digits are skipped without breaking up a
    // pair.
    int pending = -1;
    for (char c : line.operand) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        if (pending < 0) {
            pending = hex_digit(c);
        } else if (k + 1 < line.object.size()) {
            line.object[k++] = static_cast<uint8_t>(pending * 16 + hex_digit(c));
            pending = -1;
        }
    }
}

// DS: the fill value, when given, fills every byte.
void build_ds(source_line& line, omf_segment& segment, std::string& message,
              std::vector<std::string_view>& elements) {
    if (!split_operand_views(line.operand, list_mode, &line, elements)) {
        message = str_printf("Impossible to decode Operand '%s' as element table", line.operand.c_str());
        return;
    }
    // Three elements are the count, the separator and the fill value. In other cases the object
    // keeps the bytes it already has.
    if (elements.size() != 3) return;
    std::string_view fill = trim_element(elements[2]);
    expression_result result = evaluate_expression(fill, &line, 1, segment);
    if (!result.message.empty()) {
        message = str_printf("Impossible to evaluate DS Data '%.*s' in Operand '%s' (%s)", static_cast<int>(fill.size()),
                             fill.data(), line.operand.c_str(), result.message.c_str());
        return;
    }
    // The fill value is cut to its low byte, and the spare byte after the line's data is left
    // alone.
    std::fill_n(line.object.begin(), line.size, static_cast<uint8_t>(result.value));
}

// ASC DCI INV FLS STR STRL: the scanned bytes, then the directive's form.
// The bytes go straight into the line's object, as far as it has room
// before its last byte.
void build_string(source_line& line, data_directive directive, std::string& message) {
    std::vector<uint8_t> bytes;
    bytes.reserve(line.operand.size());  // never more bytes than characters
    size_t count = 0;
    message = scan_string_operand(line.operand, line.opcode, charset_of(directive), &bytes, count);
    if (!message.empty()) return;
    // DCI flips the top bit of its last byte, so 0x43 becomes 0xC3 and 0xC3 becomes 0x43. The
    // empty check is needed because back() on an empty vector is undefined.
    if (directive == data_directive::dci && !bytes.empty()) bytes.back() ^= 0x80;
    const size_t room = line.object.size() - 1;
    size_t k = 0;
    // Bytes beyond the room are counted but not stored, so an operand longer than its object
    // cannot write past the end.
    auto put = [&](uint8_t byte) {
        if (k < room) line.object[k] = byte;
        ++k;
    };
    if (directive == data_directive::str) put(static_cast<uint8_t>(count));
    // The length goes in before the text, low byte first: a count of 258 gives 02 01.
    if (directive == data_directive::strl) {
        put(static_cast<uint8_t>(count));
        put(static_cast<uint8_t>(count >> 8));
    }
    for (uint8_t byte : bytes) {
        // INV keeps the low six bits (0xC1 becomes 0x01), while FLS clears only bit 7 (0xC1
        // becomes 0x41). The length bytes were put before this loop and are not masked.
        if (directive == data_directive::inv) byte &= 0x3F;
        if (directive == data_directive::fls) byte &= 0x7F;
        put(byte);
    }
}

// REV: the quoted characters back to front.
void build_rev(source_line& line) {
    const std::string& n = line.operand;
    // The sizes below subtract 2 for the delimiters, which would wrap around on a shorter operand.
    if (n.size() < 2) return;
    uint8_t bit7 = n[0] == '"' ? 0x80 : 0x00;
    size_t count = std::min(n.size() - 2, line.object.size() - 1);
    for (size_t i = 0; i < count; ++i) {
        // Index size - 2 is the last character before the closing delimiter. For "ABC" in double
        // quotes the size is 5, so i = 0 reads 'C' at index 3, and the line becomes C3 C2 C1;
        // another delimiter gives 43 42 41.
        uint8_t c = static_cast<uint8_t>(n[n.size() - 2 - i]);
        line.object[i] = bit7 ? static_cast<uint8_t>(c | 0x80) : static_cast<uint8_t>(c & 0x7F);
    }
}

// `elements`: scratch room for the operand's element views.
void build_data_line(source_line& line, omf_segment& segment, std::string& message,
                     std::vector<std::string_view>& elements) {
    if (line.size < 0 || line.size > 0x10000) return;  // the address walk refuses larger lines
    // Sizes are final; the DS walk may have changed one since its allocation.
    if (line.object.size() < static_cast<size_t>(line.size) + 1) line.object.assign(line.size + 1, 0);
    data_directive directive = data_directive_of(line.op);
    // Directives with a value width are all handled here, which leaves the switch the ones with a
    // form of their own.
    if (value_width(directive) > 0) return build_values(line, directive, segment, message, elements);
    switch (directive) {
        case data_directive::hex: return build_hex(line);
        case data_directive::ds: return build_ds(line, segment, message, elements);
        case data_directive::asc:
        case data_directive::dci:
        case data_directive::inv:
        case data_directive::fls:
        case data_directive::str:
        case data_directive::strl: return build_string(line, directive, message);
        case data_directive::rev: return build_rev(line);
        case data_directive::chk: line.object[0] = 0; return;
        default: return;
    }
}

}  // namespace

// Builds the one line whatever its type or state; skipping inactive, DUM and other lines is left
// to the walk below.
void build_data(source_line& line, omf_segment& segment, std::string& message) {
    std::vector<std::string_view> elements;
    build_data_line(line, segment, message, elements);
}

void build_data_lines(omf_segment& segment, std::span<source_line* const> data_lines) {
    std::vector<std::string_view> elements;  // one allocation for the walk
    std::string message;
    for (source_line* line : data_lines) {
        if (!line->active || line->in_dum) continue;
        // A variable may be assigned more than once, so each assignment is evaluated at its own
        // place, ahead of the data lines that follow it.
        if (line->type == line_type::variable) {
            evaluate_variable_line(*line, segment);
            continue;
        }
        if (line->type != line_type::data) continue;
        message.clear();
        build_data_line(*line, segment, message, elements);
        if (!message.empty())
            raise_error(
                str_printf("Impossible to build Data line '%s  %s' (line %d, file '%s') : %s", line->opcode.c_str(),
                           line->operand.c_str(), line->line_number, file_name_of(*line), message.c_str()),
                data_problem(*line, segment, message));
    }
}

void build_data_lines(omf_segment& segment) { build_data_lines(segment, survey_lines(segment).data_lines); }

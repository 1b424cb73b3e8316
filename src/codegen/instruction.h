// Instruction sizes and address-mode decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codegen/opcode_table.h"
#include "store/records.h"

// The stage: every active Code line gets its address mode, opcode byte and
// size; other lines except Data get size 0. Raises on an undecodable line.
void compute_code_sizes(omf_segment& segment);

// Decides `address_mode`, `opcode_byte` and `size` of one Code line.
void decode_instruction(source_line& line, omf_segment& segment);

// The address mode the operand's written form asks for, or `none`; the
// reason of a failed size goes into `message`.
address_mode decode_address_mode(source_line& line, omf_segment& segment, std::string& message);

// Estimated byte size (1..4) of the expression `text`, or 0 with a reason in
// `message`. `is_address` tells whether it is an address or a plain value.
// May set the line's `no_direct_page`.
int operand_size(std::string_view text, source_line& line, omf_segment& segment, int& is_address,
                 std::string& message);
// The same for the operand of an absolute or long form (e, e,X, e,Y): a
// plain number (such as the difference of two labels) is an address there
// when the line asks for one with a ">", "!" or "|" prefix, a long mnemonic
// or a mnemonic that takes no immediate value.
int address_operand_size(std::string_view text, source_line& line, omf_segment& segment, int& is_address,
                         std::string& message);

// 8 or 16 from the line's index or accumulator flag; 0 when not yet known.
int register_width(const source_line& line);

// Element recognisers: the byte size of one element of that written form,
// or none when the element is not of that form.
std::optional<int> decimal_element_size(std::string_view element);
std::optional<int> hexadecimal_element_size(std::string_view element);
std::optional<int> binary_element_size(std::string_view element);
std::optional<int> character_element_size(std::string_view element);
std::optional<int> variable_element_size(std::string_view element, omf_segment& segment);

// Instruction sizes and address-mode decoding.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/opcode_table.h"
#include "store/records.h"

struct operand_reading;
class operand_forms;
struct prepared_expression;
struct token_pool;

// The stage: every active Code line gets its address mode, opcode byte and
// size; other lines except Data get size 0. Raises on an undecodable line.
// A line whose form was decoded in an earlier pass with the same inputs
// (direct-page marks, no variable in its operand) keeps its result.
void compute_code_sizes(omf_segment& segment, operand_forms& forms);

// The same stage in the layout passes. A line's decoding reads its form,
// its direct-page marks and, when its sizing is not settled, the variables:
// the first pass decodes every line and gathers the unsettled ones; a later
// pass decodes only those and the lines whose marks or form the walk of the
// pass before changed (`remarked`, in chain order), which the whole walk
// would find to decode; every other line keeps its result as it would.
struct code_sizing {
    bool gathered = false;
    std::vector<source_line*> unsettled;  // in chain order
    std::vector<source_line*> decoded;    // by the last pass but the first, in chain order
};
void compute_code_sizes(omf_segment& segment, operand_forms& forms, code_sizing& sizing,
                        std::span<source_line* const> remarked);

// Decides `address_mode`, `opcode_byte` and `size` of one Code line from
// its form in `forms`.
void decode_instruction(source_line& line, operand_forms& forms, omf_segment& segment);
// The same for a line on its own, its form read on the spot.
void decode_instruction(source_line& line, omf_segment& segment);

// The opcode entry of the line's mnemonic in `mode`: looked up by the id
// classification gave the line, or by its text when it has none.
const opcode_entry* find_line_opcode(const source_line& line, address_mode mode);

// The address mode the operand's reading asks for, or `none`; the reason
// of a failed size goes into `message`.
address_mode decode_address_mode(source_line& line, const operand_reading& reading, omf_segment& segment,
                                 std::string& message);

// What the mnemonic says about operand sizes, read once per line.
struct mnemonic_facts {
    bool long_mnemonic = false;   // ADCL, JML, ...: the operand is long
    bool block_move = false;      // MVN, MVP
    int8_t width = 0;             // `register_width` of the line
};
mnemonic_facts read_mnemonic_facts(const source_line& line);
// MVN or MVP, whose operand is two banks.
bool is_block_move(const source_line& line);

// The written form of one value, judged once: its prefixes and the sizes
// of its elements. Variables are sized again at each use, from their
// current value, and the reason of a failure is worked out again when it is
// asked for. Views `text`, which must outlive it.
// The marks are bits: every code line keeps two estimates' worth of them.
struct operand_estimate {
    std::string_view text;  // as written, for the messages
    int symbols = 0;        // labels and externals met
    bool empty : 1 = false;
    bool cut_failed : 1 = false;  // an unterminated string, reported at every use
    bool failed : 1 = false;      // an element that cannot be sized
    bool immediate : 1 = false, force_long : 1 = false, force_absolute : 1 = false;
    bool has_variables : 1 = false;
    uint8_t fixed_max = 0;  // largest element other than the variables
};

// Judges `text`; `scratch` holds the elements while it does. When
// `same_cut` is an expression of `pool` prepared from the same text, its
// tokens are the elements: the cut depends on the text alone.
operand_estimate estimate_operand(std::string_view text, omf_segment& segment, std::vector<std::string_view>& scratch,
                                  const prepared_expression* same_cut = nullptr, const token_pool* pool = nullptr);

// Estimated byte size (1..4) of the estimated value on `line`, or 0 with a
// reason in `message`. `is_address` tells whether it is an address or a
// plain value. May set the line's `no_direct_page`. `address_form` is set
// for the operand of an absolute or long form (e, e,X, e,Y): a plain number
// (such as the difference of two labels) is an address there when the line
// asks for one with a ">", "!" or "|" prefix, a long mnemonic or a mnemonic
// that takes no immediate value.
int estimated_size(const operand_estimate& estimate, const mnemonic_facts& facts, source_line& line,
                   omf_segment& segment, bool address_form, int& is_address, std::string& message);

// 8 or 16 from the line's index or accumulator flag; 0 when not yet known.
int register_width(const source_line& line);

// Element recognisers: the byte size of one element of that written form,
// or none when the element is not of that form.
std::optional<int> decimal_element_size(std::string_view element);
std::optional<int> hexadecimal_element_size(std::string_view element);
std::optional<int> binary_element_size(std::string_view element);
std::optional<int> character_element_size(std::string_view element);
std::optional<int> variable_element_size(std::string_view element, omf_segment& segment);
// The byte size of a variable's current value.
int variable_size(const variable& entry);

// The written form of an instruction operand, read once per line and kept
// for the size and encoding passes: label addresses and variable values
// change between passes, the operand text does not.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/instruction.h"
#include "expr/expression.h"
#include "store/records.h"

// The shape around the operand's value(s); the index register is part of it.
enum class form_kind : uint8_t {
    implied,                 // nothing, or "A"
    plain,                   // e, #e
    indexed_x,               // e,X
    indexed_y,               // e,Y
    stack,                   // e,S
    indirect,                // (e)
    indexed_indirect,        // (e,X)
    indirect_indexed,        // (e),Y
    stack_indirect_indexed,  // (e,S),Y
    long_indirect,           // [e]
    long_indirect_indexed,   // [e],Y
    block_move,              // e,e
};

// The second value of a block move (e,e), kept apart: few lines have one.
struct second_value {
    operand_estimate estimate;  // what the mode decoding sizes
    std::string_view encoded;   // what the encoding evaluates, when the mnemonic is MVN or MVP
    bool prepared = false;
    prepared_expression value;
};

// Every code line has one: the members go widest first, so that the small
// ones share the last 16 bytes.
struct operand_form {
    source_line* line = nullptr;
    // What the mode decoding weighs. It reads the operand without its
    // braces (the table keeps that text when the operand has braces).
    operand_estimate value;
    // What the encoding evaluates: the operand less its index suffixes and
    // brackets, braces kept, cut at the comma of a block move. A view of
    // the line's operand.
    std::string_view encoded;
    prepared_expression first_value;
    std::unique_ptr<second_value> second;
    // The opcode lookup of the last decoding (its mode further down).
    const opcode_entry* looked_up = nullptr;
    // The form this one is a copy of, for a line alike to the model's line;
    // none for a form read on its own.
    const operand_form* model = nullptr;
    // The value the encoding found in its walk over the lines `walk` for a
    // line of size `size`: an alike line of that size in the same walk gets
    // the same, as the labels do not move within a walk.
    struct kept_value {
        int64_t value = 0;
        external* external_ref = nullptr;
        int32_t value24 = 0;
        uint32_t walk = 0;  // 0: none kept
        uint16_t value16 = 0;
        uint8_t byte_count = 0;
        int8_t shift = 0;
        bool relocatable = false;
        int8_t size = 0;
    } kept;
    address_mode looked_up_mode = address_mode::none;
    mnemonic_facts facts;
    bool err_line = false;  // ERR: evaluated once the addresses are final
    form_kind kind = form_kind::implied;
    bool split_block = false;  // MVN, MVP: the encoding evaluates two values
    bool first_prepared = false;
    // The inputs of the last decoding, as it left them, and the mark it
    // found on entry.
    bool decoded = false;
    int8_t decoded_direct_page = 0;
    int8_t decoded_no_direct_page = 0;
    int8_t entry_no_direct_page = 0;

    operand_form() = default;
    operand_form(const operand_form&) = delete;
    operand_form& operator=(const operand_form&) = delete;
};

// The forms of the lines of one run of the passes, and the tokens of their
// prepared values. A line points to its form through `source_line::form`
// while the table lives; the table never moves a form, so the views into
// it stay valid.
class operand_forms {
public:
    operand_forms() = default;
    operand_forms(const operand_forms&) = delete;
    operand_forms& operator=(const operand_forms&) = delete;
    ~operand_forms();  // the lines forget their forms

    // The line's form, read at the first call.
    operand_form& of(source_line& line, omf_segment& segment) { return line.form ? *line.form : read(line, segment); }

    // The values the encoding evaluates, prepared at the first call.
    prepared_expression& first_value(operand_form& form, omf_segment& segment) {
        return form.first_prepared ? form.first_value : prepare_first_value(form, segment);
    }
    prepared_expression& destination_value(operand_form& form, omf_segment& segment);

    token_pool tokens;

    // Walks of the encoding over the lines are numbered, from 1.
    void start_walk() { ++walk_; }
    uint32_t walk() const { return walk_; }

private:
    uint32_t walk_ = 0;
    operand_form& read(source_line& line, omf_segment& segment);
    void read_fresh(source_line& line, operand_form& form, omf_segment& segment);
    prepared_expression& prepare_first_value(operand_form& form, omf_segment& segment);

    // The forms read so far, found by their operand text: a line that
    // writes an operand met before, under the same mnemonic and register
    // widths, copies that form and shares its prepared tokens. A slot holds
    // the hash of the text (0: empty) and the number of the form.
    struct known_form {
        uint32_t hash = 0;
        uint32_t number = 0;
    };
    const operand_form* find_known(const source_line& line, uint32_t hash) const;
    void remember(uint32_t hash, uint32_t number);
    std::vector<known_form> known_;
    size_t known_count_ = 0;

    static constexpr size_t chunk_size = 256;
    std::vector<std::unique_ptr<operand_form[]>> chunks_;  // forms in blocks that never move
    size_t count_ = 0;
    std::deque<std::string> unbraced_;  // operands less braces inside them; a deque never moves them
    std::vector<std::string_view> scratch_;
};

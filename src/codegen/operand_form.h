// The written form of an instruction operand, read once and kept for the
// size and encoding passes: label addresses and variable values change
// between passes, the operand text does not. Lines that write the same
// operand under the same mnemonic and widths share one reading; each line
// keeps only what its own decoding left.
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
#include "store/stable_pool.h"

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

// What the passes read of an operand, once for all the lines that read it
// alike (the same operand text, mnemonic and register widths): a line that
// writes an operand met before shares the first line's reading. Every
// reading of a run is kept to the end of its passes, so the members are
// placed to leave no hole: the small ones fill the last bytes of the
// records before them.
struct operand_reading {
    // The line it was read from. The values are prepared as for it, which
    // is how they are for every line alike to it.
    const source_line* line = nullptr;
    // What the mode decoding weighs. It reads the operand without its
    // braces (the table keeps that text when the operand has braces).
    [[no_unique_address]] operand_estimate value;
    form_kind kind = form_kind::implied;
    bool split_block = false;  // MVN, MVP: the encoding evaluates two values
    // What the encoding evaluates: the operand less its index suffixes and
    // brackets, braces kept, cut at the comma of a block move. A view of
    // the line's operand.
    std::string_view encoded;
    [[no_unique_address]] prepared_expression first_value;
    mnemonic_facts facts;
    bool first_prepared = false;
    // The inputs of the last decoding of `line`, as it left them, and the
    // mark it found on entry: an alike line decoded from the same marks
    // decodes to the same.
    bool decoded = false;
    int8_t decoded_direct_page = 0;
    int8_t decoded_no_direct_page = 0;
    std::unique_ptr<second_value> second;
    // The value the encoding of `line` found in the walk `walk` for a size
    // of `size`: an alike line of that size in the same walk gets the
    // same, as the labels do not move within a walk. The low 16 bits a
    // record is made of are those of `value24` when it is relocatable.
    struct kept_value {
        int64_t value = 0;
        external* external_ref = nullptr;
        int32_t value24 = 0;
        uint32_t walk = 0;  // 0: none kept
        uint8_t byte_count = 0;
        int8_t shift = 0;
        bool relocatable = false;
        int8_t size = 0;
        // Named nothing that moves or changes, and needs no record: the
        // value of every alike line in every walk, whatever its size.
        bool fixed = false;
    };
    [[no_unique_address]] kept_value kept;
    int8_t entry_no_direct_page = 0;
    // The opcode lookup of the last decoding of `line`: the mode it asked
    // for and the entry found.
    int8_t looked_up_mode = mode_number(address_mode::none);
    const opcode_entry* looked_up = nullptr;
    // The next reading of the same operand text under another mnemonic or
    // other widths: the readings of one text are found together.
    operand_reading* next_same_text = nullptr;

    operand_reading() = default;
    operand_reading(const operand_reading&) = delete;
    operand_reading& operator=(const operand_reading&) = delete;
};

// What one line holds of its own: the reading it shares, and the inputs of
// its last decoding as that decoding left them. Every code line with an
// operand has one, so it stays this small: the inputs are three bits, kept
// in the low bits of the line's address, which its alignment leaves free.
// The reading is found through a pointer because every pass asks for it.
struct operand_form {
    operand_reading* reading = nullptr;
    uintptr_t line_and_decoding = 0;  // see `form_line` and `decoded_alike_marks`
};

namespace form_bits {
constexpr uintptr_t decoded = 1, direct_page = 2, no_direct_page = 4, all = 7;
static_assert(alignof(source_line) > all);
}  // namespace form_bits

inline source_line* form_line(const operand_form& form) {
    return reinterpret_cast<source_line*>(form.line_and_decoding & ~form_bits::all);
}
// The bits of a decoding of `line` from its present direct-page marks.
inline uintptr_t decoding_bits(const source_line& line) {
    static_assert(form_bits::direct_page == 2 && form_bits::no_direct_page == 4);
    return form_bits::decoded | uintptr_t{line.direct_page} << 1 | uintptr_t{line.no_direct_page} << 2;
}
// Notes that the line was decoded, with the marks it has now.
inline void note_decoding(operand_form& form, const source_line& line) {
    form.line_and_decoding = (form.line_and_decoding & ~form_bits::all) | decoding_bits(line);
}
// Whether the last decoding of the line left the marks it has now.
inline bool decoded_alike_marks(const operand_form& form, const source_line& line) {
    return (form.line_and_decoding & form_bits::all) == decoding_bits(line);
}

// The forms of the lines of one run of the passes, their readings, and the
// tokens of the prepared values. A line points to its form through
// `source_line::form` while the table lives; the table never moves a form
// or a reading, so the views into them stay valid.
class operand_forms {
public:
    operand_forms() = default;
    operand_forms(const operand_forms&) = delete;
    operand_forms& operator=(const operand_forms&) = delete;
    ~operand_forms();  // the lines forget their forms

    // The line's form, read at the first call.
    operand_form& of(source_line& line, omf_segment& segment) { return line.form ? *line.form : read(line, segment); }
    // The reading a form shares.
    operand_reading& reading(const operand_form& form) { return *form.reading; }

    // The values the encoding evaluates, prepared at the first call.
    prepared_expression& first_value(operand_reading& reading, omf_segment& segment) {
        return reading.first_prepared ? reading.first_value : prepare_first_value(reading, segment);
    }
    prepared_expression& destination_value(operand_reading& reading, omf_segment& segment);

    token_pool tokens;

    // Walks of the encoding over the lines are numbered, from 1.
    void start_walk() { ++walk_; }
    uint32_t walk() const { return walk_; }

private:
    uint32_t walk_ = 0;
    operand_form& read(source_line& line, omf_segment& segment);
    operand_reading& add_reading(const source_line& line);
    void read_fresh(source_line& line, operand_reading& reading, omf_segment& segment);
    prepared_expression& prepare_first_value(operand_reading& reading, omf_segment& segment);

    // The readings so far, found by their operand text: a line that writes
    // an operand met before, under the same mnemonic and widths, shares that
    // reading; under another mnemonic or other widths it takes the values of
    // a reading of that text that prepares alike. A slot holds the hash of
    // the text (0: empty) and the number of the first reading of that text,
    // from which the others are chained.
    struct known_reading {
        uint32_t hash = 0;
        uint32_t number = 0;
    };
    operand_reading* find_known(const source_line& line, uint32_t hash, operand_reading*& text_readings);
    void read_from(source_line& line, operand_reading& reading, const operand_reading& model);
    void remember(uint32_t hash, uint32_t number);
    std::vector<known_reading> known_;
    size_t known_count_ = 0;

    // Forms and readings in blocks that never move.
    static constexpr size_t form_chunk = 1024;
    static constexpr size_t reading_chunk = 256;
    stable_pool<operand_form, form_chunk> forms_;
    stable_pool<operand_reading, reading_chunk> readings_;
    std::deque<std::string> unbraced_;  // operands less braces inside them; a deque never moves them
    std::vector<std::string_view> scratch_;
};

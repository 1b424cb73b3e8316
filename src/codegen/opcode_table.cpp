// The opcode table, built at compile time from the rows of the instruction
// set and sorted for binary search.
#include "codegen/opcode_table.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "source/vocabulary.h"

namespace {

using am = address_mode;

// Collects rows in a fixed array because the table is built in constant evaluation. A row past the
// 640th would index outside the array and stop the compilation, so the capacity must grow with the
// rows.
struct table_builder {
    std::array<opcode_entry, 640> entries{};
    size_t count = 0;

    // `decoded` is the mode a look-up asks for and `stored` the mode the entry answers with. They
    // differ where an operand form is replaced by another: JSR with a direct operand yields opcode
    // 0x20, three bytes and stored mode absolute.
    constexpr void add(std::string_view mnemonic, am decoded, uint8_t opcode, uint8_t size, am stored) {
        entries[count++] = opcode_entry{mnemonic, decoded, opcode, size, stored};
    }
    constexpr void add(std::string_view mnemonic, am mode, uint8_t opcode, uint8_t size) {
        add(mnemonic, mode, opcode, size, mode);
    }
    // The same entries under another name (aliases and long mnemonics).
    constexpr void copy_row(std::string_view from, std::string_view to) {
        // The end is fixed first because the loop appends to the array it scans. Only rows already
        // present are copied, so a row added to `from` later does not reach `to`.
        size_t end = count;
        for (size_t i = 0; i < end; ++i)
            if (entries[i].mnemonic == from) {
                opcode_entry e = entries[i];
                e.mnemonic = to;
                entries[count++] = e;
            }
    }
};

// Columns of the accumulator group, in the order of `accumulator_row::codes`.
constexpr std::array<std::pair<am, uint8_t>, 15> accumulator_columns{{
    {am::absolute, 3},          {am::absolute_x, 3},        {am::absolute_y, 3},
    {am::long_, 4},             {am::long_x, 4},            {am::direct, 2},
    {am::direct_x, 2},          {am::direct_indirect, 2},   {am::direct_indirect_long, 2},
    {am::direct_indexed_indirect, 2}, {am::direct_indirect_indexed, 2},
    {am::direct_indirect_long_indexed, 2}, {am::immediate_8, 2}, {am::stack_relative, 2},
    {am::stack_relative_indirect_indexed, 2},
}};

// `codes` runs parallel to accumulator_columns, so the two must change together. Where
// has_immediate is false, the immediate column holds a filler that is never added.
struct accumulator_row {
    std::string_view mnemonic;
    std::array<uint8_t, 15> codes;
    bool has_immediate;
};

// Within a column the opcodes differ only in their top three bits: absolute is 0x0D for ORA, 0x2D
// for AND and 0x6D for ADC. That makes a mistyped code easy to spot. STA's 0x00 is the filler.
constexpr std::array<accumulator_row, 8> accumulator_rows{{
    {"ADC", {0x6D, 0x7D, 0x79, 0x6F, 0x7F, 0x65, 0x75, 0x72, 0x67, 0x61, 0x71, 0x77, 0x69, 0x63, 0x73}, true},
    {"AND", {0x2D, 0x3D, 0x39, 0x2F, 0x3F, 0x25, 0x35, 0x32, 0x27, 0x21, 0x31, 0x37, 0x29, 0x23, 0x33}, true},
    {"CMP", {0xCD, 0xDD, 0xD9, 0xCF, 0xDF, 0xC5, 0xD5, 0xD2, 0xC7, 0xC1, 0xD1, 0xD7, 0xC9, 0xC3, 0xD3}, true},
    {"EOR", {0x4D, 0x5D, 0x59, 0x4F, 0x5F, 0x45, 0x55, 0x52, 0x47, 0x41, 0x51, 0x57, 0x49, 0x43, 0x53}, true},
    {"LDA", {0xAD, 0xBD, 0xB9, 0xAF, 0xBF, 0xA5, 0xB5, 0xB2, 0xA7, 0xA1, 0xB1, 0xB7, 0xA9, 0xA3, 0xB3}, true},
    {"ORA", {0x0D, 0x1D, 0x19, 0x0F, 0x1F, 0x05, 0x15, 0x12, 0x07, 0x01, 0x11, 0x17, 0x09, 0x03, 0x13}, true},
    {"SBC", {0xED, 0xFD, 0xF9, 0xEF, 0xFF, 0xE5, 0xF5, 0xF2, 0xE7, 0xE1, 0xF1, 0xF7, 0xE9, 0xE3, 0xF3}, true},
    {"STA", {0x8D, 0x9D, 0x99, 0x8F, 0x9F, 0x85, 0x95, 0x92, 0x87, 0x81, 0x91, 0x97, 0x00, 0x83, 0x93}, false},
}};

constexpr void add_accumulator_group(table_builder& t) {
    for (const accumulator_row& row : accumulator_rows) {
        for (size_t c = 0; c < accumulator_columns.size(); ++c) {
            auto [mode, size] = accumulator_columns[c];
            // Without this skip STA would gain an immediate form with opcode 0x00, which is BRK.
            if (mode == am::immediate_8 && !row.has_immediate) continue;
            t.add(row.mnemonic, mode, row.codes[c], size);
        }
        // Column 12 is immediate_8. The 16-bit form has the same opcode, as the processor's
        // register width decides how many operand bytes it reads; only the entry's size differs.
        if (row.has_immediate) t.add(row.mnemonic, am::immediate_16, row.codes[12], 3);
        // No dp,Y form exists: a one-byte operand with ,Y uses abs,Y.
        t.add(row.mnemonic, am::direct_y, row.codes[2], 3, am::absolute_y);
        // The indirect forms exist only on the direct page: a two-byte operand
        // (a label, say) takes the direct-page opcode, and the direct-page
        // check rejects it later if its value does not fit.
        t.add(row.mnemonic, am::absolute_indirect, row.codes[7], 2, am::direct_indirect);
        // Columns 8 and 9 are the direct-page long indirect and indexed indirect opcodes, so these
        // indices depend on the order of accumulator_columns.
        t.add(row.mnemonic, am::absolute_indirect_long, row.codes[8], 2, am::direct_indirect_long);
        t.add(row.mnemonic, am::absolute_indexed_indirect, row.codes[9], 2, am::direct_indexed_indirect);
    }
}

// Read-modify-write instructions: accumulator, abs, abs,X, dp, dp,X; ROL and
// ROR also take a forced long operand in their absolute form.
constexpr void add_shift_group(table_builder& t, std::string_view m, uint8_t implied, uint8_t abs, uint8_t abs_x,
                               uint8_t dp, uint8_t dp_x, bool long_as_absolute) {
    // The accumulator form is filed under implied, as it has no operand bytes.
    t.add(m, am::implied, implied, 1);
    t.add(m, am::absolute, abs, 3);
    t.add(m, am::absolute_x, abs_x, 3);
    // The stored mode absolute and size 3 leave no room for a bank byte, although the operand was
    // decoded as long.
    if (long_as_absolute) t.add(m, am::long_, abs, 3, am::absolute);
    t.add(m, am::direct, dp, 2);
    t.add(m, am::direct_x, dp_x, 2);
}

// JMP and its long forms. A direct-page operand is promoted to the absolute
// form, as JSR does; JML and JMPL with a parenthesised operand take the long
// indirect jump.
constexpr void add_jump(table_builder& t, std::string_view m, bool long_mnemonic) {
    // Only the plain indirect rows depend on the mnemonic: JMP takes 0x6C, JML and JMPL take 0xDC.
    // All the other rows are the same for the three names.
    uint8_t indirect = long_mnemonic ? 0xDC : 0x6C;
    am indirect_stored = long_mnemonic ? am::absolute_indirect_long : am::absolute_indirect;
    t.add(m, am::absolute, 0x4C, 3);
    t.add(m, am::direct, 0x4C, 3, am::absolute);
    t.add(m, am::absolute_indexed_indirect, 0x7C, 3);
    t.add(m, am::direct_indexed_indirect, 0x7C, 3, am::absolute_indexed_indirect);
    t.add(m, am::absolute_indirect, indirect, 3, indirect_stored);
    t.add(m, am::direct_indirect, indirect, 3, indirect_stored);
    t.add(m, am::absolute_indirect_long, 0xDC, 3);
    t.add(m, am::direct_indirect_long, 0xDC, 3, am::absolute_indirect_long);
    t.add(m, am::long_, 0x5C, 4);
}

constexpr void add_other_operand_forms(table_builder& t) {
    add_shift_group(t, "ASL", 0x0A, 0x0E, 0x1E, 0x06, 0x16, false);
    add_shift_group(t, "LSR", 0x4A, 0x4E, 0x5E, 0x46, 0x56, false);
    add_shift_group(t, "ROL", 0x2A, 0x2E, 0x3E, 0x26, 0x36, true);
    add_shift_group(t, "ROR", 0x6A, 0x6E, 0x7E, 0x66, 0x76, true);
    add_shift_group(t, "DEC", 0x3A, 0xCE, 0xDE, 0xC6, 0xD6, false);
    add_shift_group(t, "INC", 0x1A, 0xEE, 0xFE, 0xE6, 0xF6, false);

    t.add("BIT", am::absolute, 0x2C, 3);
    t.add("BIT", am::absolute_x, 0x3C, 3);
    t.add("BIT", am::direct, 0x24, 2);
    t.add("BIT", am::direct_x, 0x34, 2);
    t.add("BIT", am::immediate_8, 0x89, 2);
    // As in the accumulator group, both immediate widths share one opcode and differ in size.
    t.add("BIT", am::immediate_16, 0x89, 3);
    for (auto [m, abs, dp, imm] : {std::tuple{"CPX", 0xEC, 0xE4, 0xE0}, std::tuple{"CPY", 0xCC, 0xC4, 0xC0}}) {
        t.add(m, am::absolute, uint8_t(abs), 3);
        t.add(m, am::direct, uint8_t(dp), 2);
        t.add(m, am::immediate_8, uint8_t(imm), 2);
        t.add(m, am::immediate_16, uint8_t(imm), 3);
    }
    t.add("LDX", am::absolute, 0xAE, 3);
    t.add("LDX", am::absolute_y, 0xBE, 3);
    // LDX has no long opcode, so a long operand is stored as absolute in two bytes; LDY does the
    // same below.
    t.add("LDX", am::long_, 0xAE, 3, am::absolute);
    t.add("LDX", am::direct, 0xA6, 2);
    t.add("LDX", am::direct_y, 0xB6, 2);
    t.add("LDX", am::immediate_8, 0xA2, 2);
    t.add("LDX", am::immediate_16, 0xA2, 3);
    t.add("LDY", am::absolute, 0xAC, 3);
    t.add("LDY", am::absolute_x, 0xBC, 3);
    t.add("LDY", am::long_, 0xAC, 3, am::absolute);
    t.add("LDY", am::direct, 0xA4, 2);
    t.add("LDY", am::direct_x, 0xB4, 2);
    t.add("LDY", am::immediate_8, 0xA0, 2);
    t.add("LDY", am::immediate_16, 0xA0, 3);
    t.add("STX", am::absolute, 0x8E, 3);
    t.add("STX", am::direct, 0x86, 2);
    t.add("STX", am::direct_y, 0x96, 2);
    t.add("STX", am::absolute_y, 0x96, 2, am::direct_y);  // no abs,Y form: direct page only
    t.add("STY", am::absolute, 0x8C, 3);
    t.add("STY", am::direct, 0x84, 2);
    t.add("STY", am::direct_x, 0x94, 2);
    t.add("STY", am::absolute_x, 0x94, 2, am::direct_x);  // no abs,X form: direct page only
    t.add("STZ", am::absolute, 0x9C, 3);
    t.add("STZ", am::absolute_x, 0x9E, 3);
    t.add("STZ", am::direct, 0x64, 2);
    t.add("STZ", am::direct_x, 0x74, 2);
    t.add("TRB", am::absolute, 0x1C, 3);
    t.add("TRB", am::direct, 0x14, 2);
    t.add("TSB", am::absolute, 0x0C, 3);
    t.add("TSB", am::direct, 0x04, 2);
}

constexpr void add_control_forms(table_builder& t) {
    add_jump(t, "JMP", false);
    add_jump(t, "JML", true);
    add_jump(t, "JMPL", true);
    t.add("JSR", am::absolute, 0x20, 3);
    t.add("JSR", am::direct, 0x20, 3, am::absolute);
    t.add("JSR", am::absolute_indexed_indirect, 0xFC, 3);
    t.add("JSR", am::direct_indexed_indirect, 0xFC, 3, am::absolute_indexed_indirect);
    // Whatever width the operand was decoded with, JSL takes three operand bytes: a direct operand
    // also gives a four-byte instruction.
    for (am mode : {am::absolute, am::long_, am::direct}) t.add("JSL", mode, 0x22, 4, am::long_);
    // PEA pushes its two-byte operand itself, so forms with and without "#" lead to the same
    // entry.
    for (am mode : {am::absolute, am::long_, am::direct, am::immediate_8, am::immediate_16})
        t.add("PEA", mode, 0xF4, 3, am::absolute);
    // PEI has only a direct-page indirect form, so each of these spellings ends in one operand
    // byte.
    for (am mode : {am::absolute, am::direct, am::direct_indirect, am::absolute_indirect})
        t.add("PEI", mode, 0xD4, 2, am::direct_indirect);
    // The operand names a target, but the stored mode relative_16 marks the field as a distance.
    for (am mode : {am::absolute, am::immediate_16}) t.add("PER", mode, 0x62, 3, am::relative_16);
    // REP and SEP take one operand byte even when the operand was decoded as a 16-bit immediate,
    // so their size stays 2.
    for (am mode : {am::direct, am::immediate_8, am::immediate_16}) {
        t.add("REP", mode, 0xC2, 2, am::immediate_8);
        t.add("SEP", mode, 0xE2, 2, am::immediate_8);
    }
    for (auto [m, code] : {std::pair{"BRK", 0x00}, std::pair{"COP", 0x02}, std::pair{"WDM", 0x42}}) {
        // Without an operand these assemble to the opcode alone, with no signature byte; with one
        // they take two bytes.
        t.add(m, am::implied, uint8_t(code), 1);
        t.add(m, am::direct, uint8_t(code), 2, am::immediate_8);
        t.add(m, am::immediate_8, uint8_t(code), 2);
    }
    t.add("MVN", am::block_move, 0x54, 3);
    t.add("MVP", am::block_move, 0x44, 3);
    // Branch targets are looked up as absolute and stored as relative, here with a two-byte
    // distance and below with one byte. No other decoded mode has an entry for a branch.
    t.add("BRL", am::absolute, 0x82, 3, am::relative_16);
    for (auto [m, code] : {std::pair{"BCC", 0x90}, std::pair{"BCS", 0xB0}, std::pair{"BEQ", 0xF0},
                           std::pair{"BMI", 0x30}, std::pair{"BNE", 0xD0}, std::pair{"BPL", 0x10},
                           std::pair{"BRA", 0x80}, std::pair{"BVC", 0x50}, std::pair{"BVS", 0x70}})
        t.add(m, am::absolute, uint8_t(code), 2, am::relative_8);
}

constexpr std::array<std::pair<std::string_view, uint8_t>, 44> implied_only{{
    {"CLC", 0x18}, {"CLD", 0xD8}, {"CLI", 0x58}, {"CLV", 0xB8}, {"DEX", 0xCA}, {"DEY", 0x88}, {"INX", 0xE8},
    {"INY", 0xC8}, {"NOP", 0xEA}, {"PHA", 0x48}, {"PHB", 0x8B}, {"PHD", 0x0B}, {"PHK", 0x4B}, {"PHP", 0x08},
    {"PHX", 0xDA}, {"PHY", 0x5A}, {"PLA", 0x68}, {"PLB", 0xAB}, {"PLD", 0x2B}, {"PLP", 0x28}, {"PLX", 0xFA},
    {"PLY", 0x7A}, {"RTI", 0x40}, {"RTL", 0x6B}, {"RTS", 0x60}, {"SEC", 0x38}, {"SED", 0xF8}, {"SEI", 0x78},
    {"STP", 0xDB}, {"TAX", 0xAA}, {"TAY", 0xA8}, {"TCD", 0x5B}, {"TCS", 0x1B}, {"TDC", 0x7B}, {"TSC", 0x3B},
    {"TSX", 0xBA}, {"TXA", 0x8A}, {"TXS", 0x9A}, {"TXY", 0x9B}, {"TYA", 0x98}, {"TYX", 0xBB}, {"WAI", 0xCB},
    {"XBA", 0xEB}, {"XCE", 0xFB},
}};

// Two entries are equal under this order only when both name and decoded mode agree, so
// strictly_sorted can also prove that there are no duplicates.
constexpr bool entry_less(const opcode_entry& a, const opcode_entry& b) {
    if (a.mnemonic != b.mnemonic) return a.mnemonic < b.mnemonic;
    return a.decoded < b.decoded;
}

constexpr table_builder build_table() {
    table_builder t;
    add_accumulator_group(t);
    add_other_operand_forms(t);
    add_control_forms(t);
    for (auto [m, code] : implied_only) t.add(m, am::implied, code, 1);
    // The copies come last because copy_row sees only rows already added. The long names receive
    // every form of their base, not just the long ones, so the mode asked for still decides the
    // size.
    t.copy_row("BCC", "BLT");
    t.copy_row("BCS", "BGE");
    for (auto [base, long_form] : {std::pair{"ADC", "ADCL"}, std::pair{"AND", "ANDL"}, std::pair{"CMP", "CMPL"},
                                   std::pair{"EOR", "EORL"}, std::pair{"LDA", "LDAL"}, std::pair{"ORA", "ORAL"},
                                   std::pair{"SBC", "SBCL"}, std::pair{"STA", "STAL"}})
        t.copy_row(base, long_form);
    return t;
}

// The table is built once just to learn its length, then again below to fill an array of exactly
// that length.
constexpr size_t table_size = build_table().count;

// Positions in this sorted array are what the look-up tables below hold, so those tables must be
// derived from it after sorting.
constexpr std::array<opcode_entry, table_size> opcode_table = [] {
    table_builder t = build_table();
    std::array<opcode_entry, table_size> sorted{};
    std::copy(t.entries.begin(), t.entries.begin() + table_size, sorted.begin());
    std::sort(sorted.begin(), sorted.end(), entry_less);
    return sorted;
}();

constexpr bool strictly_sorted() {
    for (size_t i = 1; i < opcode_table.size(); ++i)
        if (!entry_less(opcode_table[i - 1], opcode_table[i])) return false;
    return true;
}
static_assert(strictly_sorted(), "one entry per mnemonic and decoded mode");

// Marks each opcode that some entry produces; a dropped or mistyped row that leaves a byte value
// unused then fails the build.
constexpr bool every_opcode_reachable() {
    std::array<bool, 256> seen{};
    for (const opcode_entry& e : opcode_table) seen[e.opcode] = true;
    return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}
static_assert(every_opcode_reachable(), "all 256 opcodes of the 65816 are encodable");

// Compares the operand bytes, size less the opcode, with what the stored mode needs. The stored
// mode counts, not the decoded one: JSL with a direct operand has size 4, and its stored mode
// long_ needs 3.
constexpr bool sizes_match_stored_modes() {
    for (const opcode_entry& e : opcode_table) {
        int operand = e.size - 1;
        switch (e.stored) {
        case am::implied: if (operand != 0) return false; break;
        case am::long_: case am::long_x: if (operand != 3) return false; break;
        case am::immediate_8: case am::relative_8: case am::stack_relative:
        case am::stack_relative_indirect_indexed: if (operand != 1) return false; break;
        case am::immediate_16: case am::relative_16: case am::block_move: if (operand != 2) return false; break;
        default:
            if (operand != (is_direct_page_form(mode_number(e.stored)) ? 1 : 2)) return false;
        }
    }
    return true;
}
static_assert(sizes_match_stored_modes(), "the size of every entry fits its stored mode");

// Folds ASCII letters only, and by hand so that it can run in constant evaluation.
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A mnemonic of at most four characters, folded to capitals, and a mode
// packed into one number: the look-up compares numbers instead of names.
// Mnemonics hold no NUL, so the packing is one to one.
constexpr uint64_t packed_key(std::string_view mnemonic, address_mode mode) {
    // Each character shifts the key by eight bits and the mode takes the lowest byte: "LDA" in
    // mode m gives 0x4C4441 followed by the byte m. Four characters and a mode need 40 of the 64
    // bits.
    uint64_t key = 0;
    for (char c : mnemonic) key = key << 8 | static_cast<unsigned char>(upper(c));
    return key << 8 | static_cast<uint8_t>(mode_number(mode));
}

// `position` points into opcode_table, since sorting by key gives another order: "LDAL" comes
// before "STA" by name, but its longer key is the greater number.
struct packed_entry {
    uint64_t key = 0;
    uint16_t position = 0;
};

constexpr std::array<packed_entry, table_size> packed_table = [] {
    std::array<packed_entry, table_size> packed{};
    for (size_t i = 0; i < table_size; ++i)
        packed[i] = {packed_key(opcode_table[i].mnemonic, opcode_table[i].decoded), static_cast<uint16_t>(i)};
    std::sort(packed.begin(), packed.end(), [](const packed_entry& a, const packed_entry& b) { return a.key < b.key; });
    return packed;
}();

// The keys are sorted, so a strict rise between neighbours proves that no two are equal. The hash
// look-up relies on this, as it accepts the first slot whose key matches.
constexpr bool packed_keys_unique() {
    for (size_t i = 1; i < packed_table.size(); ++i)
        if (packed_table[i - 1].key >= packed_table[i].key) return false;
    return true;
}
static_assert(packed_keys_unique(), "every (mnemonic, decoded mode) pair packs to its own key");

// The packed keys again, in an open-addressed hash table built at compile
// time: a look-up probes a slot or two instead of searching the sorted list.
constexpr size_t slot_count = 2048;  // a power of two, over twice the entries
// At least half of the slots stay empty, which keeps the probes short and guarantees that a search
// for a missing key ends.
static_assert(slot_count >= 2 * table_size);
// It cannot clash with a real position, as the assertion above holds the table to at most 1024
// entries.
constexpr uint16_t no_entry = 0xFFFF;

// The shift by 53 keeps the top 11 bits of the product, and 2^11 is 2048. A change of slot_count
// needs a matching shift, or the keys would spread over the wrong range.
constexpr size_t first_slot(uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 53) & (slot_count - 1);
}

// A taken slot sends the key to the next one, wrapping from 2047 to 0. The look-up must step in
// the same way to find it.
constexpr std::array<uint16_t, slot_count> hashed_table = [] {
    std::array<uint16_t, slot_count> slots{};
    for (uint16_t& slot : slots) slot = no_entry;
    for (size_t i = 0; i < packed_table.size(); ++i) {
        size_t at = first_slot(packed_table[i].key);
        while (slots[at] != no_entry) at = (at + 1) & (slot_count - 1);
        // The slot holds an index into packed_table, not into opcode_table, so the look-up takes
        // two steps to reach the entry.
        slots[at] = static_cast<uint16_t>(i);
    }
    return slots;
}();

// The entries again by mnemonic id and decoded mode, one row of positions
// per mnemonic: the look-up of a classified line is one read.
constexpr size_t mnemonic_count = static_cast<size_t>(op_id::xce);
// Relies on block_move having the highest mode number in the table; an entry with a higher one
// would fall outside its row and fail to compile.
constexpr size_t mode_count = static_cast<size_t>(mode_number(address_mode::block_move)) + 1;
using mode_row = std::array<uint16_t, mode_count>;

// A range test is enough only while the mnemonic ids stand together from adc to xce.
constexpr bool is_mnemonic_id(op_id id) { return id >= op_id::adc && id <= op_id::xce; }

// Ids count from 1, so a mnemonic's row is its id less one. Pairs without an entry keep no_entry.
constexpr std::array<mode_row, mnemonic_count> rows_by_id = [] {
    std::array<mode_row, mnemonic_count> rows{};
    for (mode_row& row : rows) row.fill(no_entry);
    for (size_t i = 0; i < table_size; ++i)
        rows[static_cast<size_t>(op_of(opcode_table[i].mnemonic)) - 1]
            [static_cast<size_t>(mode_number(opcode_table[i].decoded))] = static_cast<uint16_t>(i);
    return rows;
}();

// Checks both directions: each name in the table must lead to an id and back to the same spelling,
// and each id up to the last mnemonic must be a Code word. A vocabulary reordered across that
// range fails here instead of giving wrong rows.
constexpr bool mnemonics_are_words() {
    for (const opcode_entry& e : opcode_table)
        if (!is_mnemonic_id(op_of(e.mnemonic)) || word_name(op_of(e.mnemonic)) != e.mnemonic) return false;
    for (size_t id = 1; id <= mnemonic_count; ++id)
        if (vocabulary::words[id - 1].type != line_type::code) return false;
    return true;
}
static_assert(mnemonics_are_words(), "every mnemonic of the table is a Code word of the vocabulary, under its id");

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run; its entries
// are ordered by mnemonic, then decoded mode.
std::span<const opcode_entry> opcode_entries() { return opcode_table; }

const opcode_entry* find_opcode(op_id mnemonic, address_mode mode) {
    const int m = mode_number(mode);
    // The sign is tested before the cast to size_t, and both indices are checked before the table
    // is read.
    if (!is_mnemonic_id(mnemonic) || m < 0 || static_cast<size_t>(m) >= mode_count) return nullptr;
    const uint16_t position = rows_by_id[static_cast<size_t>(mnemonic) - 1][static_cast<size_t>(m)];
    return position == no_entry ? nullptr : &opcode_table[position];
}

const opcode_entry* find_opcode(std::string_view mnemonic, address_mode mode) {
    // A longer name is refused because no mnemonic has more than four characters. A NUL is refused
    // because a leading one adds nothing to the key: "\0LDA" would pack to the same number as
    // "LDA".
    if (mnemonic.empty() || mnemonic.size() > 4 || mnemonic.find('\0') != std::string_view::npos) return nullptr;
    // packed_key keeps only the low byte of the mode, so a larger number could pass for another
    // mode.
    if (mode_number(mode) < 0 || mode_number(mode) > 0xFF) return nullptr;
    uint64_t key = packed_key(mnemonic, mode);
    // The loop needs no bound: nothing is ever removed from the hash table, so an empty slot
    // proves that the key is absent, and empty slots always remain.
    for (size_t at = first_slot(key);; at = (at + 1) & (slot_count - 1)) {
        uint16_t slot = hashed_table[at];
        if (slot == no_entry) return nullptr;
        if (packed_table[slot].key == key) return &opcode_table[packed_table[slot].position];
    }
}

// The source vocabulary as one table of words: every mnemonic, data
// directive, directive and equivalence word with the type of line it makes
// and its id, then the words classification tests that are not vocabulary.
// Look-ups fold letters to capitals; they are constant expressions, so code
// may name a word by its text and get the id while compiling.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/records.h"

struct word {
    std::string_view name;
    line_type type;  // unknown for the words outside the vocabulary
    op_id id;
};

namespace vocabulary {

constexpr line_type code = line_type::code;
constexpr line_type data = line_type::data;
constexpr line_type directive = line_type::directive;
constexpr line_type equivalence = line_type::equivalence;  // a Variable line when the label begins with "]"
constexpr line_type none = line_type::unknown;

// In the order of op_id; within each group, the order the vocabulary
// tables are filled in.
inline constexpr std::array<word, 168> words{{
    // mnemonics
    {"ADC", code, op_id::adc}, {"ADCL", code, op_id::adcl}, {"AND", code, op_id::and_}, {"ANDL", code, op_id::andl},
    {"ASL", code, op_id::asl}, {"BCC", code, op_id::bcc}, {"BLT", code, op_id::blt}, {"BCS", code, op_id::bcs},
    {"BGE", code, op_id::bge}, {"BEQ", code, op_id::beq}, {"BIT", code, op_id::bit}, {"BMI", code, op_id::bmi},
    {"BNE", code, op_id::bne}, {"BPL", code, op_id::bpl}, {"BRA", code, op_id::bra}, {"BRK", code, op_id::brk},
    {"BRL", code, op_id::brl}, {"BVC", code, op_id::bvc}, {"BVS", code, op_id::bvs}, {"CLC", code, op_id::clc},
    {"CLD", code, op_id::cld}, {"CLI", code, op_id::cli}, {"CLV", code, op_id::clv}, {"CMP", code, op_id::cmp},
    {"CMPL", code, op_id::cmpl}, {"COP", code, op_id::cop}, {"CPX", code, op_id::cpx}, {"CPY", code, op_id::cpy},
    {"DEC", code, op_id::dec}, {"DEX", code, op_id::dex}, {"DEY", code, op_id::dey}, {"EOR", code, op_id::eor},
    {"EORL", code, op_id::eorl}, {"INC", code, op_id::inc}, {"INX", code, op_id::inx}, {"INY", code, op_id::iny},
    {"JMP", code, op_id::jmp}, {"JML", code, op_id::jml}, {"JMPL", code, op_id::jmpl}, {"JSR", code, op_id::jsr},
    {"JSL", code, op_id::jsl}, {"LDA", code, op_id::lda}, {"LDAL", code, op_id::ldal}, {"LDX", code, op_id::ldx},
    {"LDY", code, op_id::ldy}, {"LSR", code, op_id::lsr}, {"MVN", code, op_id::mvn}, {"MVP", code, op_id::mvp},
    {"NOP", code, op_id::nop}, {"ORA", code, op_id::ora}, {"ORAL", code, op_id::oral}, {"PEA", code, op_id::pea},
    {"PEI", code, op_id::pei}, {"PER", code, op_id::per}, {"PHA", code, op_id::pha}, {"PHB", code, op_id::phb},
    {"PHD", code, op_id::phd}, {"PHK", code, op_id::phk}, {"PHP", code, op_id::php}, {"PHX", code, op_id::phx},
    {"PHY", code, op_id::phy}, {"PLA", code, op_id::pla}, {"PLB", code, op_id::plb}, {"PLD", code, op_id::pld},
    {"PLP", code, op_id::plp}, {"PLX", code, op_id::plx}, {"PLY", code, op_id::ply}, {"REP", code, op_id::rep},
    {"ROL", code, op_id::rol}, {"ROR", code, op_id::ror}, {"RTI", code, op_id::rti}, {"RTL", code, op_id::rtl},
    {"RTS", code, op_id::rts}, {"SBC", code, op_id::sbc}, {"SBCL", code, op_id::sbcl}, {"SEC", code, op_id::sec},
    {"SED", code, op_id::sed}, {"SEI", code, op_id::sei}, {"SEP", code, op_id::sep}, {"STA", code, op_id::sta},
    {"STAL", code, op_id::stal}, {"STP", code, op_id::stp}, {"STX", code, op_id::stx}, {"STY", code, op_id::sty},
    {"STZ", code, op_id::stz}, {"TAX", code, op_id::tax}, {"TAY", code, op_id::tay}, {"TCD", code, op_id::tcd},
    {"TCS", code, op_id::tcs}, {"TDC", code, op_id::tdc}, {"TRB", code, op_id::trb}, {"TSB", code, op_id::tsb},
    {"TSC", code, op_id::tsc}, {"TSX", code, op_id::tsx}, {"TXA", code, op_id::txa}, {"TXS", code, op_id::txs},
    {"TXY", code, op_id::txy}, {"TYA", code, op_id::tya}, {"TYX", code, op_id::tyx}, {"WAI", code, op_id::wai},
    {"WDM", code, op_id::wdm}, {"XBA", code, op_id::xba}, {"XCE", code, op_id::xce},
    // data directives, in the order of layout::data_directive
    {"DA", data, op_id::da}, {"DW", data, op_id::dw}, {"DDB", data, op_id::ddb}, {"DFB", data, op_id::dfb},
    {"DB", data, op_id::db}, {"ADR", data, op_id::adr}, {"ADRL", data, op_id::adrl}, {"HEX", data, op_id::hex},
    {"DS", data, op_id::ds}, {"DC", data, op_id::dc}, {"DE", data, op_id::de}, {"ASC", data, op_id::asc},
    {"DCI", data, op_id::dci}, {"INV", data, op_id::inv}, {"FLS", data, op_id::fls}, {"REV", data, op_id::rev},
    {"STR", data, op_id::str}, {"STRL", data, op_id::strl}, {"CHK", data, op_id::chk},
    // directives
    {"ANOP", directive, op_id::anop}, {"ORG", directive, op_id::org}, {"PUT", directive, op_id::put},
    {"PUTBIN", directive, op_id::putbin}, {"START", directive, op_id::start}, {"END", directive, op_id::end},
    {"DUM", directive, op_id::dum}, {"DEND", directive, op_id::dend}, {"MX", directive, op_id::mx},
    {"XC", directive, op_id::xc}, {"LONGA", directive, op_id::longa}, {"LONGI", directive, op_id::longi},
    {"USE", directive, op_id::use}, {"USING", directive, op_id::using_}, {"REL", directive, op_id::rel},
    {"DSK", directive, op_id::dsk}, {"LNK", directive, op_id::lnk}, {"SAV", directive, op_id::sav},
    {"TYP", directive, op_id::typ}, {"IF", directive, op_id::if_}, {"DO", directive, op_id::do_},
    {"ELSE", directive, op_id::else_}, {"FIN", directive, op_id::fin}, {"LUP", directive, op_id::lup},
    {"--^", directive, op_id::lup_end}, {"ERR", directive, op_id::err}, {"DAT", directive, op_id::dat},
    {"AST", directive, op_id::ast}, {"CYC", directive, op_id::cyc}, {"EXP", directive, op_id::exp},
    {"LST", directive, op_id::lst}, {"LSTDO", directive, op_id::lstdo}, {"PAG", directive, op_id::pag},
    {"TTL", directive, op_id::ttl}, {"SKP", directive, op_id::skp}, {"TR", directive, op_id::tr},
    {"KBD", directive, op_id::kbd}, {"PAU", directive, op_id::pau}, {"SW", directive, op_id::sw},
    {"USR", directive, op_id::usr},
    // equivalence words
    {"EQU", equivalence, op_id::equ}, {"=", equivalence, op_id::equals},
    // not in the vocabulary: ENT, EXT, and the macro calls PMC and >>>
    {"ENT", none, op_id::ent}, {"EXT", none, op_id::ext}, {"PMC", none, op_id::pmc},
    {">>>", none, op_id::pmc_chevrons},
}};

consteval bool in_id_order() {
    for (size_t i = 0; i < words.size(); ++i)
        if (static_cast<size_t>(words[i].id) != i + 1) return false;
    return true;
}
static_assert(in_id_order(), "the word table follows op_id, one word per id");
static_assert(static_cast<size_t>(op_id::pmc_chevrons) == words.size());

// A word's name as one number: its length in the top byte, its letters
// folded to capitals in the bytes below. 0 for a name no word can have.
constexpr uint64_t word_key_by_letter(std::string_view name) {
    if (name.empty() || name.size() > 7) return 0;
    uint64_t key = static_cast<uint64_t>(name.size()) << 56;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];  // folded as same_name_folded folds: ASCII letters only
        const char folded = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        key |= static_cast<uint64_t>(static_cast<unsigned char>(folded)) << (8 * i);
    }
    return key;
}

// The bytes of a name of 1 to 7 characters, the first lowest, read without
// a loop and never past its end: two reads that overlap for 4 to 7
// characters (the bytes both hold are the same), three single bytes below.
inline uint64_t name_bytes(const char* p, size_t n) {
    auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
    if (n >= 4) {
        uint32_t low = 0, high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return uint64_t{low} | (uint64_t{high} << (8 * (n - 4)));
    }
    return byte(0) | (byte(n >> 1) << (8 * (n >> 1))) | (byte(n - 1) << (8 * (n - 1)));
}

// Lower-case ASCII letters to capitals in every byte at once: a byte
// changes when its low seven bits lie in 'a'..'z' and its top bit is clear.
constexpr uint64_t fold_bytes(uint64_t bytes) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t tops = 0x8080808080808080ull;
    const uint64_t low7 = bytes & ~tops;
    const uint64_t from_a = low7 + (0x80 - 'a') * ones;      // top bit: at least 'a'
    const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;  // top bit: past 'z'
    const uint64_t lower = from_a & ~past_z & ~bytes & tops;
    return bytes ^ (lower >> 2);  // 0x80 >> 2 is the case bit
}

constexpr uint64_t word_key(std::string_view name) {
    if (std::is_constant_evaluated()) return word_key_by_letter(name);
    const size_t n = name.size();
    if (n - 1 >= 7) return 0;  // empty, or longer than 7
    return fold_bytes(name_bytes(name.data(), n)) | (static_cast<uint64_t>(n) << 56);
}

// The words by key in a table made while compiling, with no two words in
// one slot: a key picks a bucket, and the bucket's seed sends each of its
// keys to a slot of its own (hash and displace). A look-up reads one seed
// and one slot.
struct keyed_word {
    uint64_t key = 0;  // 0: an empty slot
    op_id id = op_id::none;
};
constexpr int slot_bits = 9;
constexpr size_t slot_count = size_t{1} << slot_bits;  // a third full
static_assert(slot_count >= 3 * words.size());
constexpr int bucket_bits = 6;
constexpr size_t bucket_count = size_t{1} << bucket_bits;

constexpr size_t bucket_of(uint64_t key) { return (key * 0xC2B2AE3D27D4EB4Full) >> (64 - bucket_bits); }
// Fibonacci hashing of the key moved by the seed.
constexpr size_t slot_of(uint64_t key, uint16_t seed) {
    return ((key + seed * 0xD6E8FEB86659FD93ull) * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits);
}

struct word_slots {
    std::array<uint16_t, bucket_count> seeds{};
    std::array<keyed_word, slot_count> slots{};
};

// Whether the `count` keys of one bucket (`members` index `keys`) each go to
// a free slot of their own with `seed`.
consteval bool seed_fits(const word_slots& made, const std::array<uint64_t, words.size()>& keys,
                         const std::array<size_t, words.size()>& members, size_t count, uint16_t seed) {
    std::array<size_t, words.size()> taken{};
    for (size_t m = 0; m < count; ++m) {
        const size_t slot = slot_of(keys[members[m]], seed);
        if (made.slots[slot].key != 0) return false;
        for (size_t i = 0; i < m; ++i)
            if (taken[i] == slot) return false;
        taken[m] = slot;
    }
    return true;
}

// Buckets are placed fullest first, each with the first seed that fits.
// The keys and their buckets are worked out once, so that the search stays
// well inside the compile-time step limits of the compilers.
consteval word_slots make_slots() {
    constexpr size_t n = words.size();
    std::array<uint64_t, n> keys{};
    std::array<size_t, n> bucket{};
    std::array<size_t, bucket_count> sizes{};
    size_t largest = 0;
    for (size_t i = 0; i < n; ++i) {
        keys[i] = word_key_by_letter(words[i].name);
        bucket[i] = bucket_of(keys[i]);
        if (++sizes[bucket[i]] > largest) largest = sizes[bucket[i]];
    }
    word_slots made;
    for (size_t size = largest; size > 0; --size) {
        for (size_t b = 0; b < bucket_count; ++b) {
            if (sizes[b] != size) continue;
            std::array<size_t, n> members{};
            size_t count = 0;
            for (size_t i = 0; i < n; ++i)
                if (bucket[i] == b) members[count++] = i;
            uint16_t seed = 0;
            while (!seed_fits(made, keys, members, count, seed)) {
                if (seed == UINT16_MAX) throw "no seed places the bucket";
                ++seed;
            }
            made.seeds[b] = seed;
            for (size_t m = 0; m < count; ++m) made.slots[slot_of(keys[members[m]], seed)] = {keys[members[m]], words[members[m]].id};
        }
    }
    return made;
}
inline constexpr word_slots slots = make_slots();

// Every name is a key of its own: 1 to 7 characters, no two the same.
consteval bool keys_distinct() {
    std::array<uint64_t, words.size()> keys{};
    for (size_t i = 0; i < words.size(); ++i) {
        keys[i] = word_key_by_letter(words[i].name);
        if (keys[i] == 0) return false;
        for (size_t j = 0; j < i; ++j)
            if (keys[i] == keys[j]) return false;
    }
    return true;
}
static_assert(keys_distinct(), "every word has a name of 1 to 7 characters, and no two are the same");

}  // namespace vocabulary

// The id of the word an opcode names, compared without regard to case, or
// none. (It works on ids rather than pointers into the table so that it stays
// a constant expression in builds that check pointers.)
constexpr op_id op_of_key(uint64_t key) {
    if (key == 0) return op_id::none;
    const vocabulary::keyed_word& slot =
        vocabulary::slots.slots[vocabulary::slot_of(key, vocabulary::slots.seeds[vocabulary::bucket_of(key)])];
    return slot.key == key ? slot.id : op_id::none;
}
constexpr op_id op_of(std::string_view opcode) { return op_of_key(vocabulary::word_key(opcode)); }
// The same for a line's field, whose text a word can be is held inside and
// read in one step.
inline op_id op_of(const compact_string& opcode) {
    const size_t n = opcode.size();
    if (n - 1 >= 7) return op_id::none;  // empty, or longer than 7
    const uint64_t text = opcode.first_eight_bytes() & (~uint64_t{0} >> (8 * (8 - n)));
    return op_of_key(vocabulary::fold_bytes(text) | (static_cast<uint64_t>(n) << 56));
}

constexpr const word* word_of(op_id id) {
    return id == op_id::none ? nullptr : &vocabulary::words[static_cast<size_t>(id) - 1];
}
// The word named `name`, compared without regard to case; none when there is
// no such word.
constexpr const word* find_word(std::string_view name) { return word_of(op_of(name)); }
inline const word* find_word(const compact_string& name) { return word_of(op_of(name)); }

constexpr std::string_view word_name(op_id id) {
    return id == op_id::none ? std::string_view() : vocabulary::words[static_cast<size_t>(id) - 1].name;
}

// A word the code names by its text, resolved while compiling: a text that
// is no word does not compile.
struct op_word {
    op_id id;
    consteval op_word(const char* name) : id(op_of(name)) {
        if (id == op_id::none) throw "not a word of the vocabulary";
    }
    constexpr op_word(op_id word_id) : id(word_id) {}
};

// Gives the line a new opcode and its id. A line of a macro definition
// written in the source keeps no id, as classification gives it none.
void set_opcode(source_line& line, std::string_view opcode);

// Whether the line's opcode is the word `id`, the lines of a macro
// definition written in the source included: they have no id, so their text
// is compared.
bool opcode_names(const source_line& line, op_id id);

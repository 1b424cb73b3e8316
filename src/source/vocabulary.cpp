#include <array>
#include <string_view>

#include "source/classify.h"
#include "store/store.h"

namespace {

constexpr std::array<std::string_view, 103> mnemonics = {
    "ADC", "ADCL", "AND", "ANDL", "ASL", "BCC", "BLT", "BCS", "BGE", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRA",
    "BRK", "BRL", "BVC", "BVS", "CLC", "CLD", "CLI", "CLV", "CMP", "CMPL", "COP", "CPX", "CPY", "DEC", "DEX",
    "DEY", "EOR", "EORL", "INC", "INX", "INY", "JMP", "JML", "JMPL", "JSR", "JSL", "LDA", "LDAL", "LDX", "LDY",
    "LSR", "MVN", "MVP", "NOP", "ORA", "ORAL", "PEA", "PEI", "PER", "PHA", "PHB", "PHD", "PHK", "PHP", "PHX",
    "PHY", "PLA", "PLB", "PLD", "PLP", "PLX", "PLY", "REP", "ROL", "ROR", "RTI", "RTL", "RTS", "SBC", "SBCL",
    "SEC", "SED", "SEI", "SEP", "STA", "STAL", "STP", "STX", "STY", "STZ", "TAX", "TAY", "TCD", "TCS", "TDC",
    "TRB", "TSB", "TSC", "TSX", "TXA", "TXS", "TXY", "TYA", "TYX", "WAI", "WDM", "XBA", "XCE",
};

constexpr std::array<std::string_view, 19> data_directives = {
    "DA", "DW", "DDB", "DFB", "DB", "ADR", "ADRL", "HEX", "DS", "DC",
    "DE", "ASC", "DCI", "INV", "FLS", "REV", "STR", "STRL", "CHK",
};

constexpr std::array<std::string_view, 40> directives = {
    "ANOP", "ORG", "PUT", "PUTBIN", "START", "END", "DUM", "DEND", "MX",  "XC",  "LONGA", "LONGI", "USE", "USING",
    "REL",  "DSK", "LNK", "SAV",    "TYP",   "IF",  "DO",  "ELSE", "FIN", "LUP", "--^",   "ERR",   "DAT", "AST",
    "CYC",  "EXP", "LST", "LSTDO",  "PAG",   "TTL", "SKP", "TR",   "KBD", "PAU", "SW",    "USR",
};

constexpr std::array<std::string_view, 2> equivalence_directives = {"EQU", "="};

// Every table is listed in full (a short list would leave empty names).
static_assert(!mnemonics.back().empty() && !data_directives.back().empty() && !directives.back().empty() &&
              !equivalence_directives.back().empty());

template <size_t N>
void fill(store_table<item>& table, const std::array<std::string_view, N>& names) {
    for (std::string_view name : names) table_add(table, name);
    table_sort(table);
}

}  // namespace

void build_vocabulary(omf_segment& segment) {
    fill(segment.tab_opcode, mnemonics);
    fill(segment.tab_data, data_directives);
    fill(segment.tab_directive, directives);
    fill(segment.tab_direqu, equivalence_directives);
}

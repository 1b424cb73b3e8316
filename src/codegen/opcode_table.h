// The 65816 address modes and the opcode table: which (mnemonic, decoded
// mode) pairs exist, and the opcode byte, instruction size and stored mode of
// each.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/op_id.h"

// The numbers are part of the design: 2..7 are the absolute forms that have a
// direct-page twin, 10..17 the direct-page forms. 23 is not used.
enum class address_mode : int {
    none = 0,
    implied = 1,
    absolute = 2,
    absolute_indexed_indirect = 3,
    absolute_x = 4,
    absolute_y = 5,
    absolute_indirect = 6,
    absolute_indirect_long = 7,
    long_ = 8,
    long_x = 9,
    direct = 10,
    direct_x = 11,
    direct_y = 12,
    direct_indirect = 13,
    direct_indirect_long = 14,
    direct_indexed_indirect = 15,
    direct_indirect_indexed = 16,
    direct_indirect_long_indexed = 17,
    immediate_8 = 18,
    immediate_16 = 19,
    relative_8 = 20,
    relative_16 = 21,
    stack_relative_indirect_indexed = 22,
    stack_relative = 24,
    block_move = 25,
};

constexpr int mode_number(address_mode mode) { return static_cast<int>(mode); }

// Absolute forms that compaction may turn into their direct-page twin.
constexpr bool is_absolute_with_direct_twin(int mode) {
    return mode >= mode_number(address_mode::absolute) && mode <= mode_number(address_mode::absolute_indirect_long);
}

// Forms whose operand must lie in the direct page.
constexpr bool is_direct_page_form(int mode) {
    return mode >= mode_number(address_mode::direct) &&
           mode <= mode_number(address_mode::direct_indirect_long_indexed);
}

// One (mnemonic, decoded mode) entry. `mnemonic` is upper case.
struct opcode_entry {
    std::string_view mnemonic;
    address_mode decoded = address_mode::none;
    uint8_t opcode = 0;
    uint8_t size = 0;
    address_mode stored = address_mode::none;
};

// The whole table, sorted by mnemonic and then by decoded mode.
std::span<const opcode_entry> opcode_entries();

// The entry for `mnemonic` (any case) and `mode`, or none.
const opcode_entry* find_opcode(std::string_view mnemonic, address_mode mode);
// The same by the id of the mnemonic (none for an id that is no mnemonic).
const opcode_entry* find_opcode(op_id mnemonic, address_mode mode);

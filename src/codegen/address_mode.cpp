// Address-mode decoding: the operand's form (index suffix, brackets,
// parentheses, "#") narrowed by the estimated operand size.
#include <string>

#include "codegen/instruction.h"
#include "codegen/operand_form.h"

namespace {

using am = address_mode;
using fk = form_kind;

// Turns the estimated byte size of an operand into an address mode, one method per operand form.
// It holds references only, so it must not outlive the arguments of the decode that made it. A
// size the form cannot take gives am::none.
struct mode_decoder {
    source_line& line;
    const operand_reading& reading;
    omf_segment& segment;
    std::string& message;

    // For forms that do not ask for an absolute or long address: the estimate is made with that
    // flag off, and whether the value is an address is dropped.
    int size_of(const operand_estimate& value) {
        int is_address = 0;
        return estimated_size(value, reading.facts, line, segment, false, is_address, message);
    }
    // The operand of an absolute or long form, indexed or not.
    int address_size_of(const operand_estimate& value, int& is_address) {
        return estimated_size(value, reading.facts, line, segment, true, is_address, message);
    }
    // One byte takes the direct-page form unless the line forbids it.
    am one_byte(am direct_form, am absolute_form) const {
        return line.no_direct_page == 0 ? direct_form : absolute_form;
    }

    // Size 1 gives direct_x, or absolute_x when the line forbids the direct page; sizes 2 and 3
    // give absolute_x and long_x.
    am indexed_x() {
        int is_address = 0;
        switch (address_size_of(reading.value, is_address)) {
        case 1: return one_byte(am::direct_x, am::absolute_x);
        case 2: return am::absolute_x;
        case 3: return am::long_x;
        default: return am::none;
        }
    }

    // Unlike the X form there is no long variant here, so size 3 is refused.
    am indexed_y() {
        int is_address = 0;
        switch (address_size_of(reading.value, is_address)) {
        case 1: return one_byte(am::direct_y, am::absolute_y);
        case 2: return am::absolute_y;
        default: return am::none;
        }
    }

    // The size only decides whether the operand is accepted: 1, 2 and 3 all give the same mode,
    // and no_direct_page plays no part.
    am long_indirect_indexed() {
        int s = size_of(reading.value);
        return s >= 1 && s <= 3 ? am::direct_indirect_long_indexed : am::none;
    }

    // As above, but a three-byte operand is refused.
    am indirect_indexed() {
        int s = size_of(reading.value);
        return s == 1 || s == 2 ? am::direct_indirect_indexed : am::none;
    }

    am indexed_indirect() {
        switch (size_of(reading.value)) {
        case 1: return one_byte(am::direct_indexed_indirect, am::absolute_indexed_indirect);
        case 2: return am::absolute_indexed_indirect;
        default: return am::none;
        }
    }

    // Never gives am::none: whatever is not a one-byte operand with the direct page allowed
    // becomes absolute_indirect.
    am indirect() {
        return size_of(reading.value) == 1 && line.no_direct_page == 0 ? am::direct_indirect : am::absolute_indirect;
    }

    am long_indirect() {
        return size_of(reading.value) == 1 && line.no_direct_page == 0 ? am::direct_indirect_long
                                                                     : am::absolute_indirect_long;
    }

    // Both values are estimated before either is judged, and each must be 1 to 3 bytes. The sizes
    // do not change the mode.
    am block_move() {
        int source = size_of(reading.value);
        int destination = size_of(reading.second->estimate);  // a block move has its second value
        bool fits = source >= 1 && source <= 3 && destination >= 1 && destination <= 3;
        return fits ? am::block_move : am::none;
    }

    // The estimate also says whether the value is an address, and that splits the result. An
    // address of size 2 gives absolute, while a plain value of size 2 gives immediate_16. Size 3
    // is long_ for an address and am::none for a value.
    am plain() {
        int is_address = 0;
        int s = address_size_of(reading.value, is_address);
        if (s <= 0) return am::none;
        if (is_address) {
            switch (s) {
            case 1: return one_byte(am::direct, am::absolute);
            case 2: return am::absolute;
            case 3: return am::long_;
            default: return am::none;
            }
        }
        if (s == 1) return am::immediate_8;
        if (s == 2) return am::immediate_16;
        return am::none;
    }
};

}  // namespace

address_mode decode_address_mode(source_line& line, const operand_reading& reading, omf_segment& segment,
                                 std::string& message) {
    mode_decoder decoder{line, reading, segment, message};
    // The switch has no default, so a form without a case ends at the am::none below. The implied
    // form is answered without estimating an operand.
    switch (reading.kind) {
    case fk::implied: return am::implied;
    case fk::plain: return decoder.plain();
    case fk::indexed_x: return decoder.indexed_x();
    case fk::indexed_y: return decoder.indexed_y();
    // The stack forms exist for one byte only; a wider operand is refused, not widened.
    case fk::stack: return decoder.size_of(reading.value) == 1 ? am::stack_relative : am::none;
    case fk::indirect: return decoder.indirect();
    case fk::indexed_indirect: return decoder.indexed_indirect();
    case fk::indirect_indexed: return decoder.indirect_indexed();
    case fk::stack_indirect_indexed:
        return decoder.size_of(reading.value) == 1 ? am::stack_relative_indirect_indexed : am::none;
    case fk::long_indirect: return decoder.long_indirect();
    case fk::long_indirect_indexed: return decoder.long_indirect_indexed();
    case fk::block_move: return decoder.block_move();
    }
    return am::none;
}

// The byte size of an operand expression, estimated from the written form of
// its elements, and the register width that sizes immediate values.
#include <array>

#include "codegen/instruction.h"
#include "expr/element.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_long_mnemonic(const std::string& opcode) {
    static constexpr std::array<const char*, 10> names{"ADCL", "ANDL", "CMPL", "EORL", "JML",
                                                       "JMPL", "LDAL", "ORAL", "SBCL", "STAL"};
    for (const char* name : names)
        if (same_name_folded(opcode, name)) return true;
    return false;
}

bool is_block_move(const std::string& opcode) {
    return same_name_folded(opcode, "MVN") || same_name_folded(opcode, "MVP");
}

bool is_operator_element(const std::string& element) {
    static constexpr std::string_view operators = "<=>#+-*/&.!{} \t\n";
    return element.size() == 1 && operators.find(element[0]) != std::string_view::npos;
}

// Size of one value element; a label counts 2 bytes and an external 3, and
// both count as a symbol. 0 when the element has no known form. A "<" in
// front of the value (low byte) leaves the size to the value, as the "<"
// prefix of a whole operand does.
int value_element_size(std::string_view element, omf_segment& segment, int& symbols) {
    while (!element.empty() && element[0] == '#') element.remove_prefix(1);
    while (element.size() > 1 && element[0] == '<') element.remove_prefix(1);
    for (auto recognise : {decimal_element_size, hexadecimal_element_size, binary_element_size,
                           character_element_size})
        if (std::optional<int> size = recognise(element)) return *size;
    if (std::optional<int> size = variable_element_size(element, segment)) return *size;
    if (table_find(segment.tab_label, element)) {
        ++symbols;
        return 2;
    }
    if (table_find(segment.tab_external, element)) {
        ++symbols;
        return 3;
    }
    return 0;
}

bool has_immediate_form(const std::string& opcode) {
    return find_opcode(opcode, address_mode::immediate_8) || find_opcode(opcode, address_mode::immediate_16);
}

// A plain number taken as an address keeps the size it is given here and is
// never moved to the direct page.
bool addresses_plain_number(bool force_long, bool force_absolute, source_line& line) {
    if (!force_long && !force_absolute && !is_long_mnemonic(line.opcode) && has_immediate_form(line.opcode))
        return false;
    line.no_direct_page = 1;
    return true;
}

// The size of an address operand after the forcing prefixes, the long
// mnemonics and the direct-page mark have had their say.
int address_size(int max, bool force_long, bool force_absolute, source_line& line) {
    int s = max;
    bool long_mnemonic = is_long_mnemonic(line.opcode);
    if (force_long) {
        line.no_direct_page = 1;
        s = 3;
    }
    if (force_absolute) {
        line.no_direct_page = 1;
        s = 2;
    }
    if (long_mnemonic) {
        line.no_direct_page = 1;
        s = 3;
    }
    if (s == 3 && !long_mnemonic && !is_block_move(line.opcode) && !force_long) s = 2;
    if (s == 2 && line.direct_page == 1) s = 1;
    return s;
}

// An even, non-zero count of symbols (the difference of two labels) makes a
// plain number, sized like an immediate value unless `address_form` lets
// the line ask for an address.
int size_operand(std::string_view text, source_line& line, omf_segment& segment, bool address_form, int& is_address,
                 std::string& message) {
    is_address = 0;
    if (text.empty()) return 0;
    std::string whole(text);

    bool immediate = text[0] == '#';
    std::string_view expression = text.substr(immediate ? 1 : 0);
    char c = expression.empty() ? '\0' : expression[0];
    bool force_long = c == '>';
    bool force_absolute = c == '|' || c == '!';
    if (c == '<' || c == '>' || c == '^' || c == '|' || c == '!') expression.remove_prefix(1);

    std::optional<tab_element> elements = split_operand(expression, expression_mode, &line);
    if (!elements) {
        message = str_printf("Impossible to decode Operand '%s' as element table", whole.c_str());
        return 0;
    }
    if (elements->size() > 1 && (*elements)[0] == "-") elements->erase(elements->begin());
    if (elements->size() % 2 == 0) {
        message = str_printf("The number of element in '%s' is even (should be value [operator value "
                             "[operator value]...])",
                             whole.c_str());
        return 0;
    }

    int max = 0;
    int symbols = 0;
    for (size_t i = 0; i < elements->size(); ++i) {
        const std::string& element = (*elements)[i];
        if (i % 2 == 1) {
            if (!is_operator_element(element)) {
                message = str_printf("Can't recognize Operator '%s' in Operand '%s'", element.c_str(), whole.c_str());
                return 0;
            }
            continue;
        }
        int size = value_element_size(element, segment, symbols);
        if (size == 0) {
            message = str_printf("Can't find format for element '%s' in Operand '%s'", element.c_str(), whole.c_str());
            return 0;
        }
        if (size > max) max = size;
    }

    const bool plain_number = symbols != 0 && symbols % 2 == 0;
    if (!immediate && (!plain_number || (address_form && addresses_plain_number(force_long, force_absolute, line))))
        is_address = 1;
    if (max == 0) {
        message = str_printf("Can't get length (in byte) for Operand '%s'", whole.c_str());
        return 0;
    }
    if (is_address) return address_size(max, force_long, force_absolute, line);
    switch (register_width(line)) {
    case 8: return 1;
    case 16: return 2;
    default: return max;
    }
}

}  // namespace

int operand_size(std::string_view text, source_line& line, omf_segment& segment, int& is_address,
                 std::string& message) {
    return size_operand(text, line, segment, false, is_address, message);
}

int address_operand_size(std::string_view text, source_line& line, omf_segment& segment, int& is_address,
                         std::string& message) {
    return size_operand(text, line, segment, true, is_address, message);
}

int register_width(const source_line& line) {
    char last = line.opcode.empty() ? '\0' : line.opcode.back();
    bool index = last == 'X' || last == 'x' || last == 'Y' || last == 'y';
    char flag = index ? line.x_flag : line.m_flag;
    if (flag == '1') return 8;
    if (flag == '0') return 16;
    return 0;
}

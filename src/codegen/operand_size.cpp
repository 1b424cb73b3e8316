// The byte size of an operand expression, estimated from the written form of
// its elements, and the register width that sizes immediate values.
#include <algorithm>
#include <array>
#include <span>

#include "codegen/instruction.h"
#include "expr/element_cutter.h"
#include "expr/expression.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_long_mnemonic_text(std::string_view opcode) {
    static constexpr std::array<const char*, 10> names{"ADCL", "ANDL", "CMPL", "EORL", "JML",
                                                       "JMPL", "LDAL", "ORAL", "SBCL", "STAL"};
    // Every one of them ends in L: most mnemonics are ruled out at once.
    if (opcode.size() < 3 || opcode.size() > 4 || folded_letter(opcode.back()) != 'L') return false;
    for (const char* name : names)
        if (same_name_folded(opcode, name)) return true;
    return false;
}

bool is_long_mnemonic(const source_line& line) {
    switch (line.op) {
    case op_id::none: return is_long_mnemonic_text(line.opcode);
    case op_id::adcl: case op_id::andl: case op_id::cmpl: case op_id::eorl: case op_id::jml:
    case op_id::jmpl: case op_id::ldal: case op_id::oral: case op_id::sbcl: case op_id::stal: return true;
    default: return false;
    }
}

// The size of a number or character element. Each written form has its
// own first character, and a decimal element none of theirs, so the first
// character picks the one recogniser that can know the element.
std::optional<int> written_size(std::string_view element) {
    switch (element.empty() ? '\0' : element[0]) {
    case '$': return hexadecimal_element_size(element);
    case '%': return binary_element_size(element);
    case '\'': case '"': return character_element_size(element);
    default: return decimal_element_size(element);
    }
}

// Whether `element` names a label. The evaluator looked up the same text
// when the element has no "#" or "<" in front: it kept the label it found.
bool is_known_label(std::string_view element, const token_source* source, omf_segment& segment) {
    if (source && source->from == token_source::kind::label) return true;
    return table_find(segment.tab_label, element) != nullptr;
}

// What the value elements of one expression add up to.
struct element_census {
    int fixed_max = 0;     // largest element other than the variables
    int variable_max = 0;  // largest variable, at its current value
    int symbols = 0;
    bool has_variables = false;
};

// Size of one value element; a label counts 2 bytes and an external 3, and
// both count as a symbol. A variable counts by its current value, apart
// from the other elements. None when the element has no known form. A "<"
// in front of the value (low byte) leaves the size to the value, as the
// "<" prefix of a whole operand does. `source`, when given, is where the
// evaluator found the element: a label it found saves the second look-up.
bool count_value_element(std::string_view element, const token_source* source, omf_segment& segment,
                         element_census& census) {
    while (!element.empty() && element[0] == '#') element.remove_prefix(1);
    while (element.size() > 1 && element[0] == '<') element.remove_prefix(1);
    int size = written_size(element).value_or(0);
    if (size == 0 && element.size() >= 2 && element[0] == ']')
        if (const variable* found = table_find(segment.tab_variable, element)) {
            census.has_variables = true;
            census.variable_max = std::max(census.variable_max, variable_size(*found));
            return true;
        }
    if (size == 0 && is_known_label(element, source, segment)) {
        ++census.symbols;
        size = 2;
    }
    if (size == 0 && table_find(segment.tab_external, element)) {
        ++census.symbols;
        size = 3;
    }
    census.fixed_max = std::max(census.fixed_max, size);
    return size != 0;
}

// The elements of the expression alternate values and operators. False
// when they do not, or when a value has no known form, with the reason in
// `message` when there is one to fill. `sources`, when given, are where the
// evaluator found each element.
template <class Element>
bool count_elements(std::span<const Element> elements, const token_source* sources, std::string_view text,
                    omf_segment& segment, element_census& census, std::string* message) {
    using element_cut::text_of;
    auto whole = [text] { return std::string(text); };
    if (elements.size() > 1 && text_of(elements[0]) == "-") {
        elements = elements.subspan(1);
        if (sources) ++sources;
    }
    if (elements.size() % 2 == 0) {
        if (message)
            *message = str_printf("The number of element in '%s' is even (should be value [operator value "
                                  "[operator value]...])",
                                  whole().c_str());
        return false;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string_view element = text_of(elements[i]);
        if (i % 2 == 1) {
            if (element_cut::is_operator_element(element)) continue;  // the cut never makes a blank element
            if (message)
                *message = str_printf("Can't recognize Operator '%s' in Operand '%s'", std::string(element).c_str(),
                                      whole().c_str());
            return false;
        }
        const token_source* source = nullptr;
        if (sources && element[0] != '#' && element[0] != '<') source = &sources[i];
        if (!count_value_element(element, source, segment, census)) {
            if (message)
                *message = str_printf("Can't find format for element '%s' in Operand '%s'",
                                      std::string(element).c_str(), whole().c_str());
            return false;
        }
    }
    return true;
}

// The text after the "#" and the forcing prefix.
std::string_view expression_of(const operand_estimate& e) {
    std::string_view expression = e.text.substr(e.immediate ? 1 : 0);
    char c = expression.empty() ? '\0' : expression[0];
    if (c == '<' || c == '>' || c == '^' || c == '|' || c == '!') expression.remove_prefix(1);
    return expression;
}

// The elements counted again, for what the estimate does not keep: the
// current sizes of the variables and the reason of a failure.
element_census recount(const operand_estimate& e, omf_segment& segment, std::string* message) {
    std::vector<std::string_view> elements;
    cut_elements(expression_of(e), expression_mode, elements);
    element_census census;
    count_elements(std::span<const std::string_view>(elements), nullptr, e.text, segment, census, message);
    return census;
}

bool has_immediate_form(const source_line& line) {
    return find_line_opcode(line, address_mode::immediate_8) || find_line_opcode(line, address_mode::immediate_16);
}

// A plain number taken as an address keeps the size it is given here and is
// never moved to the direct page.
bool addresses_plain_number(const operand_estimate& e, const mnemonic_facts& facts, source_line& line) {
    if (!e.force_long && !e.force_absolute && !facts.long_mnemonic && has_immediate_form(line)) return false;
    line.no_direct_page = 1;
    return true;
}

// The size of an address operand after the forcing prefixes, the long
// mnemonics and the direct-page mark have had their say.
int address_size(int max, const operand_estimate& e, const mnemonic_facts& facts, source_line& line) {
    int s = max;
    if (e.force_long) {
        line.no_direct_page = 1;
        s = 3;
    }
    if (e.force_absolute) {
        line.no_direct_page = 1;
        s = 2;
    }
    if (facts.long_mnemonic) {
        line.no_direct_page = 1;
        s = 3;
    }
    if (s == 3 && !facts.long_mnemonic && !facts.block_move && !e.force_long) s = 2;
    if (s == 2 && line.direct_page == 1) s = 1;
    return s;
}

}  // namespace

bool is_block_move(const source_line& line) {
    return line.op == op_id::mvn || line.op == op_id::mvp;
}

mnemonic_facts read_mnemonic_facts(const source_line& line) {
    mnemonic_facts facts;
    facts.long_mnemonic = is_long_mnemonic(line);
    facts.block_move = is_block_move(line);
    facts.width = static_cast<int8_t>(register_width(line));
    return facts;
}

operand_estimate estimate_operand(std::string_view text, omf_segment& segment, std::vector<std::string_view>& scratch,
                                  const prepared_expression* same_cut, const token_pool* pool) {
    operand_estimate e;
    e.text = text;
    if (text.empty()) {
        e.empty = true;
        return e;
    }
    e.immediate = text[0] == '#';
    std::string_view expression = text.substr(e.immediate ? 1 : 0);
    char c = expression.empty() ? '\0' : expression[0];
    e.force_long = c == '>';
    e.force_absolute = c == '|' || c == '!';
    expression = expression_of(e);

    element_census census;
    // The two are most often the same piece of the operand.
    const bool same_text = same_cut && ((same_cut->rest.data() == expression.data() &&
                                         same_cut->rest.size() == expression.size()) ||
                                        same_cut->rest == expression);
    if (same_text && pool && same_cut->cut) {
        std::span<const expr_token> tokens = pool->tokens(same_cut->first, same_cut->count);
        e.failed = !count_elements(tokens, pool->sources(same_cut->first, same_cut->count), text, segment, census, nullptr);
    } else {
        scratch.clear();
        if (!cut_elements(expression, expression_mode, scratch)) {
            e.cut_failed = true;
            return e;
        }
        e.failed = !count_elements(std::span<const std::string_view>(scratch), nullptr, text, segment, census, nullptr);
    }
    e.fixed_max = static_cast<uint8_t>(census.fixed_max);
    e.symbols = census.symbols;
    e.has_variables = census.has_variables;
    return e;
}

int estimated_size(const operand_estimate& e, const mnemonic_facts& facts, source_line& line, omf_segment& segment,
                   bool address_form, int& is_address, std::string& message) {
    is_address = 0;
    if (e.empty) return 0;
    if (e.cut_failed) {
        report_missing_delimiter(expression_of(e), &line);
        message = str_printf("Impossible to decode Operand '%s' as element table", std::string(e.text).c_str());
        return 0;
    }
    if (e.failed) {
        recount(e, segment, &message);
        return 0;
    }
    int max = e.fixed_max;
    if (e.has_variables) max = std::max(max, recount(e, segment, nullptr).variable_max);

    const bool plain_number = e.symbols != 0 && e.symbols % 2 == 0;
    if (!e.immediate && (!plain_number || (address_form && addresses_plain_number(e, facts, line)))) is_address = 1;
    if (max == 0) {
        message = str_printf("Can't get length (in byte) for Operand '%s'", std::string(e.text).c_str());
        return 0;
    }
    if (is_address) return address_size(max, e, facts, line);
    switch (facts.width) {
    case 8: return 1;
    case 16: return 2;
    default: return max;
    }
}

int register_width(const source_line& line) {
    char last = line.opcode.empty() ? '\0' : line.opcode.back();
    bool index = last == 'X' || last == 'x' || last == 'Y' || last == 'y';
    char flag = index ? line.x_flag : line.m_flag;
    if (flag == '1') return 8;
    if (flag == '0') return 16;
    return 0;
}

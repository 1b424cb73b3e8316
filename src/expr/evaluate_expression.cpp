#include "expr/expression.h"
#include "expr/number_readers.h"
#include "expr/operator_pass.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool same_word(std::string_view a, std::string_view b) { return same_name_folded(a, b); }

// What the names of one expression add up to: the relocatable count, the
// first external and the last relocatable label met.
struct name_census {
    int relocatable = 0;
    external* first_external = nullptr;
    label* last_label = nullptr;
    bool low_byte_name = false;  // a relocatable name stood under a "<"
};

struct line_facts {
    bool hash = false, high = false, bank = false, pea = false, block_move = false;
    bool code = false, data = false;
};

bool count_external(external* ext, name_census& census, std::string& message) {
    if (census.first_external) {
        message = str_printf("You can't use 2 External labels (%s and %s) in the same expression",
                             census.first_external->name.c_str(), ext->name.c_str());
        return false;
    }
    if (census.last_label) {
        message = str_printf("You can't mix an External label (%s) with an Internal label (%s) the same expression",
                             ext->name.c_str(), census.last_label->name.c_str());
        return false;
    }
    census.first_external = ext;
    ++census.relocatable;
    return true;
}

// A label's value; a label whose line has no address yet stops the
// evaluation with 65535.
bool label_value(label* entry, name_census& census, int64_t& value, expression_result& result) {
    const source_line* line = entry->line;
    if (!line || line->address == -1) {
        result.message = str_printf("Address of label '%s' is unknown at this time", entry->name.c_str());
        result.value = 65535;
        return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(line->bank) * 65536u +
                                 static_cast<uint32_t>(line->address & 0xFFFF));
    if (line->in_dum == 1 || line->org_active == 1) return true;
    if (census.first_external) {
        result.message = str_printf("You can't mix an Internal label (%s) with an External label (%s) the same expression",
                                    entry->name.c_str(), census.first_external->name.c_str());
        return false;
    }
    census.last_label = entry;
    ++census.relocatable;
    return true;
}

// Externals first, then labels, then the decimal form.
bool find_symbol_value(std::string_view element, omf_segment& segment, name_census& census, int64_t& value,
                       expression_result& result) {
    std::string_view name = skip_hashes(element);
    if (external* ext = table_find(segment.tab_external, name)) {
        value = 0;
        return count_external(ext, census, result.message);
    }
    if (label* entry = table_find(segment.tab_label, name)) return label_value(entry, census, value, result);
    return read_decimal_element(element, value, result.message);
}

bool convert_element(expr_token& token, const source_line* line, omf_segment& segment, name_census& census,
                     expression_result& result) {
    if (line && line->m_flag != '?' && line->x_flag != '?' && same_word(token.text, "MX")) {
        token.value = 2 * (line->m_flag - '0') + (line->x_flag - '0');
        return true;
    }
    switch (read_constant(token.text, token.value, result.message)) {
    case constant_read::read: return true;
    case constant_read::failed: return false;
    case constant_read::not_constant: break;
    }
    std::string_view name = skip_hashes(token.text);
    if (!name.empty() && name[0] == ']') {
        if (variable* v = table_find(segment.tab_variable, name)) {
            token.value = v->value;
            return true;
        }
        result.message = str_printf("'%s' can't be translated as a Variable", std::string(token.text).c_str());
        return false;
    }
    return find_symbol_value(token.text, segment, census, token.value, result);
}

// A value that opens the expression or a braced group and begins with "<"
// (what an equivalence written as "<value" becomes once substituted) stands
// for the low byte of the rest.
bool convert_group_start(expr_token& token, const source_line* line, omf_segment& segment, name_census& census,
                         expression_result& result) {
    std::string_view marked = skip_hashes(token.text);
    if (marked.size() < 2 || marked[0] != '<') return convert_element(token, line, segment, census, result);
    expr_token value{marked.substr(1), token.kind};
    const int relocatable_before = census.relocatable;
    if (!convert_group_start(value, line, segment, census, result)) return false;
    token.value = value.value & 0xFF;
    if (census.relocatable != relocatable_before) census.low_byte_name = true;
    return true;
}

// The shape of the relocation record the value needs, when it needs one.
void report_relocation(int64_t acc, const name_census& census, const line_facts& facts, int64_t field_size,
                       expression_result& result) {
    result.value24 = acc & 0xFFFFFF;
    if (census.relocatable % 2 == 0) return;
    result.relocatable = 1;
    result.value16 = static_cast<uint16_t>(acc & 0xFFFF);
    bool selected = facts.hash || facts.pea;
    if (facts.code) {
        result.byte_count = static_cast<uint8_t>(selected && facts.bank ? 1 : field_size);
        result.shift = static_cast<int8_t>(selected && facts.high ? -8 : (selected && facts.bank) || facts.block_move ? -16 : 0);
    } else if (facts.data) {
        result.byte_count = static_cast<uint8_t>(field_size == 3 || field_size == 4 ? 3 : facts.bank ? 1 : field_size);
        result.shift = static_cast<int8_t>(facts.high ? -8 : facts.bank ? -16 : 0);
    }
    // Only the low byte of the relocated value is in the field.
    if ((facts.code || facts.data) && census.low_byte_name) result.byte_count = 1;
    if (facts.code || facts.data) result.external_ref = census.first_external;
}

int64_t select_bytes(int64_t acc, const line_facts& facts) {
    if (!(facts.hash || facts.pea || facts.data)) return acc;
    if (facts.high) return acc >> 8;
    if (facts.bank) return acc >> 16;
    return acc;
}

line_facts read_line_facts(const operand_prefix& prefix, const source_line* line) {
    line_facts facts;
    facts.hash = prefix.hash;
    facts.high = prefix.mark == '>';
    facts.bank = prefix.mark == '^';
    if (line) {
        facts.pea = same_word(line->opcode, "PEA");
        facts.block_move = same_word(line->opcode, "MVN") || same_word(line->opcode, "MVP");
        facts.code = line->type == line_type::code;
        facts.data = line->type == line_type::data;
    }
    return facts;
}

bool allows_empty_operand(const source_line* line) {
    return line && (same_word(line->opcode, "BRK") || same_word(line->opcode, "COP") || same_word(line->opcode, "WDM"));
}

}  // namespace

expression_result evaluate_expression(const std::string& operand, source_line* line, int64_t field_size,
                                      omf_segment& segment) {
    expression_result result;
    if (line) result.byte_count = static_cast<uint8_t>(line->size - 1);
    operand_prefix prefix;
    read_prefix(operand, prefix);
    std::vector<expr_token> tokens;
    if (!split_tokens(prefix.rest, line, tokens)) {
        result.message = str_printf("Impossible to decode Operand '%s' as element table", std::string(prefix.rest).c_str());
        return result;
    }
    if (tokens.empty()) {
        if (!allows_empty_operand(line)) result.message = "Empty expression";
        return result;
    }
    name_census census;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != token_kind::value) continue;
        const bool group_start = i == 0 || tokens[i - 1].kind == token_kind::open;
        if (!(group_start ? convert_group_start : convert_element)(tokens[i], line, segment, census, result))
            return result;
    }
    int64_t acc = 0;
    if (!run_operator_pass(tokens, line ? line->address : -1, acc, result.message)) return result;
    line_facts facts = read_line_facts(prefix, line);
    report_relocation(acc, census, facts, field_size, result);
    result.value = select_bytes(acc, facts);
    return result;
}

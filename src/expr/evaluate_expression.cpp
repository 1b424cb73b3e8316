#include <array>
#include <cstddef>
#include <memory_resource>
#include <span>

#include "expr/element_cutter.h"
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

// Where an element's value comes from: the MX widths, a constant, a
// variable, then externals, labels and the decimal form. False with the
// reason in `message` when the element names nothing.
bool find_source(std::string_view element, const source_line* line, omf_segment& segment, token_source& source,
                 std::string& message) {
    if (line && line->m_flag != '?' && line->x_flag != '?' && same_word(element, "MX")) {
        source.number = 2 * (line->m_flag - '0') + (line->x_flag - '0');
        return true;
    }
    switch (read_constant(element, source.number, message)) {
    case constant_read::read: return true;
    case constant_read::failed: return false;
    case constant_read::not_constant: break;
    }
    std::string_view name = skip_hashes(element);
    if (!name.empty() && name[0] == ']') {
        if (variable* found = table_find(segment.tab_variable, name)) {
            source.from = token_source::kind::variable;
            source.variable_ref = found;
            return true;
        }
        message = str_printf("'%s' can't be translated as a Variable", std::string(element).c_str());
        return false;
    }
    // Most segments name no external: the look-up is saved.
    if (external* found = segment.tab_external.entries.empty() ? nullptr : table_find(segment.tab_external, name)) {
        source.from = token_source::kind::external;
        source.external_ref = found;
        return true;
    }
    if (label* found = table_find(segment.tab_label, name)) {
        source.from = token_source::kind::label;
        source.label_ref = found;
        return true;
    }
    return read_decimal_element(element, source.number, message);
}

// A value that opens the expression or a braced group and begins with "<"
// (what an equivalence written as "<value" becomes once substituted) stands
// for the low byte of the rest.
bool find_group_start_source(std::string_view element, const source_line* line, omf_segment& segment,
                             token_source& source, std::string& message) {
    // Most values begin with neither "#" nor "<": nothing to take off.
    if (element.empty() || (element[0] != '#' && element[0] != '<'))
        return find_source(element, line, segment, source, message);
    for (std::string_view marked = skip_hashes(element); marked.size() >= 2 && marked[0] == '<';
         marked = skip_hashes(element)) {
        source.low_byte = true;
        element = marked.substr(1);
    }
    return find_source(element, line, segment, source, message);
}

// The value of one value token at this evaluation; false with the reason in
// `result.message`.
bool token_value(const token_source& source, name_census& census, int64_t& value, expression_result& result) {
    const int relocatable_before = census.relocatable;
    switch (source.from) {
    case token_source::kind::number: value = source.number; break;
    case token_source::kind::variable: value = source.variable_ref->value; break;
    case token_source::kind::external:
        value = 0;
        if (!count_external(source.external_ref, census, result.message)) return false;
        break;
    case token_source::kind::label:
        if (!label_value(source.label_ref, census, value, result)) return false;
        break;
    }
    if (source.low_byte) {
        value &= 0xFF;
        if (census.relocatable != relocatable_before) census.low_byte_name = true;
    }
    return true;
}

// The shape of the relocation record the value needs, when it needs one.
void report_relocation(int64_t acc, const name_census& census, const operand_facts& facts, int64_t field_size,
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

int64_t select_bytes(int64_t acc, const operand_facts& facts) {
    if (!(facts.hash || facts.pea || facts.data)) return acc;
    if (facts.high) return acc >> 8;
    if (facts.bank) return acc >> 16;
    return acc;
}

// The tokens of one expression and their sources, side by side: in a pool,
// or in the arrays of a single evaluation.
struct token_range {
    std::span<expr_token> tokens;
    token_source* sources;
};

token_range range_of(token_pool& pool, const prepared_expression& prepared) {
    token_range range{{}, nullptr};
    if (prepared.count) pool.find(prepared.first, prepared.count, range.tokens, range.sources);
    return range;
}

// Finds the source of the token `i` of `range` (nothing to find for an
// operator or a brace); false with the reason in `message` when it names
// nothing.
bool find_token_source(token_range range, uint32_t i, const source_line* line, omf_segment& segment,
                       std::string& message) {
    const expr_token& token = range.tokens[i];
    if (token.kind != token_kind::value) return true;
    token_source& source = range.sources[i];
    source = token_source{};
    const bool group_start = i == 0 || range.tokens[i - 1].kind == token_kind::open;
    return (group_start ? find_group_start_source : find_source)(token.text, line, segment, source, message);
}

// The opcodes the evaluator treats apart, told by one look at the name:
// PEA selects bytes as "#" does, MVN and MVP take bank bytes, and BRK, COP
// and WDM may go without an operand.
struct opcode_marks {
    bool pea = false, block_move = false, allows_empty = false;
};

opcode_marks read_opcode_marks_text(std::string_view op) {
    opcode_marks marks;
    if (op.size() != 3) return marks;
    switch (folded_letter(op[0])) {
    case 'P': marks.pea = same_word(op, "PEA"); break;
    case 'M': marks.block_move = same_word(op, "MVN") || same_word(op, "MVP"); break;
    case 'B': marks.allows_empty = same_word(op, "BRK"); break;
    case 'C': marks.allows_empty = same_word(op, "COP"); break;
    case 'W': marks.allows_empty = same_word(op, "WDM"); break;
    default: break;
    }
    return marks;
}

opcode_marks read_opcode_marks(const source_line& line) {
    opcode_marks marks;
    switch (line.op) {
    case op_id::none: return read_opcode_marks_text(line.opcode);
    case op_id::pea: marks.pea = true; break;
    case op_id::mvn: case op_id::mvp: marks.block_move = true; break;
    case op_id::brk: case op_id::cop: case op_id::wdm: marks.allows_empty = true; break;
    default: break;
    }
    return marks;
}

// What the prefix and the line say about the value; `allows_empty` is set
// for the opcodes that may go without an operand.
operand_facts read_facts(const operand_prefix& prefix, const source_line* line, bool& allows_empty) {
    operand_facts facts;
    facts.hash = prefix.hash;
    facts.high = prefix.mark == '>';
    facts.bank = prefix.mark == '^';
    if (line) {
        const opcode_marks marks = read_opcode_marks(*line);
        facts.pea = marks.pea;
        facts.block_move = marks.block_move;
        facts.code = line->type == line_type::code;
        facts.data = line->type == line_type::data;
        allows_empty = marks.allows_empty;
    }
    return facts;
}

// The result of an expression that is one value, found at `source`; false
// with the reason in `result.message`.
bool evaluate_lone_value(const token_source& source, const operand_facts& facts, int64_t field_size,
                         int64_t& acc, expression_result& result) {
    name_census census;
    if (!token_value(source, census, acc, result)) return false;
    report_relocation(acc, census, facts, field_size, result);
    result.value = select_bytes(acc, facts);
    return true;
}

// The sources of the tokens of `range`, and what they tell of the value.
// Reading stops at the first element that names nothing: the evaluation
// stops there too.
[[gnu::always_inline]] inline void find_sources(prepared_expression& prepared, token_range range, const source_line* line,
                                              omf_segment& segment) {
    std::string unused;
    for (uint32_t i = 0; i < prepared.count; ++i) {
        if (!find_token_source(range, i, line, segment, unused)) {
            prepared.failed_at = i;
            return;
        }
        const expr_token& token = range.tokens[i];
        const token_source::kind from = range.sources[i].from;
        const bool variable = from == token_source::kind::variable;
        if (token.kind == token_kind::operation ? token.text == "*" : token.kind == token_kind::value && variable)
            prepared.varies = true;
        if (token.kind == token_kind::value && from != token_source::kind::number) prepared.named = true;
    }
}

}  // namespace

void prepare_expression(prepared_expression& prepared, token_pool& pool, std::string_view operand,
                        const source_line* line, omf_segment& segment) {
    operand_prefix prefix;
    read_prefix(operand, prefix);
    prepared.rest = prefix.rest;
    if (prefix.rest.data() == prefix.unbraced.data())
        prepared.rest = pool.texts.emplace_front(std::move(prefix.unbraced));
    prepared.facts = read_facts(prefix, line, prepared.allows_empty);
    if (prefix.single && !prepared.rest.empty()) {
        const expr_token lone{prepared.rest};  // what the cut would give
        prepared.first = pool.place(std::span<const expr_token>(&lone, 1));
        prepared.count = 1;
        prepared.cut = true;
    } else {
        pool.cut.clear();
        prepared.cut = append_tokens(prepared.rest, pool.cut);
        prepared.first = pool.place(pool.cut);
        prepared.count = static_cast<uint32_t>(pool.cut.size());
    }
    find_sources(prepared, range_of(pool, prepared), line, segment);
}

bool prepares_alike(const source_line& a, const source_line& b, bool widths_count) {
    const opcode_marks ma = read_opcode_marks(a), mb = read_opcode_marks(b);
    const bool same_widths = !widths_count || (a.m_flag == b.m_flag && a.x_flag == b.x_flag);
    return a.type == b.type && same_widths && ma.pea == mb.pea && ma.block_move == mb.block_move &&
           ma.allows_empty == mb.allows_empty;
}

bool preparing_reads_widths(std::string_view operand) {
    for (size_t i = 0; i + 1 < operand.size(); ++i)
        if (folded_letter(operand[i]) == 'M' && folded_letter(operand[i + 1]) == 'X') return true;
    return false;
}

void share_prepared(prepared_expression& to, const prepared_expression& from) {
    to.rest = from.rest;
    to.cut = from.cut;
    to.allows_empty = from.allows_empty;
    to.facts = from.facts;
    to.first = from.first;
    to.count = from.count;
    to.failed_at = from.failed_at;
    to.varies = from.varies;
    to.named = from.named;
}

namespace {

// Every case of `evaluate_range` but the lone value, apart, so that the
// lone value carries none of its frame.
[[gnu::noinline]] void evaluate_tokens(const prepared_expression& prepared, token_range range, source_line* line,
                                       int64_t field_size, omf_segment& segment, expression_result& result) {
    if (!prepared.cut) {
        report_missing_delimiter(prepared.rest, line);
        result.message = str_printf("Impossible to decode Operand '%s' as element table",
                                    std::string(prepared.rest).c_str());
        return;
    }
    std::span<expr_token> tokens = range.tokens;
    if (tokens.empty()) {
        if (!prepared.allows_empty) result.message = "Empty expression";
        return;
    }
    name_census census;
    for (uint32_t i = 0; i < prepared.count; ++i) {
        if (tokens[i].kind != token_kind::value) continue;
        if (i == prepared.failed_at) {
            find_token_source(range, i, line, segment, result.message);  // again, for the reason
            return;
        }
        if (!token_value(range.sources[i], census, tokens[i].value, result)) return;
    }
    int64_t acc = 0;
    if (tokens.size() == 1 && tokens[0].kind == token_kind::value)
        acc = tokens[0].value;  // a lone value is the whole pass
    else if (!run_operator_pass(tokens, line ? line->address : -1, acc, result.message))
        return;
    report_relocation(acc, census, prepared.facts, field_size, result);
    result.value = select_bytes(acc, prepared.facts);
}

expression_result evaluate_range(const prepared_expression& prepared, token_range range, source_line* line,
                                 int64_t field_size, omf_segment& segment) {
    expression_result result;
    if (line) result.byte_count = static_cast<uint8_t>(line->size - 1);
    if (prepared.cut && prepared.count == 1 && prepared.failed_at != 0) {
        expr_token& token = range.tokens[0];
        if (token.kind == token_kind::value) {
            // A lone value is the whole pass.
            evaluate_lone_value(range.sources[0], prepared.facts, field_size, token.value, result);
            return result;
        }
    }
    evaluate_tokens(prepared, range, line, field_size, segment, result);
    return result;
}

}  // namespace

expression_result evaluate_prepared(prepared_expression& prepared, token_pool& pool, source_line* line,
                                    int64_t field_size, omf_segment& segment) {
    return evaluate_range(prepared, range_of(pool, prepared), line, field_size, segment);
}

expression_result evaluate_expression(std::string_view operand, source_line* line, int64_t field_size,
                                      omf_segment& segment) {
    operand_prefix prefix;
    read_prefix(operand, prefix);
    if (prefix.single && !prefix.rest.empty()) {
        // One value: what preparing and evaluating it gives, without tokens.
        expression_result result;
        if (line) result.byte_count = static_cast<uint8_t>(line->size - 1);
        bool allows_empty = false;
        const operand_facts facts = read_facts(prefix, line, allows_empty);
        token_source source;
        int64_t acc = 0;
        if (find_group_start_source(prefix.rest, line, segment, source, result.message))
            evaluate_lone_value(source, facts, field_size, acc, result);
        return result;
    }
    // The tokens of an operand of a few elements stay in this buffer; only
    // a longer one takes memory from the heap.
    alignas(std::max_align_t) std::array<std::byte, 1024> buffer;
    std::pmr::monotonic_buffer_resource memory(buffer.data(), buffer.size());
    std::pmr::vector<expr_token> tokens(&memory);
    tokens.reserve(16);
    prepared_expression prepared;
    prepared.rest = prefix.rest;
    prepared.facts = read_facts(prefix, line, prepared.allows_empty);
    prepared.cut = append_tokens(prepared.rest, tokens);
    prepared.count = static_cast<uint32_t>(tokens.size());
    std::pmr::vector<token_source> sources(tokens.size(), &memory);
    const token_range range{tokens, sources.data()};
    find_sources(prepared, range, line, segment);
    return evaluate_range(prepared, range, line, field_size, segment);
}

// The evaluator of line classification: no table exists yet, so names are
// looked up in the lines above the line being evaluated, through an index
// of their labels that a walk in chain order fills as it goes. The value of
// every defining line is kept once found, for every later line: the lines
// above a line being evaluated no longer change.
#include <algorithm>
#include <map>
#include <utility>

#include "expr/expression.h"
#include "expr/number_readers.h"
#include "expr/operator_pass.h"
#include "store/store.h"

namespace {

// Equivalences defined through other equivalences are followed this deep at
// most; a deeper chain counts as not found.
constexpr int early_depth_limit = 256;

// An outcome inside this file only: the equivalences of a line go deeper
// than the depth still allowed where the line was reached.
constexpr int too_deep = 3;

// A name of the operand and its definitions above the line being evaluated.
struct early_name {
    expr_token* token = nullptr;
    std::string_view name;
    const early_definition* first = nullptr;  // first line from the top with that label
    const early_definition* last = nullptr;   // nearest line above with that label
};

bool is_equivalence_opcode(std::string_view opcode) {
    return opcode == "=" || compare_names(opcode, "EQU", true) == 0;
}

// The definitions among the indexed lines numbered below `above`.
void find_names_above(int64_t above, const early_index& index, std::vector<early_name>& names) {
    for (early_name& n : names) {
        const early_index::named_lines* found = index.labels.find(n.name);
        if (!found || found->first.number >= above) continue;
        n.first = &found->first;
        const std::vector<early_definition>& more = found->more;
        auto end = std::lower_bound(more.begin(), more.end(), above,
                                    [](const early_definition& d, int64_t number) { return d.number < number; });
        n.last = end == more.begin() ? &found->first : &*(end - 1);
    }
}

// 1 when found, 2 when not, too_deep. The nearest definition above: a label
// gives twice its line number, an equivalence the early value of its operand.
template <class ValueOf>
int equivalence_value(const early_name& n, ValueOf& value_of, int64_t& value) {
    if (!n.last) return 2;
    if (!is_equivalence_opcode(n.last->line->opcode)) {
        value = 2 * n.last->number;
        return 1;
    }
    early_result r = value_of(*n.last);
    if (r.outcome == too_deep) return too_deep;
    value = r.value;
    // An equivalence written as "<value" stands for the low byte of the value.
    if (skip_hashes(n.last->line->operand).starts_with('<')) value &= 0xFF;
    return r.outcome != 2 ? 1 : 2;
}

// A variable takes its first assignment from the top.
template <class ValueOf>
int variable_value(const early_name& n, ValueOf& value_of, int64_t& value) {
    if (!n.first) return 2;
    if (n.first->line->opcode != "=") return equivalence_value(n, value_of, value);
    early_result r = value_of(*n.first);
    if (r.outcome == too_deep) return too_deep;
    value = r.value;
    return r.outcome != 2 ? 1 : 2;
}

template <class ValueOf>
int resolve_names(std::vector<early_name>& names, ValueOf& value_of) {
    std::string message;
    for (early_name& n : names) {
        int found;
        if (!n.name.empty() && n.name[0] == ']') {
            found = variable_value(n, value_of, n.token->value);
        } else {
            found = equivalence_value(n, value_of, n.token->value);
            if (found == 2 && read_decimal_element(n.token->text, n.token->value, message)) found = 1;
        }
        if (found != 1) return found;
    }
    return 1;
}

// The early value of the operand of `line`, whose names are defined by the
// indexed lines numbered below `above`; `value_of` gives the value of a
// defining line, and its too_deep ends the evaluation.
template <class ValueOf>
early_result evaluate_operand(const source_line& line, int64_t above, const early_index& index, ValueOf value_of) {
    early_result failed;
    if (line.operand == "0") return {0, 0};
    if (line.operand == "1") return {1, 1};
    operand_prefix prefix;
    read_prefix(line.operand, prefix);
    std::vector<expr_token> tokens;
    if (!split_tokens(prefix.rest, &line, tokens) || tokens.empty()) return failed;

    std::string message;
    std::vector<early_name> names;
    for (expr_token& token : tokens) {
        if (token.kind != token_kind::value) continue;
        constant_read read = read_constant(token.text, token.value, message);
        if (read == constant_read::failed) return failed;
        if (read == constant_read::not_constant) {
            early_name n;
            n.token = &token;
            n.name = skip_hashes(token.text);
            names.push_back(n);
        }
    }
    if (!names.empty()) {
        find_names_above(above, index, names);
        int found = resolve_names(names, value_of);
        if (found == too_deep) return {too_deep, 0};
        if (found != 1) return failed;
    }
    int64_t acc = 0;
    if (!run_operator_pass(tokens, line.address, acc, message)) return failed;
    return {acc != 0 ? 1 : 0, acc};
}

// The value of a defining line whose equivalences go at most `budget`
// deep, with `height` how deep they go; too_deep when they go deeper. Both
// answers are kept in the index, so each line is evaluated once for every
// depth it is reached at, and in the common case once.
early_result value_within(const early_definition& definition, early_index& index, int budget, int& height) {
    const early_result deeper{too_deep, 0};
    if (budget < 0) return deeper;
    auto found = index.values.find(definition.line);
    if (found != index.values.end()) {
        const early_index::known_value& known = found->second;
        if (known.exact && known.height <= budget) {
            height = known.height;
            return known.result;
        }
        if (budget <= known.height) return deeper;
    }
    int below = -1;
    early_result r = evaluate_operand(*definition.line, definition.number, index,
                                      [&](const early_definition& other) {
                                          int h = 0;
                                          early_result v = value_within(other, index, budget - 1, h);
                                          below = std::max(below, h);
                                          return v;
                                      });
    early_index::known_value& known = index.values[definition.line];
    if (r.outcome == too_deep) {
        known = {early_result{}, budget, false};
        return deeper;
    }
    known = {r, below + 1, true};
    height = below + 1;
    return r;
}

// When a line's equivalences go deeper than the limit, its value depends
// on the order in which one evaluation meets its defining lines: each line
// is evaluated once per evaluation, and a result reached through the limit
// is kept for the depth it was asked at only.
struct early_context {
    std::map<const source_line*, early_result> known;
    std::map<std::pair<const source_line*, int>, early_result> known_at_depth;
    bool limited = false;
};

early_result evaluate_at(const source_line& line, int64_t above, early_index& index, int depth,
                         early_context& context);

early_result evaluate_line(const early_definition& definition, early_index& index, int depth,
                           early_context& context) {
    auto found = context.known.find(definition.line);
    if (found != context.known.end()) return found->second;
    auto found_at = context.known_at_depth.find({definition.line, depth});
    if (found_at != context.known_at_depth.end()) {
        context.limited = true;
        return found_at->second;
    }
    bool limited_before = context.limited;
    context.limited = false;
    early_result r = evaluate_at(*definition.line, definition.number, index, depth, context);
    if (context.limited)
        context.known_at_depth.emplace(std::make_pair(definition.line, depth), r);
    else
        context.known.emplace(definition.line, r);
    context.limited = context.limited || limited_before;
    return r;
}

early_result evaluate_at(const source_line& line, int64_t above, early_index& index, int depth,
                         early_context& context) {
    if (depth > early_depth_limit) {
        context.limited = true;
        return {};
    }
    return evaluate_operand(line, above, index, [&](const early_definition& definition) {
        return evaluate_line(definition, index, depth + 1, context);
    });
}

}  // namespace

namespace {

void add_label(early_index& index, const source_line& line) {
    const early_definition definition{&line, index.active_lines};
    early_index::named_lines* known = index.labels.find_or_add(line.label.view(), [&] {
        index.names.push_back({line.label.view(), definition, {}});
        return &index.names.back();
    });
    if (known) known->more.push_back(definition);
}

}  // namespace

void add_early_line(early_index& index, const source_line& line) { add_early_lines(index, &line, line.next); }

const source_line* add_early_lines(early_index& index, const source_line* from, const source_line* to) {
    for (; from && from != to; from = from->next) {
        if (!from->active) continue;
        if (!from->label.empty()) add_label(index, *from);
        ++index.active_lines;
    }
    return from;
}

// Equivalences within the limit have one value wherever they are reached,
// the one the index keeps; deeper ones are followed by a walk of their own.
early_result evaluate_early(source_line* line, early_index& index) {
    if (!line) return {};
    early_result r = evaluate_operand(*line, index.active_lines, index, [&](const early_definition& definition) {
        int height = 0;
        return value_within(definition, index, early_depth_limit - 1, height);
    });
    if (r.outcome != too_deep) return r;
    early_context context;
    return evaluate_at(*line, index.active_lines, index, 0, context);
}

early_result evaluate_early(source_line* line, omf_segment& segment) {
    early_index index;
    add_early_lines(index, first_line_of(segment), line);
    return evaluate_early(line, index);
}

// The evaluator of line classification: no table exists yet, so names are
// looked up in the lines above the line being evaluated. Each call walks
// those lines once for all the names of its operand; an equivalence whose
// value is itself evaluated costs one more walk, up to the defining line.
// Within one call every defining line is evaluated once at most, so names
// that reach the same equivalence by many paths cost no more than one.
#include <map>
#include <unordered_map>
#include <utility>

#include "expr/expression.h"
#include "expr/number_readers.h"
#include "expr/operator_pass.h"
#include "store/store.h"

namespace {

// Equivalences defined through other equivalences are followed this deep at
// most; a deeper chain counts as not found.
constexpr int early_depth_limit = 256;

// A name of the operand and what the walk over the lines above found for it.
struct early_name {
    expr_token* token = nullptr;
    std::string_view name;
    const source_line* first = nullptr;  // first line from the top with that label
    const source_line* last = nullptr;   // nearest line above with that label
    int64_t last_number = 0;             // its number among the active lines above
};

// What one evaluation has learnt about the defining lines it went through.
// A result reached through the depth limit depends on the depth it was
// asked at, so it is kept for that depth only.
struct early_context {
    std::unordered_map<const source_line*, early_result> known;
    std::map<std::pair<const source_line*, int>, early_result> known_at_depth;
    bool limited = false;
};

early_result evaluate_early_at(const source_line* line, omf_segment& segment, int depth, early_context& context);
early_result evaluate_line(const source_line* line, omf_segment& segment, int depth, early_context& context);

bool is_equivalence_opcode(const std::string& opcode) {
    return opcode == "=" || compare_names(opcode, "EQU", true) == 0;
}

void find_names_above(const source_line* line, omf_segment& segment, std::vector<early_name>& names) {
    int64_t number = 0;
    for (const source_line* l = first_line_of(segment); l && l != line; l = l->next) {
        if (!l->active) continue;
        if (!l->label.empty())
            for (early_name& n : names)
                if (l->label == n.name) {
                    if (!n.first) n.first = l;
                    n.last = l;
                    n.last_number = number;
                }
        ++number;
    }
}

// The nearest definition above: a label gives twice its line number, an
// equivalence the early value of its operand.
bool equivalence_value(const early_name& n, omf_segment& segment, int depth, early_context& context,
                       int64_t& value) {
    if (!n.last) return false;
    if (!is_equivalence_opcode(n.last->opcode)) {
        value = 2 * n.last_number;
        return true;
    }
    early_result r = evaluate_line(n.last, segment, depth + 1, context);
    value = r.value;
    // An equivalence written as "<value" stands for the low byte of the value.
    if (skip_hashes(n.last->operand).starts_with('<')) value &= 0xFF;
    return r.outcome != 2;
}

// A variable takes its first assignment from the top.
bool variable_value(const early_name& n, omf_segment& segment, int depth, early_context& context,
                    int64_t& value) {
    if (!n.first) return false;
    if (n.first->opcode != "=") return equivalence_value(n, segment, depth, context, value);
    early_result r = evaluate_line(n.first, segment, depth + 1, context);
    value = r.value;
    return r.outcome != 2;
}

bool resolve_names(const source_line* line, omf_segment& segment, int depth, early_context& context,
                   std::vector<early_name>& names) {
    find_names_above(line, segment, names);
    std::string message;
    for (early_name& n : names) {
        if (!n.name.empty() && n.name[0] == ']') {
            if (!variable_value(n, segment, depth, context, n.token->value)) return false;
        } else if (!equivalence_value(n, segment, depth, context, n.token->value) &&
                   !read_decimal_element(n.token->text, n.token->value, message)) {
            return false;
        }
    }
    return true;
}

// The early value of a defining line, kept for the rest of the evaluation.
early_result evaluate_line(const source_line* line, omf_segment& segment, int depth, early_context& context) {
    auto found = context.known.find(line);
    if (found != context.known.end()) return found->second;
    auto found_at = context.known_at_depth.find({line, depth});
    if (found_at != context.known_at_depth.end()) {
        context.limited = true;
        return found_at->second;
    }
    bool limited_before = context.limited;
    context.limited = false;
    early_result r = evaluate_early_at(line, segment, depth, context);
    if (context.limited)
        context.known_at_depth.emplace(std::make_pair(line, depth), r);
    else
        context.known.emplace(line, r);
    context.limited = context.limited || limited_before;
    return r;
}

early_result evaluate_early_at(const source_line* line, omf_segment& segment, int depth, early_context& context) {
    early_result failed;
    if (depth > early_depth_limit) {
        context.limited = true;
        return failed;
    }
    if (!line) return failed;
    if (line->operand == "0") return {0, 0};
    if (line->operand == "1") return {1, 1};
    operand_prefix prefix;
    read_prefix(line->operand, prefix);
    std::vector<expr_token> tokens;
    if (!split_tokens(prefix.rest, line, tokens) || tokens.empty()) return failed;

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
    if (!names.empty() && !resolve_names(line, segment, depth, context, names)) return failed;
    int64_t acc = 0;
    if (!run_operator_pass(tokens, line->address, acc, message)) return failed;
    return {acc != 0 ? 1 : 0, acc};
}

}  // namespace

early_result evaluate_early(source_line* line, omf_segment& segment) {
    early_context context;
    return evaluate_early_at(line, segment, 0, context);
}

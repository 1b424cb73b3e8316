/*
 * Takes an operand from text to value in three steps: read_prefix splits off the prefix, the
 * cutting functions turn the rest into tokens, and run_operator_pass computes the result. The pass
 * reads the value stored in each value token, so those must be filled in before it runs. Outside
 * braces it works strictly from left to right, so 2+3*4 gives 20; a braced group goes to
 * evaluate_group, which applies precedence, so {2+3*4} gives 14. Tokens view the text they were
 * cut from, which must outlive them.
 */
#include "expr/operator_pass.h"

#include <array>
#include <span>

#include "expr/element_cutter.h"
#include "store/message.h"

namespace {

constexpr size_t value_stack_size = 256;

// Precedence inside braces; higher binds tighter.
int operator_level(char op) {
    // The bitwise operators bind tightest, so {1+2*3&1} is 1+(2*(3&1)) = 3. Comparisons come last.
    switch (op) {
    case '&': case '.': case '!': return 3;
    case '*': case '/': return 2;
    case '+': case '-': return 1;
    default: return 0;  // < = > #
    }
}

std::string quoted(const char* format, std::string_view element) {
    return str_printf(format, std::string(element).c_str());
}

// Applies one operator with 64-bit wrap-around; false on a division by zero.
bool apply_operator(char op, int64_t left, int64_t right, int64_t& result) {
    // Unsigned arithmetic wraps where signed overflow would be undefined. The operands are passed
    // by value, so `result` may be the very variable that supplied `left`, as both callers have
    // it.
    uint64_t l = static_cast<uint64_t>(left), r = static_cast<uint64_t>(right);
    switch (op) {
    case '+': result = static_cast<int64_t>(l + r); break;
    case '-': result = static_cast<int64_t>(l - r); break;
    case '*': result = static_cast<int64_t>(l * r); break;
    case '/':
        if (right == 0) return false;
        // The one quotient that does not fit wraps to itself.
        result = (right == -1) ? static_cast<int64_t>(uint64_t{0} - l) : left / right;
        break;
    case '&': result = left & right; break;
    case '.': result = left | right; break;
    case '!': result = left ^ right; break;
    case '=': result = left == right; break;
    case '#': result = left != right; break;
    case '<': result = left < right; break;
    default: result = left > right; break;  // '>'
    }
    return true;
}

// The value stack of a braced group, evaluated as the postfix form is made.
class group_values {
public:
    bool push(int64_t value, std::string& message) {
        // The array has a fixed size, so this check is what keeps deep nesting from writing past
        // it.
        if (count_ == values_.size()) {
            message = "The braced expression is nested too deeply (more than 256 pending values)";
            return false;
        }
        values_[count_++] = value;
        return true;
    }
    // Replaces the top two values by their result: 7 and 2 under "-" leave 5. Needs at least two
    // values on the stack and does not check for them; the alternation kept by evaluate_group
    // guarantees it.
    bool reduce(char op, std::string& message) {
        int64_t right = values_[--count_];
        int64_t& left = values_[count_ - 1];
        if (!apply_operator(op, left, right, left)) {
            message = "Division by Zero";
            return false;
        }
        return true;
    }
    // Meaningful once the outermost "}" has been unwound, when a single value is left.
    int64_t bottom() const { return values_[0]; }

private:
    std::array<int64_t, value_stack_size> values_{};
    size_t count_ = 0;
};

// Pops the operators down to the innermost "{", which goes too.
bool unwind(std::string& operators, group_values& values, std::string& message) {
    while (!operators.empty()) {
        char top = operators.back();
        operators.pop_back();
        if (top == '{') return true;
        if (!values.reduce(top, message)) return false;
    }
    return true;
}

// Evaluates the group opening at tokens[first]; `end` receives the index
// after its matching "}". Values and operators must alternate, so a
// malformed group is reported instead of being read from a short stack.
bool evaluate_group(std::span<const expr_token> tokens, size_t first, int64_t address, size_t& end,
                    int64_t& result, std::string& message) {
    group_values values;
    std::string operators;
    // True at the start and after an operator or "{", false after a value or "}". While it is
    // false, the stack holds one value more than there are pending operators, which is what reduce
    // relies on.
    bool want_value = true;
    int depth = 0;
    size_t i = first;
    for (; i < tokens.size(); ++i) {
        const expr_token& t = tokens[i];
        if (t.kind == token_kind::open) {
            if (!want_value) return message = quoted("The '%s' is not a valid operator", t.text), false;
            operators.push_back('{');
            ++depth;
        } else if (t.kind == token_kind::close) {
            if (want_value) return message = "Missing value before '}' in expression", false;
            if (!unwind(operators, values, message)) return false;
            // A closed inner group counts as a value: want_value stays false, so an operator or
            // another "}" must follow. At the outermost "}" the break leaves i on it, hence the i
            // + 1 below.
            if (--depth == 0) break;
        } else if (want_value) {
            int64_t value = t.value;
            if (t.kind == token_kind::operation) {
                // In a value position "*" stands for the address: with address 0x8000, {*+2} gives
                // 0x8002. A sign is not accepted here, so {-1} is an error.
                if (t.text != "*") return message = quoted("Operator '%s' found where a value is expected", t.text), false;
                value = address;
            }
            if (!values.push(value, message)) return false;
            want_value = false;
        } else if (t.kind == token_kind::value) {
            return message = quoted("The '%s' is not a valid operator", t.text), false;
        } else {
            char op = t.text[0];
            // Reducing on equal levels too makes operators group to the left: {10-4-3} is 6-3 = 3,
            // not 10-1 = 9. A "{" stops the loop, so an inner group never touches the operators
            // outside it.
            while (!operators.empty() && operators.back() != '{' &&
                   operator_level(operators.back()) >= operator_level(op)) {
                if (!values.reduce(operators.back(), message)) return false;
                operators.pop_back();
            }
            operators.push_back(op);
            want_value = true;
        }
    }
    if (depth != 0) return message = "Missing '}' in expression", false;
    end = i + 1;
    result = values.bottom();
    return true;
}

bool check_structure(std::span<const expr_token> tokens, size_t first, std::string& message) {
    // n values need n - 1 operators and braces come in pairs, so a well-formed count is odd:
    // 1+{2*3} has 7 tokens. An empty list counts as even and fails here, before the pass reads its
    // first token.
    if ((tokens.size() - first) % 2 == 0) {
        message = "The number of element is even (should be value [operator value [operator value]...])";
        return false;
    }
    int depth = 0;
    for (size_t i = first; i < tokens.size(); ++i) {
        if (tokens[i].kind == token_kind::open) ++depth;
        if (tokens[i].kind == token_kind::close && --depth < 0) {
            message = "Wrong '}' in expression";
            return false;
        }
    }
    if (depth != 0) {
        message = "Missing '}' in expression";
        return false;
    }
    return true;
}

// One value position of the main pass: a number or a whole braced group.
bool read_operand(std::span<const expr_token> tokens, size_t& i, int64_t address, int64_t& value,
                  std::string& message) {
    const expr_token& t = tokens[i];
    // The group's start is passed by value and its end by reference, so i can serve as both and
    // ends up just after the "}".
    if (t.kind == token_kind::open) return evaluate_group(tokens, i, address, i, value, message);
    if (t.kind != token_kind::value) {
        message = quoted("Operator '%s' found where a value is expected", t.text);
        return false;
    }
    value = t.value;
    ++i;
    return true;
}

// What read_prefix looks for in the rest of an operand, by character: an
// operator, a brace, and what cuts the rest into more than one element (a
// separator of the expression mode other than a brace, or a quote).
constexpr uint8_t operation_mark = 1, brace_mark = 2, cut_mark = 4;
constexpr std::array<uint8_t, 256> prefix_marks = [] {
    std::array<uint8_t, 256> marks{};
    for (char c : std::string_view("&*+-./=^")) marks[static_cast<unsigned char>(c)] = operation_mark;
    for (size_t c = 0; c < marks.size(); ++c)
        if (element_separators::tables[expression_mode][c]) marks[c] |= cut_mark;
    marks['\''] |= cut_mark;
    marks['"'] |= cut_mark;
    // Plain assignment, after the loop above: it drops any cut mark the braces got as separators,
    // so that read_prefix can judge them apart.
    marks['{'] = marks['}'] = brace_mark;
    return marks;
}();

}  // namespace

void read_prefix(std::string_view operand, operand_prefix& prefix) {
    size_t i = 0;
    if (!operand.empty() && operand[0] == '#') {
        // The hash and mark are written just when found and `unbraced` is appended to, so `prefix`
        // must come in fresh. "#<label" gives hash, mark "<" and rest "label".
        prefix.hash = true;
        i = 1;
    }
    if (i < operand.size()) {
        char c = operand[i];
        if (c == '<' || c == '>' || c == '^' || c == '|' || c == '!') prefix.mark = operand[i++];
    }
    prefix.rest = operand.substr(i);
    // One look at each character: does the rest hold an operator, a brace?
    uint8_t marks = 0;
    for (char c : prefix.rest) marks |= prefix_marks[static_cast<unsigned char>(c)];
    const bool operation = (marks & operation_mark) != 0;
    const bool brace = (marks & brace_mark) != 0;
    // Braces removed below leave what the other characters make of it.
    prefix.single = (marks & cut_mark) == 0 && (!brace || !operation);
    // With none of the operators marked above, braces group nothing and are dropped: "{{label}}"
    // becomes "label".
    if (!operation && brace) {
        // "{e}" with no other brace is e itself: no copy needed.
        std::string_view rest = prefix.rest;
        if (rest.size() >= 2 && rest.front() == '{' && rest.back() == '}' &&
            rest.substr(1, rest.size() - 2).find_first_of("{}") == std::string_view::npos) {
            prefix.rest = rest.substr(1, rest.size() - 2);
            return;
        }
        prefix.unbraced.reserve(prefix.rest.size());
        for (char c : prefix.rest)
            if (c != '{' && c != '}') prefix.unbraced.push_back(c);
        // From here `rest` views the prefix's own string, so it is valid only as long as that
        // string stays in place and unchanged.
        prefix.rest = prefix.unbraced;
    }
}

bool split_tokens(std::string_view text, const source_line* line, std::vector<expr_token>& tokens) {
    tokens.clear();
    tokens.reserve(16);
    if (cut_tokens(text, tokens)) return true;
    report_missing_delimiter(text, line);
    return false;
}

bool cut_tokens(std::string_view text, std::vector<expr_token>& tokens) {
    tokens.clear();
    return append_tokens(text, tokens);
}

namespace {

// Adds to what `tokens` already holds. On failure the list is cut back to its former length, so
// tokens of earlier expressions survive.
template <class Tokens>
bool append_tokens_to(std::string_view text, Tokens& tokens) {
    if (text.empty()) return true;
    if (is_single_element(text, expression_mode)) {
        tokens.push_back(expr_token{text});  // a value: every operator character is a separator
        return true;
    }
    const size_t first = tokens.size();
    if (!cut_elements(text, expression_mode, tokens)) {
        tokens.resize(first);
        return false;
    }
    for (size_t i = first; i < tokens.size(); ++i) {
        expr_token& t = tokens[i];
        // Braces and operators are single characters; a quoted '+' is three with its quotes and
        // stays a value.
        if (t.text.size() != 1) continue;
        char c = t.text[0];
        if (c == '{')
            t.kind = token_kind::open;
        else if (c == '}')
            t.kind = token_kind::close;
        else if (std::string_view("+-*/&.!=#<>").find(c) != std::string_view::npos)
            t.kind = token_kind::operation;
    }
    return true;
}

}  // namespace

bool append_tokens(std::string_view text, std::vector<expr_token>& tokens) { return append_tokens_to(text, tokens); }
bool append_tokens(std::string_view text, std::pmr::vector<expr_token>& tokens) {
    return append_tokens_to(text, tokens);
}

bool run_operator_pass(std::span<const expr_token> tokens, int64_t address, int64_t& result,
                       std::string& message) {
    size_t i = 0;
    // A leading "-" negates the first operand alone: -2+5 gives 3, and -{2+3}*2 gives -10. A lone
    // "-" is left for read_operand to refuse.
    bool negate = tokens.size() > 1 && tokens[0].text == "-";
    if (negate) i = 1;
    if (!check_structure(tokens, i, message)) return false;

    int64_t acc = 0;
    if (!read_operand(tokens, i, address, acc, message)) return false;
    if (negate) acc = static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(acc));
    while (i < tokens.size()) {
        const expr_token& op = tokens[i++];
        if (op.kind != token_kind::operation) {
            message = quoted("The '%s' is not a valid operator", op.text);
            return false;
        }
        // read_operand indexes the tokens without a bounds check, so the end must be caught here.
        if (i >= tokens.size()) {
            message = "Missing value at the end of the expression";
            return false;
        }
        int64_t right = 0;
        if (!read_operand(tokens, i, address, right, message)) return false;
        if (!apply_operator(op.text[0], acc, right, acc)) {
            message = "Division by Zero";
            return false;
        }
    }
    // Written on success only; after a failure the caller's result is unchanged.
    result = acc;
    return true;
}

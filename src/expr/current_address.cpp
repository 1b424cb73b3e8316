#include "expr/current_address.h"

#include <vector>

#include "expr/element.h"
#include "store/message.h"

namespace {

// A first element made only of prefix characters ("-", "#", "#<", ">", "^",
// "!" ...) is not a value: the "*" after it is.
bool is_prefix_element(std::string_view e) {
    return e == "-" || (!e.empty() && e.find_first_not_of("#<>^|!") == std::string_view::npos);
}

// "(" and "[" of an indirect operand stand before a value, never for one.
bool is_opening_bracket(std::string_view e) {
    return !e.empty() && e.find_first_not_of("([") == std::string_view::npos;
}

bool sets_value_expected(std::string_view e) {
    return e.size() == 1 && std::string_view("+-/&.!=").find(e[0]) != std::string_view::npos;
}

// Calls `found(i)` for every element i that is a "*" standing in a value
// position. The test and the rewrite share this walk, so they always agree.
template <class Found>
void find_current_address(const std::vector<std::string_view>& elements, Found found) {
    bool want_value = true;
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string_view e = elements[i];
        if (i == 0 && is_prefix_element(e)) continue;
        if (e == "{" || e == "}" || is_opening_bracket(e)) continue;
        if (sets_value_expected(e)) {
            want_value = true;
        } else if (want_value) {
            if (e == "*") found(i);
            want_value = false;
        } else {
            want_value = true;
        }
    }
}

// The values of the operand: the whole operand, or each value of a comma
// list. False after a split failure, with the message set.
bool split_values(std::string_view operand, const source_line* line, bool data_values,
                  std::vector<std::string_view>& values, std::string& message) {
    values.clear();
    if (!data_values) {
        values.push_back(operand);
        return true;
    }
    if (split_operand_views(operand, list_mode, line, values)) return true;
    message = str_printf("Impossible to decode Operand '%s' as element table", std::string(operand).c_str());
    return false;
}

bool split_value(std::string_view operand, std::string_view value, const source_line* line,
                 std::vector<std::string_view>& elements, std::string& message) {
    if (split_operand_views(value, expression_mode, line, elements)) return true;
    message = str_printf("Impossible to decode Operand '%s' as element table", std::string(operand).c_str());
    return false;
}

}  // namespace

int uses_current_address(std::string_view operand, const source_line* line, std::string& message,
                         bool data_values) {
    if (operand.find('*') == std::string_view::npos) return 0;
    std::vector<std::string_view> values, elements;
    if (!split_values(operand, line, data_values, values, message)) return 0;
    for (std::string_view value : values) {
        if (value == "," || value.find('*') == std::string_view::npos) continue;
        if (!split_value(operand, value, line, elements, message)) return 0;
        bool used = false;
        find_current_address(elements, [&](size_t) { used = true; });
        if (used) return 1;
    }
    return 0;
}

bool replace_current_address(std::string& operand, const std::string& name, std::string& message,
                             const source_line* line, bool data_values) {
    std::vector<std::string_view> values, elements;
    if (!split_values(operand, line, data_values, values, message)) return false;
    std::string rebuilt;
    rebuilt.reserve(operand.size() + name.size());
    std::vector<bool> marks;
    for (std::string_view value : values) {
        if (value == "," || value.find('*') == std::string_view::npos) {
            rebuilt += value;
            continue;
        }
        if (!split_value(operand, value, line, elements, message)) return false;
        marks.assign(elements.size(), false);
        bool used = false;
        find_current_address(elements, [&](size_t i) { marks[i] = used = true; });
        if (!used) {
            rebuilt += value;
            continue;
        }
        for (size_t i = 0; i < elements.size(); ++i) rebuilt += marks[i] ? std::string_view(name) : elements[i];
    }
    operand = std::move(rebuilt);
    return true;
}

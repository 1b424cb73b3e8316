#include <ostream>

#include "expr/element.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Single-character elements after which "<", ">" and "#" begin a value.
bool is_operator_element(std::string_view e) {
    return e.size() == 1 && std::string_view("<=>#+-*/&.!{}").find(e[0]) != std::string_view::npos;
}

void report_missing_delimiter(std::string_view text, const source_line* line) {
    if (line)
        console() << str_printf("    Error : Wrong format for '%.*s' : Missing String delimiter (File '%s', Line %d).\n",
                                static_cast<int>(text.size()), text.data(),
                                line->file ? line->file->name.c_str() : "", line->line_number);
    else
        console() << str_printf("    Error : Wrong format for '%.*s' : Missing String delimiter (Macro).\n",
                                static_cast<int>(text.size()), text.data());
}

// The walk over the text. The current element always ends right before the
// character being looked at, so it is kept as its start position only.
class element_cutter {
public:
    element_cutter(std::string_view text, std::vector<std::string_view>& out) : text_(text), out_(out) {}

    bool current_empty(size_t i) const { return start_ == npos || start_ == i; }
    std::string_view current(size_t i) const { return current_empty(i) ? std::string_view() : text_.substr(start_, i - start_); }
    void append(size_t i) {
        if (start_ == npos) start_ = i;
    }
    void close(size_t i) {
        if (!current_empty(i)) out_.push_back(text_.substr(start_, i - start_));
        start_ = npos;
    }
    void emit(size_t i) {
        close(i);
        if (!is_blank(text_[i])) out_.push_back(text_.substr(i, 1));
    }
    // Appends the quoted string opening at i; the position of its closing
    // delimiter, or npos when the text ends first.
    size_t append_string(size_t i) {
        append(i);
        return text_.find(text_[i], i + 1);
    }

private:
    static constexpr size_t npos = std::string_view::npos;
    std::string_view text_;
    std::vector<std::string_view>& out_;
    size_t start_ = npos;
};

// Rules 3 and 4 of the expression cut: "-" after "#" or "$" before a hex
// digit, and the prefixes "<", ">", "#".
void cut_expression_char(element_cutter& cut, std::string_view text, size_t i,
                         const std::vector<std::string_view>& out) {
    char c = text[i];
    std::string_view cur = cut.current(i);
    if (c == '-') {
        if (!cur.empty() && (cur.back() == '#' || cur.back() == '$') && i + 1 < text.size() &&
            is_hex_digit(text[i + 1]))
            cut.append(i);
        else
            cut.emit(i);
        return;
    }
    if (cur.empty() && out.empty())
        cut.append(i);
    else if ((c == '<' || c == '>') && cur == "#")
        cut.append(i);
    else if (cur.empty() && is_operator_element(out.back()))
        cut.append(i);
    else
        cut.emit(i);
}

}  // namespace

bool is_separator(char c, int mode) {
    switch (mode) {
    case name_mode:
        return std::string_view(" !#%&()*+,-./;<=>[]^{|}").find(c) != std::string_view::npos && c != '\0';
    case variable_mode:
        return std::string_view(" !#%&()*+,-./;<=>[^{|}").find(c) != std::string_view::npos && c != '\0';
    case expression_mode:
        return std::string_view(" \t\n!#&*+-./<=>{}").find(c) != std::string_view::npos && c != '\0';
    case list_mode:
        return c == ',';
    default:
        return false;
    }
}

bool split_operand_views(std::string_view text, int mode, const source_line* line,
                         std::vector<std::string_view>& elements) {
    elements.clear();
    element_cutter cut(text, elements);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            size_t end = cut.append_string(i);
            if (end == std::string_view::npos) {
                report_missing_delimiter(text, line);
                elements.clear();
                return false;
            }
            i = end;
            continue;
        }
        if (mode != expression_mode) {
            if (is_separator(c, mode))
                cut.emit(i);
            else
                cut.append(i);
        } else if (c == '-' || c == '<' || c == '>' || c == '#') {
            cut_expression_char(cut, text, i, elements);
        } else if (is_separator(c, mode)) {
            cut.emit(i);
        } else {
            cut.append(i);
        }
    }
    cut.close(text.size());
    return true;
}

std::optional<tab_element> split_operand(std::string_view text, int mode, const source_line* line) {
    std::vector<std::string_view> views;
    if (!split_operand_views(text, mode, line, views)) return std::nullopt;
    tab_element table;
    table.reserve(views.size());
    for (std::string_view v : views) table.emplace_back(v);
    return table;
}

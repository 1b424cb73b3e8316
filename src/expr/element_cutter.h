// The walk that cuts a text into elements, shared by the element table and
// the evaluator's tokens so that both cut exactly alike. Every element is a
// contiguous piece of the text. `Out` is a vector of std::string_view, or of
// records whose first member is the element's `text`.
#pragma once

#include <string_view>

#include "expr/element.h"

void report_missing_delimiter(std::string_view text, const source_line* line);

namespace element_cut {

inline std::string_view text_of(std::string_view e) { return e; }
template <class Element>
std::string_view text_of(const Element& e) {
    return e.text;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

inline bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Single-character elements after which "<", ">" and "#" begin a value.
inline bool is_operator_element(std::string_view e) {
    return e.size() == 1 && std::string_view("<=>#+-*/&.!{}").find(e[0]) != std::string_view::npos;
}

// The current element always ends right before the character being looked
// at, so it is kept as its start position only. Elements already in `out`
// belong to other texts: the cut looks back at its own elements only.
template <class Out>
class cutter {
public:
    cutter(std::string_view text, Out& out) : text_(text), out_(out), base_(out.size()) {}

    std::string_view current(size_t i) const { return start_ == npos ? std::string_view() : text_.substr(start_, i - start_); }
    void append(size_t i) {
        if (start_ == npos) start_ = i;
    }
    void close(size_t i) {
        if (start_ != npos && start_ < i) out_.push_back(typename Out::value_type{text_.substr(start_, i - start_)});
        start_ = npos;
    }
    void emit(size_t i) {
        close(i);
        if (!is_blank(text_[i])) out_.push_back(typename Out::value_type{text_.substr(i, 1)});
    }
    bool finished_none() const { return out_.size() == base_; }
    std::string_view last_finished() const { return text_of(out_.back()); }

private:
    static constexpr size_t npos = std::string_view::npos;
    std::string_view text_;
    Out& out_;
    size_t base_;
    size_t start_ = npos;
};

// "-" after "#" or "$" before a hex digit, and the prefixes "<", ">", "#".
template <class Out>
void cut_expression_char(cutter<Out>& cut, std::string_view text, size_t i) {
    char c = text[i];
    std::string_view cur = cut.current(i);
    if (c == '-') {
        if (!cur.empty() && (cur.back() == '#' || cur.back() == '$') && i + 1 < text.size() && is_hex_digit(text[i + 1]))
            cut.append(i);
        else
            cut.emit(i);
        return;
    }
    if (cur.empty() && cut.finished_none())
        cut.append(i);
    else if ((c == '<' || c == '>') && cur == "#")
        cut.append(i);
    else if (cur.empty() && is_operator_element(cut.last_finished()))
        cut.append(i);
    else
        cut.emit(i);
}

}  // namespace element_cut

// Most operands are one element (#$12, LABEL): with no separator and no
// quote in the text, the cut gives the whole text.
inline bool is_single_element(std::string_view text, int mode) {
    for (char c : text)
        if (c == '\'' || c == '"' || is_separator(c, mode)) return false;
    return true;
}

// Appends the elements of `text` to `out`; false when a quoted string is not
// closed (nothing is printed here).
template <class Out>
bool cut_elements(std::string_view text, int mode, Out& out) {
    element_cut::cutter<Out> cut(text, out);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            cut.append(i);
            size_t end = text.find(c, i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (mode == expression_mode && (c == '-' || c == '<' || c == '>' || c == '#')) {
            element_cut::cut_expression_char(cut, text, i);
        } else if (is_separator(c, mode)) {
            cut.emit(i);
        } else {
            cut.append(i);
        }
    }
    cut.close(text.size());
    return true;
}

#include "source/source_file.h"

#include <algorithm>

#include "store/diagnostics.h"
#include "store/message.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_comment_start(char c) { return c == ';' || c == '*'; }

// The end of an error message that tells where the refused line is.
std::string place_text(const line_place& place, std::string_view raw) {
    if (!place.file_name.empty())
        return str_printf("in source file '%.*s' (line %d)", static_cast<int>(place.file_name.size()),
                          place.file_name.data(), place.line_number);
    return str_printf("in line '%.*s...'", static_cast<int>(std::min<size_t>(raw.size(), 40)), raw.data());
}

// The diagnostic of a refused line: at its line when the place is known.
diagnostic diagnostic_of(const line_place& place, std::string text) {
    if (place.file_name.empty()) return diagnostic_of_run(std::move(text));
    return diagnostic{std::string(place.file_path.empty() ? place.file_name : place.file_path), place.line_number,
                      std::move(text)};
}

// A word longer than the limit is refused; a comment may be of any length.
void check_word(std::string_view word, const line_place& place, std::string_view raw) {
    if (word.size() > max_token_length)
        raise_error(str_printf("Word of more than %zu characters ('%.20s...') %s", max_token_length,
                               std::string(word.substr(0, 20)).c_str(), place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("word longer than %zu characters", max_token_length)));
}

std::string_view trimmed(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == ' '))
        --end;
    size_t begin = 0;
    while (begin < end && (text[begin] == '\t' || text[begin] == '\n' || text[begin] == ' ')) ++begin;
    return text.substr(begin, end - begin);
}

// A token of the line: a view into it, and 1 for a word, 2 for blanks.
struct token_view {
    std::string_view text;
    int kind = 0;
};

// Words and runs of blanks, given to `emit` in order. A quote opens a run
// that goes up to the next same quote of the line, blanks and ";" included;
// a ";" that starts a word makes the rest of the line one comment word.
template <class Emit>
void cut_tokens(std::string_view raw, const line_place& place, Emit emit) {
    if (raw.empty()) return;
    if (is_comment_start(raw.front())) {
        emit(token_view{raw, 1});
        return;
    }
    int kind = 0;
    size_t start = 0;  // where the current token begins: its text is raw[start, end)
    auto close = [&](size_t end) {
        if (kind == 0) return;
        std::string_view text = raw.substr(start, end - start);
        if (kind == 1) check_word(text, place, raw);
        emit(token_view{text, kind});
        kind = 0;
    };
    size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (is_blank(c)) {
            if (kind == 1) close(i);
            if (kind == 0) start = i;
            kind = 2;
            ++i;
            continue;
        }
        if (kind == 2) {
            close(i);
            if (c == ';') {
                emit(token_view{raw.substr(i), 1});
                return;
            }
        }
        if (kind == 0) start = i;
        kind = 1;
        if (c == '"' || c == '\'') {
            size_t quote = raw.find(c, i + 1);
            if (quote != std::string_view::npos) {
                i = quote + 1;
                continue;
            }
        }
        ++i;
    }
    close(i);
}

// The operand: the words after the opcode, each run of blanks between them
// made one blank.
std::string joined_operand(const std::vector<token_view>& tokens, size_t first, size_t end) {
    std::string operand;
    for (size_t i = first; i < end; ++i) {
        if (tokens[i].kind == 1)
            operand += tokens[i].text;
        else if (!operand.empty() && operand.back() != ' ')
            operand += ' ';
    }
    const std::string_view kept = trimmed(operand);
    if (kept.data() != operand.data()) return std::string(kept);
    operand.resize(kept.size());  // trimmed at its end only: no second copy
    return operand;
}

}  // namespace

std::string trim_blanks(std::string_view text) { return std::string(trimmed(text)); }

std::vector<line_token> tokenize_line(std::string_view raw, const line_place& place) {
    std::vector<line_token> tokens;
    cut_tokens(raw, place, [&](token_view token) { tokens.push_back({std::string(token.text), token.kind}); });
    return tokens;
}

line_fields split_line(std::string_view raw, const line_place& place) {
    if (raw.size() > max_line_length)
        raise_error(str_printf("Line longer than %zu characters %s", max_line_length, place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("line longer than %zu characters", max_line_length)));
    line_fields fields;
    std::vector<token_view> tokens;
    tokens.reserve(8);  // label, opcode, operand and comment with the blanks between them
    cut_tokens(raw, place, [&](token_view token) { tokens.push_back(token); });

    size_t first_word = 0;
    while (first_word < tokens.size() && tokens[first_word].kind != 1) ++first_word;
    if (first_word == tokens.size()) return fields;
    if (is_comment_start(tokens[first_word].text.front())) {
        fields.comment = trimmed(tokens[first_word].text);
        return fields;
    }

    size_t end = tokens.size();
    for (size_t i = 1; i < end; ++i)
        if (tokens[i].kind == 1 && tokens[i].text.front() == ';') {
            fields.comment = trimmed(tokens[i].text);
            end = i;
            break;
        }

    if (tokens.front().kind == 1) fields.label = trimmed(tokens.front().text);
    size_t opcode = end;
    int blanks = 0;
    for (size_t i = 0; i < end; ++i) {
        if (tokens[i].kind == 2) {
            ++blanks;
        } else if (blanks == 1) {
            opcode = i;
            break;
        }
    }
    if (opcode < end) {
        fields.opcode = trimmed(tokens[opcode].text);
        fields.operand = joined_operand(tokens, opcode + 1, end);
    }
    return fields;
}

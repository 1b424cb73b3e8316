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
void check_word(const line_token& token, const line_place& place, std::string_view raw) {
    if (token.kind == 1 && token.text.size() > max_token_length)
        raise_error(str_printf("Word of more than %zu characters ('%.20s...') %s", max_token_length, token.text.c_str(),
                               place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("word longer than %zu characters", max_token_length)));
}

}  // namespace

std::string trim_blanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == ' '))
        --end;
    size_t begin = 0;
    while (begin < end && (text[begin] == '\t' || text[begin] == '\n' || text[begin] == ' ')) ++begin;
    return std::string(text.substr(begin, end - begin));
}

// Words and runs of blanks. A quote opens a run that goes up to the next
// same quote of the line, blanks and ";" included; a ";" that starts a word
// makes the rest of the line one comment word.
std::vector<line_token> tokenize_line(std::string_view raw, const line_place& place) {
    std::vector<line_token> tokens;
    if (raw.empty()) return tokens;
    if (is_comment_start(raw.front())) {
        tokens.push_back({std::string(raw), 1});
        return tokens;
    }
    tokens.reserve(8);  // label, opcode, operand and comment with the blanks between them
    line_token current;
    size_t start = 0;  // where the current token begins: its text is raw[start, end)
    auto emit = [&](size_t end) {
        if (current.kind == 0) return;
        current.text.assign(raw.substr(start, end - start));
        check_word(current, place, raw);
        tokens.push_back(std::move(current));
        current = line_token{};
    };
    size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (is_blank(c)) {
            if (current.kind == 1) emit(i);
            if (current.kind == 0) start = i;
            current.kind = 2;
            ++i;
            continue;
        }
        if (current.kind == 2) {
            emit(i);
            if (c == ';') {
                tokens.push_back({std::string(raw.substr(i)), 1});
                return tokens;
            }
        }
        if (current.kind == 0) start = i;
        current.kind = 1;
        if (c == '"' || c == '\'') {
            size_t close = raw.find(c, i + 1);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
    emit(i);
    return tokens;
}

line_fields split_line(std::string_view raw, const line_place& place) {
    if (raw.size() > max_line_length)
        raise_error(str_printf("Line longer than %zu characters %s", max_line_length, place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("line longer than %zu characters", max_line_length)));
    line_fields fields;
    std::vector<line_token> tokens = tokenize_line(raw, place);

    size_t first_word = 0;
    while (first_word < tokens.size() && tokens[first_word].kind != 1) ++first_word;
    if (first_word == tokens.size()) return fields;
    if (is_comment_start(tokens[first_word].text.front())) {
        fields.comment = trim_blanks(tokens[first_word].text);
        return fields;
    }

    for (size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].kind == 1 && tokens[i].text.front() == ';') {
            fields.comment = tokens[i].text;
            tokens.resize(i);
            break;
        }

    if (tokens.front().kind == 1) fields.label = tokens.front().text;
    size_t opcode = tokens.size();
    int blanks = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == 2) {
            ++blanks;
        } else if (blanks == 1) {
            opcode = i;
            break;
        }
    }
    if (opcode < tokens.size()) {
        fields.opcode = tokens[opcode].text;
        for (size_t i = opcode + 1; i < tokens.size(); ++i) {
            if (tokens[i].kind == 1)
                fields.operand += tokens[i].text;
            else if (!fields.operand.empty() && fields.operand.back() != ' ')
                fields.operand += ' ';
        }
    }
    fields.label = trim_blanks(fields.label);
    fields.opcode = trim_blanks(fields.opcode);
    fields.operand = trim_blanks(fields.operand);
    fields.comment = trim_blanks(fields.comment);
    return fields;
}

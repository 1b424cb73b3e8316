#include "source/source_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "store/diagnostics.h"
#include "store/message.h"

namespace {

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

// What the tokenizer sees in a character, looked up in one step.
enum class char_kind : uint8_t { other, blank, quote };
constexpr std::array<char_kind, 256> char_kinds = [] {
    std::array<char_kind, 256> kinds{};
    kinds[' '] = kinds['\t'] = char_kind::blank;
    kinds['"'] = kinds['\''] = char_kind::quote;
    return kinds;
}();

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
    const size_t n = raw.size();
    auto kind_of = [&](size_t at) { return char_kinds[static_cast<unsigned char>(raw[at])]; };
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        if (kind_of(i) == char_kind::blank) {
            while (i < n && kind_of(i) == char_kind::blank) ++i;
            emit(token_view{raw.substr(start, i - start), 2});
            if (i < n && raw[i] == ';') {
                emit(token_view{raw.substr(i), 1});
                return;
            }
            continue;
        }
        while (i < n) {
            const char_kind kind = kind_of(i);
            if (kind == char_kind::blank) break;
            if (kind == char_kind::quote) {
                size_t quote = raw.find(raw[i], i + 1);
                if (quote != std::string_view::npos) {
                    i = quote + 1;
                    continue;
                }
            }
            ++i;
        }
        std::string_view word = raw.substr(start, i - start);
        check_word(word, place, raw);
        emit(token_view{word, 1});
    }
}

}  // namespace

line_field_views split_line_views(std::string_view raw, const line_place& place, std::string& joined) {
    if (raw.size() > max_line_length)
        raise_error(str_printf("Line longer than %zu characters %s", max_line_length, place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("line longer than %zu characters", max_line_length)));
    line_field_views fields;
    size_t position = 0;  // of the token in the line's list of tokens
    int blanks = 0;       // blank tokens before the opcode
    bool seen_word = false, have_opcode = false, done = false;
    // The operand's words so far: raw[operand_begin, operand_end) while they
    // are parted by single spaces, `joined` once they are not.
    const char* operand_begin = nullptr;
    const char* operand_end = nullptr;
    bool in_joined = false, single_space = true;
    cut_tokens(raw, place, [&](token_view token) {
        if (done) return;
        const size_t at = position++;
        if (token.kind == 2) {
            if (!have_opcode) ++blanks;
            else if (operand_begin) single_space = single_space && token.text == " ";
            return;
        }
        if (!seen_word) {
            seen_word = true;
            if (is_comment_start(token.text.front())) {
                fields.comment = trimmed(token.text);
                done = true;
                return;
            }
        }
        if (at >= 1 && token.text.front() == ';') {
            fields.comment = trimmed(token.text);
            done = true;
        } else if (at == 0) {
            fields.label = trimmed(token.text);
        } else if (!have_opcode) {
            if (blanks != 1) return;
            fields.opcode = trimmed(token.text);
            have_opcode = true;
        } else if (!operand_begin) {
            operand_begin = token.text.data();
            operand_end = token.text.data() + token.text.size();
        } else {
            if (!in_joined && !single_space) {
                joined.assign(operand_begin, operand_end);
                in_joined = true;
            }
            if (in_joined) {
                joined += ' ';
                joined += token.text;
            } else {
                operand_end = token.text.data() + token.text.size();
            }
            single_space = true;
        }
    });
    if (in_joined) fields.operand = trimmed(joined);
    else if (operand_begin) fields.operand = trimmed(std::string_view(operand_begin, operand_end - operand_begin));
    return fields;
}

std::string trim_blanks(std::string_view text) { return std::string(trimmed(text)); }

std::vector<line_token> tokenize_line(std::string_view raw, const line_place& place) {
    std::vector<line_token> tokens;
    cut_tokens(raw, place, [&](token_view token) { tokens.push_back({std::string(token.text), token.kind}); });
    return tokens;
}

line_fields split_line(std::string_view raw, const line_place& place) {
    std::string joined;
    line_field_views views = split_line_views(raw, place, joined);
    return line_fields{std::string(views.label), std::string(views.opcode), std::string(views.operand),
                       std::string(views.comment)};
}

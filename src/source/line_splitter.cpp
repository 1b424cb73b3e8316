#include "source/source_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

[[noreturn]] void refuse_word(std::string_view word, const line_place& place, std::string_view raw) {
    raise_error(str_printf("Word of more than %zu characters ('%.20s...') %s", max_token_length,
                           std::string(word.substr(0, 20)).c_str(), place_text(place, raw).c_str()),
                diagnostic_of(place, str_printf("word longer than %zu characters", max_token_length)));
}

// A word longer than the limit is refused; a comment may be of any length.
void check_word(std::string_view word, const line_place& place, std::string_view raw) {
    if (word.size() > max_token_length) refuse_word(word, place, raw);
}

bool is_trimmed_blank(char c) { return c == '\t' || c == '\n' || c == ' '; }

bool is_cut_at_end(char c) { return c == '\0' || is_trimmed_blank(c); }

std::string_view cut_blanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && is_cut_at_end(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && is_trimmed_blank(text[begin])) ++begin;
    return std::string_view(text.data() + begin, end - begin);
}

// Blanks and NULs go at the end, blanks at the front; a CR stays. A word of
// the line seldom has any, so that case costs two tests.
inline std::string_view trimmed(std::string_view text) {
    if (!text.empty() && !is_trimmed_blank(text.front()) && !is_cut_at_end(text.back())) return text;
    return cut_blanks(text);
}

// What the splitter sees in a character, looked up in one step.
enum class char_kind : uint8_t { other, blank, quote };
constexpr std::array<char_kind, 256> char_kinds = [] {
    std::array<char_kind, 256> kinds{};
    kinds[' '] = kinds['\t'] = char_kind::blank;
    kinds['"'] = kinds['\''] = char_kind::quote;
    return kinds;
}();

char_kind kind_of(char c) { return char_kinds[static_cast<unsigned char>(c)]; }

// The end of the run of blanks at `at`. Sources are laid out in columns of
// spaces, so spaces are passed over eight at a time while eight characters
// are left: the first byte that is not a space ends that step.
size_t blanks_end(std::string_view raw, size_t at) {
    constexpr uint64_t eight_spaces = 0x2020202020202020;
    while (at + 8 <= raw.size()) {
        uint64_t eight = 0;
        std::memcpy(&eight, raw.data() + at, 8);
        const uint64_t differ = eight ^ eight_spaces;
        if (differ == 0) {
            at += 8;
            continue;
        }
        const int bits = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
        at += static_cast<size_t>(bits) / 8;
        break;
    }
    while (at < raw.size() && kind_of(raw[at]) == char_kind::blank) ++at;
    return at;
}

// The end of the word at `at`: the next blank, or the end of the line. A
// quote opens a run that goes up to the next same quote of the line, blanks
// and ";" included; a quote without its mate is a character like any other.
size_t word_end(std::string_view raw, size_t at) {
    const size_t n = raw.size();
    while (at < n) {
        const char_kind kind = kind_of(raw[at]);
        if (kind == char_kind::other) {
            ++at;
        } else if (kind == char_kind::blank) {
            break;
        } else {
            const size_t quote = raw.find(raw[at], at + 1);
            at = quote != std::string_view::npos ? quote + 1 : at + 1;
        }
    }
    return at;
}

// The line seen as words and runs of blanks, one at a time. A ";" that
// starts a word after blanks makes the rest of the line one comment word,
// and so does a ";" or "*" that starts the line. Words other than comments
// are checked against the length limit as they are cut.
class token_cutter {
public:
    token_cutter(std::string_view raw, const line_place& place, size_t at = 0) : raw_(raw), place_(place), at_(at) {}

    // The next run of blanks; empty at the end of the line or where a word follows.
    std::string_view blanks() {
        const size_t start = at_;
        at_ = blanks_end(raw_, at_);
        return part(start);
    }
    // The next word; empty at the end of the line. `comment` tells whether it
    // is the rest of the line.
    std::string_view word(bool& comment) {
        const size_t start = at_;
        comment = start < raw_.size() && (start == 0 ? is_comment_start(raw_[0]) : raw_[start] == ';');
        at_ = comment ? raw_.size() : word_end(raw_, start);
        std::string_view text = part(start);
        if (!comment) check_word(text, place_, raw_);
        return text;
    }
    bool at_end() const { return at_ == raw_.size(); }

private:
    // The characters from `start` up to where the cutter stands.
    std::string_view part(size_t start) const { return std::string_view(raw_.data() + start, at_ - start); }

    std::string_view raw_;
    const line_place& place_;
    size_t at_;
};

// The words left on the line once its fields are known are still cut, so
// that a word too long is refused wherever it stands.
void check_remaining_words(token_cutter& cutter) {
    bool comment = false;
    while (!cutter.at_end()) {
        cutter.blanks();
        cutter.word(comment);
    }
}

// The operand's words: a view of the line while they are parted by single
// spaces, `joined` once they are not, where they are put together with one
// space between them.
struct operand_builder {
    std::string& joined;
    std::string_view run = {};
    bool in_joined = false;

    void add(std::string_view word, std::string_view blanks_before) {
        if (run.empty()) {
            run = word;
        } else if (!in_joined && blanks_before == " ") {
            run = std::string_view(run.data(), word.data() + word.size() - run.data());
        } else {
            if (!in_joined) joined.assign(run);
            in_joined = true;
            joined += ' ';
            joined += word;
        }
    }
    std::string_view text() const { return trimmed(in_joined ? std::string_view(joined) : run); }
};

}  // namespace

// The label is the word the line starts with; the opcode the next word; the
// operand the words after it, up to a comment. A line that starts with a
// comment, or whose first word after blanks starts with "*", has only that
// comment (the word, for "*"). A line known to start with `leading`
// blanks has no label: the cut starts past them.
line_field_views split_line_views(std::string_view raw, const line_place& place, std::string& joined,
                                  size_t leading) {
    if (raw.size() > max_line_length)
        raise_error(str_printf("Line longer than %zu characters %s", max_line_length, place_text(place, raw).c_str()),
                    diagnostic_of(place, str_printf("line longer than %zu characters", max_line_length)));
    line_field_views fields;
    token_cutter cutter(raw, place, leading);
    bool comment = false;
    bool has_label = false;
    std::string_view word;
    if (leading == 0) {
        word = cutter.word(comment);
        if (comment) {
            fields.comment = trimmed(word);
            return fields;
        }
        has_label = !word.empty();
        fields.label = trimmed(word);
        cutter.blanks();
    }
    word = cutter.word(comment);
    if (comment || (!has_label && !word.empty() && is_comment_start(word.front()))) {
        fields.comment = trimmed(word);
        check_remaining_words(cutter);
        return fields;
    }
    fields.opcode = trimmed(word);
    operand_builder operand{joined};
    while (!cutter.at_end()) {
        std::string_view blanks = cutter.blanks();
        word = cutter.word(comment);
        if (comment) {
            fields.comment = trimmed(word);
            break;
        }
        if (!word.empty()) operand.add(word, blanks);
    }
    fields.operand = operand.text();
    return fields;
}

namespace {

// What the cut of a read line sees in a character: a word's, a blank, or
// one that ends the word or needs the general cut (a quote, a LF, a NUL: the
// NUL after the line among them, so that no step tests the line's end).
enum class read_kind : uint8_t { word, blank, stop };
constexpr std::array<read_kind, 256> read_kinds = [] {
    std::array<read_kind, 256> kinds{};
    kinds[' '] = kinds['\t'] = read_kind::blank;
    kinds['"'] = kinds['\''] = kinds['\n'] = kinds['\0'] = read_kind::stop;
    return kinds;
}();

read_kind read_kind_of(char c) { return read_kinds[static_cast<unsigned char>(c)]; }

// Whether the line of a read text ends at `p`: at a LF, or at the NUL
// after the text.
bool ends_line(const char* p, const char* text_end) { return *p == '\n' || (*p == '\0' && p == text_end); }

// The size of the line at `p` of a read text whose end is `text_end`, from
// `at` on, where no LF lies before.
size_t line_size_from(const char* p, size_t at, const char* text_end) {
    const void* feed = std::memchr(p + at, '\n', static_cast<size_t>(text_end - p) - at);
    return static_cast<size_t>((feed ? static_cast<const char*>(feed) : text_end) - p);
}

// The end of the word at `at` of a read line, or npos when the word holds a
// character that needs the general cut or is too long. `ended` tells that
// the line ends where the word does.
size_t read_word_end(const char* p, size_t at, const char* text_end, bool& ended) {
    const size_t start = at;
    while (read_kind_of(p[at]) == read_kind::word) ++at;
    if (read_kind_of(p[at]) == read_kind::stop) {
        if (!ends_line(p + at, text_end)) return std::string_view::npos;
        ended = true;
    }
    return at - start > max_token_length ? std::string_view::npos : at;
}

// The ends of a cut that search the line for its LF, apart and called last,
// so that the cut of the words saves no registers for them.
[[gnu::noinline]] plain_cut searched_cut(const char* p, size_t at, const char* text_end, size_t& size,
                                         plain_cut cut) {
    size = line_size_from(p, at, text_end);
    return cut;
}
// The comment at `at`, up to the end of the line.
[[gnu::noinline]] plain_cut cut_comment(const char* p, size_t at, const char* text_end, line_field_views& fields,
                                        size_t& size) {
    size = line_size_from(p, at, text_end);
    fields.comment = trimmed(std::string_view(p + at, size - at));
    return plain_cut::fields;
}

// The operand and comment of a plain read line, from the end of its opcode
// at `end` on; `size` becomes the line's size.
plain_cut cut_operand(const char* p, size_t end, bool ended, const char* text_end, line_field_views& fields,
                      size_t& size) {
    const std::string_view rest(p, static_cast<size_t>(text_end - p));
    size_t operand_start = 0, operand_end = 0;
    while (!ended) {
        const size_t at = blanks_end(rest, end);
        if (ends_line(p + at, text_end)) {
            end = at;
            break;
        }
        if (p[at] == ';') {
            if (operand_end != 0) fields.operand = std::string_view(p + operand_start, operand_end - operand_start);
            return cut_comment(p, at, text_end, fields, size);
        }
        if (operand_end != 0 && (at != operand_end + 1 || p[operand_end] != ' ')) end = std::string_view::npos;
        else end = read_word_end(p, at, text_end, ended);
        if (end == std::string_view::npos) return searched_cut(p, at, text_end, size, plain_cut::not_plain);
        if (operand_end == 0) operand_start = at;
        operand_end = end;
    }
    size = end;
    if (operand_end != 0) fields.operand = std::string_view(p + operand_start, operand_end - operand_start);
    return plain_cut::fields;
}

}  // namespace

// The line at `p` of a read text is found and, when plain, cut in one scan:
// the words are passed over up to the LF or the NUL that ends them, and
// only a comment, or a line left to the general cut, is searched for its
// LF. Each character of the words is looked at once.
plain_cut cut_read_line(const char* p, const char* text_end, line_field_views& fields, size_t& size) {
    const std::string_view rest(p, static_cast<size_t>(text_end - p));
    size_t at = 0;
    bool ended = false;
    if (read_kind_of(p[0]) == read_kind::word) {
        if (is_comment_start(p[0])) return searched_cut(p, 0, text_end, size, plain_cut::comment);
        const size_t end = read_word_end(p, 0, text_end, ended);
        if (end == std::string_view::npos) return searched_cut(p, 0, text_end, size, plain_cut::not_plain);
        fields.label = std::string_view(p, end);
        at = ended ? end : blanks_end(rest, end);
        if (ends_line(p + at, text_end)) {
            size = at;
            return plain_cut::fields;
        }
    } else {
        at = blanks_end(rest, 0);
        if (ends_line(p + at, text_end)) {
            size = at;
            return plain_cut::empty;
        }
        if (is_comment_start(p[at])) return searched_cut(p, at, text_end, size, plain_cut::comment);
        if (read_kind_of(p[at]) != read_kind::word) return searched_cut(p, at, text_end, size, plain_cut::not_plain);
    }
    if (p[at] == ';') return cut_comment(p, at, text_end, fields, size);
    const size_t end = read_word_end(p, at, text_end, ended);
    if (end == std::string_view::npos) return searched_cut(p, at, text_end, size, plain_cut::not_plain);
    fields.opcode = std::string_view(p + at, end - at);
    return cut_operand(p, end, ended, text_end, fields, size);
}

// A line that holds a LF is left to the general cut.
plain_cut split_plain_line(std::string_view raw, line_field_views& fields) {
    size_t size = 0;
    const plain_cut cut = cut_read_line(raw.data(), raw.data() + raw.size(), fields, size);
    return size == raw.size() ? cut : plain_cut::not_plain;
}

std::string trim_blanks(std::string_view text) { return std::string(trimmed(text)); }

// Past the spaces and tabs the line starts with, the character found is the
// answer unless it is a LF or a NUL, which trimming may still cut.
int first_visible(std::string_view raw) {
    size_t leading = 0;
    return first_visible(raw, leading);
}

int first_visible(std::string_view raw, size_t& leading) {
    const size_t begin = leading = blanks_end(raw, 0);
    if (begin == raw.size()) return -1;
    if (raw[begin] != '\n' && raw[begin] != '\0') return static_cast<unsigned char>(raw[begin]);
    std::string_view rest = trimmed(raw.substr(begin));
    return rest.empty() ? -1 : static_cast<unsigned char>(rest.front());
}

std::vector<line_token> tokenize_line(std::string_view raw, const line_place& place) {
    std::vector<line_token> tokens;
    token_cutter cutter(raw, place);
    bool comment = false;
    while (!cutter.at_end()) {
        std::string_view blanks = cutter.blanks();
        if (!blanks.empty()) tokens.push_back({std::string(blanks), 2});
        std::string_view word = cutter.word(comment);
        if (!word.empty()) tokens.push_back({std::string(word), 1});
    }
    return tokens;
}

line_fields split_line(std::string_view raw, const line_place& place) {
    std::string joined;
    line_field_views views = split_line_views(raw, place, joined);
    return line_fields{std::string(views.label), std::string(views.opcode), std::string(views.operand),
                       std::string(views.comment)};
}

#include "source/source_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

#include "source/text_file.h"
#include "store/diagnostics.h"
#include "store/message.h"

namespace {

// A label anonid_N written in a source keeps later generated names clear of N.
void reserve_written_anonid(std::string_view label) {
    constexpr size_t prefix = 7;
    if (label.size() <= prefix || strncasecmp(label.data(), "anonid_", prefix) != 0) return;
    int64_t number = 0;
    for (size_t i = prefix; i < label.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(label[i]))) return;
        int digit = label[i] - '0';
        // A number too large for the counter can never be generated.
        if (number > (std::numeric_limits<int64_t>::max() - 1 - digit) / 10) return;
        number = number * 10 + digit;
    }
    reserve_anonid(number + 1);
}

// The number of LFs of the text, counted in runs short enough for a byte
// counter, which the compiler turns into comparisons of many bytes at once.
size_t count_line_feeds(std::string_view text) {
    constexpr size_t run = 240;
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += run) {
        const char* p = text.data() + at;
        const size_t n = std::min(run, text.size() - at);
        unsigned char in_run = 0;
        for (size_t i = 0; i < n; ++i) in_run += p[i] == '\n';
        count += in_run;
    }
    return count;
}

// Whether the opcode is END in any case: a letter's case bit cleared gives
// its capital, and no other byte gives E, N or D.
bool names_end(std::string_view opcode) {
    return opcode.size() == 3 && (opcode[0] & 0xDF) == 'E' && (opcode[1] & 0xDF) == 'N' && (opcode[2] & 0xDF) == 'D';
}

void append_line(source_file& file, source_line* line) {
    if (file.last_line)
        file.last_line->next = line;
    else
        file.first_line = line;
    file.last_line = line;
}

// The first character of the line decides most lines at once: a label, or
// a comment mark. A line that starts with blanks, or with a LF or NUL that
// trimming may cut, is left to first_visible, which also tells how many
// blanks it starts with (`leading`).
int leading_visible(std::string_view raw, size_t& leading) {
    leading = 0;
    if (!raw.empty()) {
        const unsigned char c = static_cast<unsigned char>(raw[0]);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\0') return c;
    }
    return first_visible(raw, leading);
}

// The line of `file` at 0-based `position`, which starts at `start` of the
// file's text (whose end is `text_end`), split into its fields; none when
// memory runs out. `size` becomes the size of the line, whose end is made a
// NUL. `place` names the file for the splitter's refusals (its line number
// is set here) and `joined` is the splitter's room for operands; both serve
// every line of the file. `handle` names the line's text in the run's text
// arena; `padded` tells that the file's text may be read for 15 bytes past
// its last line. A full-line comment keeps its text in `text` only; its
// comment field stays empty. The fields are copied straight from the line's
// text. `ends_file` tells that the line is an END that stops the file
// (`stop_at_end`); any other line's anonid_N label reserves its number.
source_line* build_source_line(source_file& file, int position, char* start, const char* text_end, uint32_t handle,
                               bool padded, line_place& place, std::string& joined, size_t& size, bool stop_at_end,
                               bool& ends_file) {
    source_line* line = nullptr;
    try {
        line = make_source_line(file);
        line->line_number = position + 1;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    line_field_views fields;
    const plain_cut cut = cut_read_line(start, text_end, fields, size);
    start[size] = '\0';
    const std::string_view raw(start, size);
    if (size > max_line_length)
        raise_error(str_printf("Line %d of source file '%s' is longer than %zu characters", position + 1,
                               file.name.c_str(), max_line_length),
                    diagnostic{file.path, position + 1, str_printf("line longer than %zu characters", max_line_length)});
    line->text = source_text::held_at(handle, size);  // the line now ends with a NUL
    if (cut == plain_cut::empty || cut == plain_cut::comment) {
        line->type = cut == plain_cut::empty ? line_type::empty : line_type::comment;
        return line;
    }
    if (cut == plain_cut::not_plain) {
        size_t leading = 0;
        const int first = leading_visible(raw, leading);
        if (first == -1 || first == ';' || first == '*') {
            line->type = first == -1 ? line_type::empty : line_type::comment;
            return line;
        }
        place.line_number = line->line_number;
        fields = split_line_views(raw, place, joined, leading);
    }
    // The texts of a new record are empty: only those the line has are
    // copied, in pieces of sixteen bytes where they are views of a padded
    // text (an operand the general cut joins is not).
    const bool in_padded_text = padded && cut == plain_cut::fields;
    auto copy = [in_padded_text](compact_string& field, std::string_view text) {
        if (text.empty()) return;
        if (in_padded_text)
            field.assign_padded(text);
        else
            field = text;
    };
    copy(line->label, fields.label);
    copy(line->opcode, fields.opcode);
    copy(line->operand, fields.operand);
    copy(line->comment, fields.comment);
    ends_file = stop_at_end && names_end(fields.opcode);
    if (!ends_file) reserve_written_anonid(fields.label);
    return line;
}

constexpr size_t hex_line_bytes = 16;
constexpr size_t max_binary_bytes_read = 0x10000 + hex_line_bytes;

std::string hex_lines_of(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3 + bytes.size() / hex_line_bytes * 7 + 8);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % hex_line_bytes == 0) {
            if (i > 0) text += '\n';
            text += " HEX  ";
        }
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
        if (i % hex_line_bytes != hex_line_bytes - 1 && i + 1 != bytes.size()) text += ',';
    }
    text += '\n';
    return text;
}

}  // namespace

std::unique_ptr<source_file> load_source_text(std::string text, const std::string& path, const std::string& name,
                                              int number, bool stop_at_end) {
    auto file = std::make_unique<source_file>();
    file->path = path;
    file->name = name;
    file->number = number;
    file->text = std::move(text);
    source_file& loaded = *file;
    // The lines' texts are parts of the file's text, named by handles of the
    // run's text arena: a large text where it is, a short one copied there.
    // It becomes one line per LF, each ended by a NUL in place once the cut
    // has found its end (the last by the NUL after the text).
    char* next = loaded.text.data();
    uint32_t first_handle = 0;
    bool padded = true;
    if (loaded.text.size() >= text_arena::slot_bytes) {
        first_handle = loaded.text_slots.adopt(next, loaded.text.size());
        padded = loaded.text.capacity() - loaded.text.size() >= 15;
    } else {
        const text_arena::room kept = line_texts.allocate(loaded.text.size() + 1);
        std::memcpy(kept.at, next, loaded.text.size() + 1);
        next = kept.at;
        first_handle = kept.handle;
    }
    char* const text_start = next;
    char* const text_end = next + loaded.text.size();
    const int count = static_cast<int>(count_line_feeds(loaded.text) + 1);
    loaded.owned_lines.reserve(static_cast<size_t>(count));
    loaded.line_count = count;
    line_place place{loaded.name, 0, loaded.path};
    std::string joined;
    for (int position = 0; position < count; ++position) {
        size_t size = 0;
        bool ends_file = false;
        const uint32_t handle = first_handle + static_cast<uint32_t>(next - text_start);
        source_line* line = build_source_line(loaded, position, next, text_end, handle, padded, place, joined, size,
                                              stop_at_end, ends_file);
        next += size + 1;
        if (!line) raise_error(str_printf("Impossible to build source line %d", position));
        if (ends_file) {
            loaded.line_count = position + 1;
            loaded.owned_lines.drop_last();
            break;
        }
        append_line(loaded, line);
    }
    return file;
}

// A file without any text (empty, or cut to nothing by a NUL or 0x1A at its
// start) is a file of one empty line.
std::unique_ptr<source_file> load_source_file(const std::string& path, const std::string& name, int number) {
    std::string text;
    if (!read_text_file(path, text)) return nullptr;
    return load_source_text(std::move(text), path, name, number, true);
}

// A file larger than a bank can never be placed whole: the line addresses
// stop the run at the HEX line that passes the end of the bank, and wherever
// the file starts, that line is among the first bank plus one line of bytes.
// Only that much is read and made into lines, so a huge file stops the run
// with the same message at the same line, in bounded time and memory.
std::unique_ptr<source_file> load_binary_file(const std::string& path, const std::string& name, int number) {
    std::string bytes;
    if (!read_file_bytes(path, bytes, max_binary_bytes_read)) return nullptr;
    return load_source_text(hex_lines_of(bytes), path, name, number, false);
}

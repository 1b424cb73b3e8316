// The assembly listing of one segment: a table with one row per listed line
// (position, file, type, widths, relocation, size, address, object bytes and
// the four source fields), plus continuation rows for long data lines.
#include "output/listing.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string_view>

#include "output/output_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

constexpr int64_t deferred_size_marker = 0xFFFFF;

// Column widths, from every listed line before any row is written.
struct listing_widths {
    int file = 4;
    int label = 10;
    int opcode = 4;
    int operand = 15;
};

// Macro calls and directives produced by expansion are left out.
bool is_listed(const source_line& line) {
    if (!line.active) return false;
    bool expansion_only = line.type == line_type::macro || line.type == line_type::directive;
    return !(expansion_only && line.from_source == 0);
}

int width_of(std::string_view text) { return static_cast<int>(text.size()); }

listing_widths measure_widths(omf_segment& segment, source_line* first) {
    listing_widths widths;
    for (const auto& file : segment.source_files) widths.file = std::max(widths.file, width_of(file->name));
    int operand = 0;
    for (source_line* line = first; line; line = line->next) {
        if (!is_listed(*line)) continue;
        widths.label = std::max(widths.label, width_of(line->label));
        if (!line->operand.empty()) widths.opcode = std::max(widths.opcode, width_of(line->opcode));
        if (!line->comment.empty()) operand = std::max(operand, width_of(line->operand));
    }
    widths.operand = std::clamp(operand, 15, 21);
    return widths;
}

const char* type_text(const source_line& line) {
    static const char* const names[] = {"Unknown    ", "Comment    ", "Directive  ", "Equivalence",
                                        "Variable   ", "Code       ", "Data       ", "Macro      ",
                                        "Empty      ", "Global     ", "External   "};
    static_assert(std::size(names) == static_cast<size_t>(line_type::external) + 1);
    if (line.in_dum) return "Dum        ";
    auto type = static_cast<size_t>(line.type);
    return type < std::size(names) ? names[type] : names[0];
}

int64_t shown_size(const source_line& line) { return line.size == deferred_size_marker ? 0 : line.size; }

// Object bytes of a data line that exist, at most its shown size.
size_t data_byte_count(const source_line& line) {
    int64_t size = std::max<int64_t>(shown_size(line), 0);
    return static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(line.object.size())));
}

std::string rule_line(const listing_widths& widths) {
    return "------+----" + std::string(static_cast<size_t>(widths.file) + 2, '-') +
           "------+-------------+----+---------+------+-----------------------+"
           "-------------------------------------------------------------------\n";
}

std::string header(const listing_widths& widths) {
    std::string title = " Line | # File" + std::string(static_cast<size_t>(widths.file) - 2, ' ') +
                        "  Line | Line Type   | MX |  Reloc  | Size | Address   Object Code |  Source Code"
                        "                                                      \n";
    return rule_line(widths) + title + rule_line(widths);
}

// The rows are written by hand through a cursor, into room made for a whole
// row at once, rather than by format strings or appends of one field at a
// time: the listing has a row per line, and formatting was most of its cost.

// Room beyond a row's own characters: a run of spaces is written 32 at a
// time, so the cursor may write up to 32 characters past where it stops.
constexpr size_t room_slack = 64;

// The listing text: rows are written at `used`, into room that `room` makes;
// the characters past `used` are scratch.
struct listing_text {
    std::string bytes = std::string(size_t{1} << 16, ' ');
    size_t used = 0;

    // A cursor with at least `count` characters of room after it.
    char* room(size_t count) {
        if (bytes.size() - used < count) bytes.resize(std::max(bytes.size() * 2, used + count));
        return bytes.data() + used;
    }
    void end_at(const char* cursor) { used = static_cast<size_t>(cursor - bytes.data()); }
};

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* put_spaces(char* at, int count) {
    static constexpr char spaces[] = "                                ";
    if (count <= 0) return at;
    if (count <= 32)
        std::memcpy(at, spaces, 32);
    else
        std::memset(at, ' ', static_cast<size_t>(count));
    return at + count;
}

// `text` with spaces after it up to `width` characters (printf's "%-*s").
char* put_left(char* at, std::string_view text, int width) {
    return put_spaces(put(at, text), width - width_of(text));
}

// `text` right-aligned in `width` characters (printf's "%*s").
char* put_right(char* at, std::string_view text, int width) {
    return put(put_spaces(at, width - width_of(text)), text);
}

// `value` in decimal, right-aligned in `width` characters (printf's "%*d").
char* put_decimal(char* at, int64_t value, int width) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--first = '-';
    at = put_spaces(at, width - static_cast<int>(end - first));
    while (first != end) *at++ = *first++;
    return at;
}

// Every byte as two capital hex digits, "00" to "FF" one after the other.
struct hex_pairs {
    char text[512];
    constexpr hex_pairs() : text() {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int byte = 0; byte < 256; ++byte) {
            text[2 * byte] = digits[byte >> 4];
            text[2 * byte + 1] = digits[byte & 15];
        }
    }
};
constexpr hex_pairs byte_hex;

// A byte as two capital hex digits (printf's "%02X" of a byte).
char* put_hex_pair(char* at, uint8_t byte) {
    std::memcpy(at, byte_hex.text + 2 * byte, 2);
    return at + 2;
}

// A byte as two capital hex digits and a space.
char* put_byte(char* at, uint8_t byte) {
    at = put_hex_pair(at, byte);
    *at = ' ';
    return at + 1;
}

// The 16 characters between the address and the source fields: at most four
// object bytes, the opcode first on a code line, then the bar.
char* put_object_column(char* at, const source_line& line) {
    std::memcpy(at, "               |", 16);
    char* cell = at + 3;
    if (line.type == line_type::code) {
        std::memcpy(at, " : ", 3);
        cell = put_byte(cell, line.opcode_byte);
        int64_t operand_count = std::clamp<int64_t>(line.size - 1, 0, 3);
        for (int64_t i = 0; i < operand_count; ++i) cell = put_byte(cell, line.operand_bytes[i]);
    } else if (line.type == line_type::data) {
        std::memcpy(at, " : ", 3);
        size_t count = std::min<size_t>(data_byte_count(line), 4);
        const uint8_t* object = line.object.data();
        for (size_t i = 0; i < count; ++i) cell = put_byte(cell, object[i]);
    }
    return at + 16;
}

// The file's number and name with the blanks around them ("%2d %*s  "), the
// same on every row of a file: made again only when the file changes.
struct file_cell {
    const source_file* file = nullptr;
    bool made = false;
    std::string text;
};

const std::string& cell_of(file_cell& cell, const source_file* file, const listing_widths& widths) {
    if (cell.made && cell.file == file) return cell.text;
    std::string_view name = file ? std::string_view(file->name) : std::string_view();
    std::string text(static_cast<size_t>(widths.file) + name.size() + room_slack, ' ');
    char* at = put_decimal(text.data(), file ? file->number : 0, 2);
    *at++ = ' ';
    at = put_right(at, name, widths.file);
    at = put(at, "  ");
    text.resize(static_cast<size_t>(at - text.data()));
    cell = {file, true, std::move(text)};
    return cell.text;
}

// More than the characters the row of `line` can take, continuation rows
// apart: its variable fields, the widths they are padded to, the decimals at
// their widest and the fixed columns.
size_t row_room(const source_line& line, const listing_widths& widths, size_t file_cell_size) {
    return 256 + room_slack + file_cell_size + line.relocation_text.size() + line.text.size() + line.label.size() +
           line.opcode.size() + line.operand.size() + line.comment.size() +
           static_cast<size_t>(widths.label + widths.opcode + widths.operand);
}

// Position, file, type, flags, relocation, size and address.
char* put_row_front(char* at, const source_line& line, const std::string& file) {
    at = put_decimal(at, line.index, 5);
    at = put(at, " | ");
    at = put(at, file);
    at = put_decimal(at, line.line_number, 5);
    at = put(at, " | ");
    std::memcpy(at, type_text(line), 11);
    at = put(at + 11, " | ");
    *at++ = line.m_flag;
    *at++ = line.x_flag;
    at = put(at, " |");
    at = put(at, line.relocation_text.view());
    at = put(at, "| ");
    at = put_decimal(at, shown_size(line), 4);
    at = put(at, " | ");
    at = put_hex_pair(at, static_cast<uint8_t>(line.bank & 0xFF));
    *at++ = '/';
    at = put_hex_pair(at, static_cast<uint8_t>((line.address >> 8) & 0xFF));
    return put_hex_pair(at, static_cast<uint8_t>(line.address & 0xFF));
}

void append_row(listing_text& out, const source_line& line, const listing_widths& widths, file_cell& cell) {
    const std::string& file = cell_of(cell, line.file, widths);
    char* at = put_row_front(out.room(row_room(line, widths, file.size())), line, file);
    if (line.type == line_type::comment) {
        at = put(at, "               | ");
        at = put(at, line.text.view());
    } else {
        bool empty = line.type == line_type::empty;
        at = put_object_column(at, line);
        *at++ = ' ';
        at = put_left(at, line.label.view(), widths.label);
        at = put(at, "  ");
        at = put_left(at, empty ? std::string_view() : line.opcode.view(), widths.opcode);
        at = put(at, "  ");
        at = put_left(at, empty ? std::string_view() : line.operand.view(), widths.operand);
        at = put(at, line.comment.view());
    }
    *at++ = '\n';
    out.end_at(at);
}

// The blank columns in front of the bytes of a continuation row.
std::string continuation_lead(const listing_widths& widths) {
    return "      |    " + std::string(static_cast<size_t>(widths.file) + 2, ' ') +
           "      |             |    |         |      |           ";
}

// Bytes 5 and on of a data line, four to a row, under the object column.
void append_continuation_rows(listing_text& out, const source_line& line, const std::string& lead) {
    if (line.type != line_type::data) return;
    size_t count = data_byte_count(line);
    const uint8_t* object = line.object.data();
    for (size_t start = 4; start < count; start += 4) {
        char* at = put(out.room(lead.size() + room_slack), lead);
        for (size_t i = start; i < start + 4; ++i) {
            if (i < count)
                at = put_byte(at, object[i]);
            else
                at = put(at, "   ");
        }
        at = put(at, "|\n");
        out.end_at(at);
    }
}

}  // namespace

int write_listing(const std::string& file_name, omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return 1;
    source_line* first = master->first_line;
    listing_widths widths = measure_widths(segment, first);

    listing_text out;
    std::string head = header(widths);
    out.end_at(put(out.room(head.size()), head));
    std::string lead = continuation_lead(widths);
    file_cell cell;
    for (source_line* line = first; line; line = line->next) {
        if (!is_listed(*line)) continue;
        append_row(out, *line, widths, cell);
        append_continuation_rows(out, *line, lead);
    }
    std::string rule = rule_line(widths);
    out.end_at(put(out.room(rule.size()), rule));
    std::string text = std::move(out.bytes);
    text.resize(out.used);

    console() << str_printf("     => Creating Output file '%s'\n", file_name.c_str());
    int64_t written = write_whole_file(file_name, text, true);
    if (written < 0) {
        // The run fails on this, so it says why.
        console() << str_printf("    Error : Can't create Output file '%s'.\n", file_name.c_str());
        report_diagnostic(severity::error,
                          diagnostic_of_run(str_printf("cannot create Output file '%s'", file_name.c_str())));
        return 1;
    }
    if (written != static_cast<int64_t>(text.size())) {
        console() << str_printf("    Error : Can't write Output file '%s' data (%d bytes / %d bytes).\n",
                                file_name.c_str(), static_cast<int>(written), static_cast<int>(text.size()));
        report_diagnostic(
            severity::error,
            diagnostic_of_run(str_printf("cannot write Output file '%s' data (%d bytes / %d bytes)", file_name.c_str(),
                                         static_cast<int>(written), static_cast<int>(text.size()))));
        return 1;
    }
    return 0;
}

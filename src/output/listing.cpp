// The assembly listing of one segment: a table with one row per listed line
// (position, file, type, widths, relocation, size, address, object bytes and
// the four source fields), plus continuation rows for long data lines.
#include "output/listing.h"

#include <algorithm>
#include <charconv>
#include <ostream>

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

int width_of(const std::string& text) { return static_cast<int>(text.size()); }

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

void append_left(std::string& out, const std::string& text, int width) {
    out += text;
    if (width_of(text) < width) out.append(static_cast<size_t>(width - width_of(text)), ' ');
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

// The row is built by hand rather than by format strings: the listing has a
// row per line, and formatting was most of its cost.

// `value` in decimal, right-aligned in `width` characters (printf's "%*d").
void append_decimal(std::string& out, int64_t value, int width) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    int length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<size_t>(width - length), ' ');
    out.append(digits, end);
}

// `value` as `count` capital hex digits, zeros in front (printf's "%0*X").
void append_hex(std::string& out, uint32_t value, int count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
}

// A byte as two capital hex digits and a space.
void append_byte(std::string& out, uint8_t byte) {
    append_hex(out, byte, 2);
    out += ' ';
}

// `text` right-aligned in `width` characters (printf's "%*s").
void append_right(std::string& out, const std::string& text, int width) {
    if (width_of(text) < width) out.append(static_cast<size_t>(width - width_of(text)), ' ');
    out += text;
}

// The 16 characters between the address and the source fields.
std::string object_column(const source_line& line) {
    std::string column;
    if (line.type == line_type::code) {
        column = " : ";
        append_byte(column, line.opcode_byte);
        int64_t operand_count = std::min<int64_t>(line.size - 1, 4);
        for (int64_t i = 0; i < operand_count; ++i) append_byte(column, line.operand_bytes[i]);
    } else if (line.type == line_type::data) {
        column = " : ";
        size_t count = std::min<size_t>(data_byte_count(line), 4);
        for (size_t i = 0; i < count; ++i) append_byte(column, line.object[i]);
    }
    column.resize(15, ' ');
    return column + "|";
}

void append_row(std::string& out, const source_line& line, const listing_widths& widths) {
    const source_file* file = line.file;
    append_decimal(out, line.index, 5);
    out += " | ";
    append_decimal(out, file ? file->number : 0, 2);
    out += ' ';
    append_right(out, file ? file->name : std::string(), widths.file);
    out += "  ";
    append_decimal(out, line.line_number, 5);
    out += " | ";
    out += type_text(line);
    out += " | ";
    out += line.m_flag;
    out += line.x_flag;
    out += " |";
    out += line.relocation_text;
    out += "| ";
    append_decimal(out, shown_size(line), 4);
    out += " | ";
    append_hex(out, static_cast<uint32_t>(line.bank & 0xFF), 2);
    out += '/';
    append_hex(out, static_cast<uint32_t>(line.address & 0xFFFF), 4);
    if (line.type == line_type::comment) {
        out += "               | ";
        out += line.text;
        out += '\n';
        return;
    }
    bool empty = line.type == line_type::empty;
    out += object_column(line);
    out += ' ';
    append_left(out, line.label, widths.label);
    out += "  ";
    append_left(out, empty ? std::string() : line.opcode, widths.opcode);
    out += "  ";
    append_left(out, empty ? std::string() : line.operand, widths.operand);
    out += line.comment;
    out += '\n';
}

// Bytes 5 and on of a data line, four to a row, under the object column.
void append_continuation_rows(std::string& out, const source_line& line, const listing_widths& widths) {
    if (line.type != line_type::data) return;
    size_t count = data_byte_count(line);
    std::string lead = "      |    " + std::string(static_cast<size_t>(widths.file) + 2, ' ') +
                       "      |             |    |         |      |           ";
    for (size_t start = 4; start < count; start += 4) {
        out += lead;
        for (size_t i = start; i < start + 4; ++i) {
            if (i < count)
                append_byte(out, line.object[i]);
            else
                out += "   ";
        }
        out += "|\n";
    }
}

}  // namespace

int write_listing(const std::string& file_name, omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return 1;
    source_line* first = master->first_line;
    listing_widths widths = measure_widths(segment, first);

    std::string text = header(widths);
    for (source_line* line = first; line; line = line->next) {
        if (!is_listed(*line)) continue;
        append_row(text, *line, widths);
        append_continuation_rows(text, *line, widths);
    }
    text += rule_line(widths);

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

// The assembly listing of one segment: a table with one row per listed line
// (position, file, type, widths, relocation, size, address, object bytes and
// the four source fields), plus continuation rows for long data lines.
#include "output/listing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codegen/data_directives.h"
#include "output/output_file.h"
#include "output/text_cursor.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// Column widths, from every listed line before any row is written.
struct listing_widths {
    int file = 4;
    int label = 10;
    int opcode = 4;
    int operand = 15;
};

// How much the listing holds, for the room it is written into.
struct listing_extent {
    size_t rows = 0;
    size_t field_characters = 0;
    size_t continuation_rows = 0;
};

// Macro calls and directives produced by expansion are left out.
bool is_listed(const source_line& line) { return line.active && !made_by_expansion_only(line); }

int width_of(std::string_view text) { return static_cast<int>(text.size()); }

const char* type_text(const source_line& line) {
    static const char* const names[] = {"Unknown    ", "Comment    ", "Directive  ", "Equivalence",
                                        "Variable   ", "Code       ", "Data       ", "Macro      ",
                                        "Empty      ", "Global     ", "External   "};
    static_assert(std::size(names) == static_cast<size_t>(line_type::external) + 1);
    if (line.in_dum) return "Dum        ";
    auto type = static_cast<size_t>(line.type);
    return type < std::size(names) ? names[type] : names[0];
}

int64_t shown_size(const source_line& line) { return line.size == layout::ds_deferred ? 0 : line.size; }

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

// Characters of the variable fields of the row of `line`.
size_t field_characters(const source_line& line) {
    return line.relocation_text.size() + line.text.size() + line.label.size() + line.opcode.size() +
           line.operand.size() + line.comment.size();
}

// Continuation rows of a data line: one for every four bytes after the fourth.
size_t continuation_count(const source_line& line) {
    if (line.type != line_type::data) return 0;
    size_t count = data_byte_count(line);
    return count > 4 ? (count - 1) / 4 : 0;
}

listing_widths measure_widths(omf_segment& segment, source_line* first, listing_extent& extent) {
    listing_widths widths;
    for (const auto& file : segment.source_files) widths.file = std::max(widths.file, width_of(file->name));
    int operand = 0;
    for (source_line* line = first; line; line = line->next) {
        if (!is_listed(*line)) continue;
        ++extent.rows;
        extent.field_characters += field_characters(*line);
        extent.continuation_rows += continuation_count(*line);
        widths.label = std::max(widths.label, width_of(line->label));
        if (!line->operand.empty()) widths.opcode = std::max(widths.opcode, width_of(line->opcode));
        if (!line->comment.empty()) operand = std::max(operand, width_of(line->operand));
    }
    widths.operand = std::clamp(operand, 15, 21);
    return widths;
}

// More than the characters of a row apart from its variable fields and its
// file cell: the decimals at their widest, the fixed columns and the widths
// the source fields are padded to.
size_t row_frame_room(const listing_widths& widths) {
    return 112 + static_cast<size_t>(widths.label + widths.opcode + widths.operand);
}

// A file cell at its widest when the name is no wider than the file column.
size_t file_cell_room(const listing_widths& widths) { return 16 + static_cast<size_t>(widths.file); }

std::string continuation_lead(const listing_widths& widths) {
    return "      |    " + std::string(static_cast<size_t>(widths.file) + 2, ' ') +
           "      |             |    |         |      |           ";
}

// The characters the whole listing can take, so that one allocation holds it.
size_t listing_room(const listing_widths& widths, const listing_extent& extent) {
    return 256 + 4 * rule_line(widths).size() + extent.rows * (row_frame_room(widths) + file_cell_room(widths)) +
           extent.field_characters +
           extent.continuation_rows * (continuation_lead(widths).size() + 16);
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

std::string_view cell_of(file_cell& cell, const source_file* file, const listing_widths& widths) {
    if (cell.made && cell.file == file) return cell.text;
    std::string_view name = file ? std::string_view(file->name) : std::string_view();
    std::string text(24 + static_cast<size_t>(widths.file) + name.size() + cursor_slack, ' ');
    char* at = put_decimal(text.data(), file ? file->number : 0, 2);
    *at++ = ' ';
    at = put_right(at, name, widths.file);
    at = put_text(at, "  ");
    text.resize(static_cast<size_t>(at - text.data()));
    cell = {file, true, std::move(text)};
    return cell.text;
}

// Position, file, type, flags, relocation, size and address.
char* put_row_front(char* at, const source_line& line, std::string_view file) {
    at = put_decimal(at, line.index, 5);
    at = put_text(at, " | ");
    at = put_text(at, file);
    at = put_decimal(at, line.line_number, 5);
    at = put_text(at, " | ");
    std::memcpy(at, type_text(line), 11);
    at = put_text(at + 11, " | ");
    *at++ = line.m_flag;
    *at++ = line.x_flag;
    at = put_text(at, " |");
    at = put_text(at, line.relocation_text.text());
    at = put_text(at, "| ");
    at = put_decimal(at, shown_size(line), 4);
    at = put_text(at, " | ");
    at = put_hex_pair(at, static_cast<uint8_t>(line.bank & 0xFF));
    *at++ = '/';
    at = put_hex_pair(at, static_cast<uint8_t>((line.address >> 8) & 0xFF));
    return put_hex_pair(at, static_cast<uint8_t>(line.address & 0xFF));
}

void append_row(cursor_buffer& out, const source_line& line, const listing_widths& widths, file_cell& cell) {
    std::string_view file = cell_of(cell, line.file, widths);
    size_t room = row_frame_room(widths) + field_characters(line) + file.size();
    char* at = put_row_front(out.room(room), line, file);
    if (line.type == line_type::comment) {
        at = put_text(at, "               | ");
        at = put_text(at, line.text.view());
    } else if (line.type == line_type::empty) {
        at = put_object_column(at, line);
        *at++ = ' ';
        at = put_field_left(at, line.label, widths.label);
        at = put_spaces(at, 2 + widths.opcode + 2 + widths.operand);
        at = put_field(at, line.comment);
    } else {
        at = put_object_column(at, line);
        *at++ = ' ';
        at = put_field_left(at, line.label, widths.label);
        at = put_text(at, "  ");
        at = put_field_left(at, line.opcode, widths.opcode);
        at = put_text(at, "  ");
        at = put_field_left(at, line.operand, widths.operand);
        at = put_field(at, line.comment);
    }
    *at++ = '\n';
    out.end_at(at);
}

// Bytes 5 and on of a data line, four to a row, under the object column.
void append_continuation_rows(cursor_buffer& out, const source_line& line, std::string_view lead) {
    if (line.type != line_type::data) return;
    size_t count = data_byte_count(line);
    const uint8_t* object = line.object.data();
    for (size_t start = 4; start < count; start += 4) {
        char* at = put_text(out.room(lead.size() + 16), lead);
        for (size_t i = start; i < start + 4; ++i) {
            if (i < count)
                at = put_byte(at, object[i]);
            else
                at = put_text(at, "   ");
        }
        at = put_text(at, "|\n");
        out.end_at(at);
    }
}

}  // namespace

int write_listing(const std::string& file_name, omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return 1;
    source_line* first = master->first_line;
    listing_extent extent;
    listing_widths widths = measure_widths(segment, first, extent);

    cursor_buffer out(listing_room(widths, extent));
    std::string head = header(widths);
    out.end_at(put_text(out.room(head.size()), head));
    std::string lead = continuation_lead(widths);
    file_cell cell;
    for (source_line* line = first; line; line = line->next) {
        if (!is_listed(*line)) continue;
        append_row(out, *line, widths, cell);
        append_continuation_rows(out, *line, lead);
    }
    std::string rule = rule_line(widths);
    out.end_at(put_text(out.room(rule.size()), rule));
    std::string_view text = out.text();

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

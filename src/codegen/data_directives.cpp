/*
 * Holds the directive vocabulary and the helpers that sizing and building data lines share. An op
 * code maps to a directive by its offset in op_id, and that directive then indexes a table for its
 * width, so enum, op_id and table must keep one order; compile-time checks enforce this. The
 * string scanner works on operand text alone and hands failures back as text, while allocation
 * raises its error itself.
 */
#include "codegen/data_directives.h"

#include <array>
#include <cctype>
#include <new>

#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/message.h"

namespace layout {

namespace {

// One row of the table. A width of 0 marks a directive whose size depends on its operand rather
// than on a count of values.
struct directive_entry {
    const char* name;
    data_directive directive;
    int width;
};

// The data vocabulary in table order, with the bytes per value of the
// numeric directives.
constexpr std::array<directive_entry, 19> directive_table{{
    {"DA", data_directive::da, 2},     {"DW", data_directive::dw, 2},   {"DDB", data_directive::ddb, 2},
    {"DFB", data_directive::dfb, 1},   {"DB", data_directive::db, 1},   {"ADR", data_directive::adr, 3},
    {"ADRL", data_directive::adrl, 4}, {"HEX", data_directive::hex, 0}, {"DS", data_directive::ds, 0},
    {"DC", data_directive::dc, 0},     {"DE", data_directive::de, 0},   {"ASC", data_directive::asc, 0},
    {"DCI", data_directive::dci, 0},   {"INV", data_directive::inv, 0}, {"FLS", data_directive::fls, 0},
    {"REV", data_directive::rev, 0},   {"STR", data_directive::str, 0}, {"STRL", data_directive::strl, 0},
    {"CHK", data_directive::chk, 0},
}};

// The enumerator none comes right after the last directive, so its number equals the row count; a
// directive added without a row stops the build here.
static_assert(static_cast<size_t>(data_directive::none) == directive_table.size());

// The data words of op_id follow the same order.
consteval bool follows_word_order() {
    // Row i must hold directive number i and a name whose op_id is da + i. Row 3, DFB, must
    // therefore be directive 3 and op_id da + 3; the subtraction in data_directive_of and the
    // indexing in value_width rest on this.
    for (size_t i = 0; i < directive_table.size(); ++i)
        if (static_cast<size_t>(directive_table[i].directive) != i ||
            static_cast<size_t>(op_of(directive_table[i].name)) != static_cast<size_t>(op_id::da) + i)
            return false;
    return true;
}
static_assert(follows_word_order());

// The upper set ends at 0x5F, which leaves out the lower-case letters; the printable set goes on
// to 0x7E.
bool in_charset(unsigned char c, text_charset charset) {
    if (charset == text_charset::upper) return c >= 0x20 && c <= 0x5F;
    return c >= 0x20 && c <= 0x7E;
}

// Expects a character that already passed isxdigit; anything else gives a meaningless number. For
// example 'b' becomes 'B' - 'A' + 10 = 11.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::toupper(c) - 'A' + 10;
}

}  // namespace

data_directive data_directive_of(op_id op) {
    // Outside da to chk the subtraction would give a number with no matching enumerator, so the
    // range is tested first.
    if (op < op_id::da || op > op_id::chk) return data_directive::none;
    return static_cast<data_directive>(static_cast<int>(op) - static_cast<int>(op_id::da));
}


int value_width(data_directive directive) {
    // The value none equals the table size, so indexing with it would read one past the last row.
    if (directive == data_directive::none) return 0;
    return directive_table[static_cast<size_t>(directive)].width;
}

text_charset charset_of(data_directive directive) {
    return directive == data_directive::inv || directive == data_directive::fls ? text_charset::upper
                                                                                  : text_charset::printable;
}

// One pass over the operand serves both sizing (no `bytes`) and building, so
// the two always agree on the count.
std::string scan_string_operand(std::string_view operand, std::string_view directive, text_charset charset,
                                std::vector<uint8_t>* bytes, size_t& count) {
    // The operand as the messages quote it, made only for a message.
    auto quoted = [operand] { return std::string(operand); };
    count = 0;
    int pending = -1;  // first digit of a hex pair still waiting for its second
    // The byte is stored and counted before the limit is tested: the 64000th still succeeds and
    // the 64001st makes the caller stop with an error.
    auto add = [&](uint8_t byte) {
        if (bytes) bytes->push_back(byte);
        return ++count <= string_data_limit;
    };
    auto too_long = [&] {
        return str_printf("String Data is longer than %zu bytes in Operand '%s'", string_data_limit, quoted().c_str());
    };
    for (size_t i = 0; i < operand.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(operand[i]);
        if (c == '\'' || c == '"') {
            // A quote may not open between the two digits of a hex pair.
            if (pending >= 0) return str_printf("Wrong Data String format in Operand '%s'", quoted().c_str());
            // Only the same kind of quote closes the run, so the other kind can stand inside it as
            // ordinary text.
            size_t close = operand.find(static_cast<char>(c), i + 1);
            if (close == std::string_view::npos)
                return str_printf("Wrong String Format Data in Operand '%s' : End-of-String character is missing",
                                  quoted().c_str());
            for (size_t j = i + 1; j < close; ++j) {
                unsigned char q = static_cast<unsigned char>(operand[j]);
                // Checked only while building, so an operand can be sized without complaint and
                // still be refused here.
                if (bytes && !in_charset(q, charset))
                    return str_printf("The character '%c' is not valid with Directive %.*s", q,
                                      static_cast<int>(directive.size()), directive.data());
                // Double quotes set bit 7 and single quotes clear it: A (0x41) gives 0xC1 in the
                // first and 0x41 in the second.
                if (!add(c == '"' ? static_cast<uint8_t>(q | 0x80) : static_cast<uint8_t>(q & 0x7F)))
                    return too_long();
            }
            // Moves to the closing quote; the loop's own increment then steps past it, so it isn't
            // taken for a new opening quote.
            i = close;
        } else if (std::isxdigit(c)) {
            if (pending < 0) {
                pending = hex_value(c);
            } else {
                // The first digit is the high half: "A9" gives 10 * 16 + 9 = 0xA9.
                if (!add(static_cast<uint8_t>(pending * 16 + hex_value(c)))) return too_long();
                pending = -1;
            }
        } else if (c == ',' && pending >= 0) {
            return str_printf("Wrong Data String format in Operand '%s'", quoted().c_str());
        }
    }
    // An odd digit left at the end has no partner.
    if (pending >= 0) return str_printf("Wrong Data String format in Operand '%s'", quoted().c_str());
    return {};
}

// Elements are short: a look at each end beats the general searches.
std::string_view trim_element(std::string_view element) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0, end = element.size();
    while (first < end && blank(element[first])) ++first;
    // An all-blank element must leave here, since the backward loop below has no lower bound and
    // relies on a non-blank character to stop it.
    if (first == end) return {};
    while (blank(element[end - 1])) --end;
    return element.substr(first, end - first);
}

std::string ds_count_text(std::string_view operand) {
    char quote = 0;
    size_t end = 0;
    for (; end < operand.size(); ++end) {
        char c = operand[end];
        // Inside quotes only the opening character ends the run, so the comma in "','" stays part
        // of the count text.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            break;
        }
    }
    return std::string(trim_element(operand.substr(0, end)));
}

void allocate_object(source_line& line, size_t length) {
    try {
        line.object.assign(length, 0);
    } catch (const std::bad_alloc&) {
        raise_error(str_printf("Impossible to allocate memory to store Data line '%s  %s' (line %d, file '%s')",
                               line.opcode.c_str(), line.operand.c_str(), line.line_number, file_name_of(line)));
    }
}

bool is_page_fill(std::string_view operand) { return ds_count_text(operand) == "\\"; }

}  // namespace layout

// What the data stages share: the directive vocabulary, value widths, the
// scanner of string operands and the DS forms the address walk resolves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/line_walk.h"
#include "store/records.h"

namespace layout {

enum class data_directive : int {
    da, dw, ddb, dfb, db, adr, adrl, hex, ds, dc, de, asc, dci, inv, fls, rev, str, strl, chk, none,
};

// Size markers a DS line hands to the address walk.
constexpr int64_t ds_page_fill = 0xFFFF;    // operand "\": fill to the next page
constexpr int64_t ds_deferred = 0xFFFFF;    // count names a label with no address yet

// The largest byte count of one string directive.
constexpr size_t string_data_limit = 64000;

// The directive of a word; none for a word that is no data directive.
data_directive data_directive_of(op_id op);

// Bytes per value of the numeric directives (DA ... ADRL); 0 for the others.
int value_width(data_directive directive);

// Which quoted characters a string directive accepts.
enum class text_charset { upper, printable };
text_charset charset_of(data_directive directive);

// Scans the operand of ASC, DCI, INV, FLS, STR or STRL: quoted runs and hex
// pairs. Counts the bytes into `count`; when `bytes` is given, also checks
// every quoted character against `charset` and collects the bytes (bit 7 set
// inside double quotes). Returns the reason of a failure, or an empty text.
std::string scan_string_operand(std::string_view operand, std::string_view directive, text_charset charset,
                                std::vector<uint8_t>* bytes, size_t& count);

// Gives the line a zero-filled object of `length` bytes, replacing any
// earlier one; raises when memory runs out.
void allocate_object(source_line& line, size_t length);

// The operand without surrounding blanks.
std::string_view trim_element(std::string_view element);

// A DS whose count is "\".
bool is_page_fill(std::string_view operand);
// The count expression of a DS operand: the text before its first comma
// outside quotes, without surrounding blanks.
std::string ds_count_text(std::string_view operand);

}  // namespace layout

// Loading source files into line chains, the line splitter and the
// generated-label counter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store.h"

// One token of the line splitter: kind 1 is a word, kind 2 a run of blanks.
struct line_token {
    std::string text;
    int kind = 0;
};

struct line_fields {
    std::string label;
    std::string opcode;
    std::string operand;
    std::string comment;
};

// Where a line comes from, so that a line the splitter refuses can be named
// in the error. Empty when the caller has no file.
struct line_place {
    std::string_view file_name;
    int line_number = 0;
    std::string_view file_path = {};  // the path the file was opened by, for diagnostics
};

// Longest line the splitter accepts, and longest word of a line.
constexpr size_t max_line_length = 65535;
constexpr size_t max_token_length = 1023;

// Raises when a word is longer than max_token_length.
std::vector<line_token> tokenize_line(std::string_view raw, const line_place& place = {});
// Raises when the line is longer than max_line_length or holds a word that
// is too long.
line_fields split_line(std::string_view raw, const line_place& place = {});

// The four fields as views: into `raw`, and for an operand whose words are
// parted by anything but one space, into `joined`, where the words are put
// together with one space between them. Raises as split_line does.
struct line_field_views {
    std::string_view label, opcode, operand, comment;
};
// `leading`, when not 0, is the number of spaces and tabs the line starts
// with (as first_visible gives it): the cut starts past them.
line_field_views split_line_views(std::string_view raw, const line_place& place, std::string& joined,
                                  size_t leading = 0);
// The cut of a read line whose last character is followed by a NUL, when
// the line is plain: empty (`empty`), a comment line (`comment`), or split
// into `fields` the way split_line_views splits it because no word holds a
// quote, LF or NUL, none is too long and the operand's words are parted by
// single spaces. `not_plain` for any other line, which needs first_visible
// and split_line_views; the fields are then left in part.
enum class plain_cut : uint8_t { not_plain, empty, comment, fields };
plain_cut split_plain_line(std::string_view raw, line_field_views& fields);
// The same for the line at `p` of a read text that ends at `text_end`, where
// a NUL follows it: `size` becomes the size of the line, which ends at the
// next LF or at the end of the text, whatever the cut.
plain_cut cut_read_line(const char* p, const char* text_end, line_field_views& fields, size_t& size);
std::string trim_blanks(std::string_view text);
// The first character of `trim_blanks(raw)`; -1 when nothing is left.
int first_visible(std::string_view raw);
// The same, with the number of spaces and tabs the line starts with.
int first_visible(std::string_view raw, size_t& leading);

// Loads a text file; none when it cannot be read or holds no text. Lines are
// built, END stops the file, anonid_N labels reserve their number.
std::unique_ptr<source_file> load_source_file(const std::string& path, const std::string& name, int number);
// The same from text already read in text mode (see text_file.h).
std::unique_ptr<source_file> load_source_text(std::string text, const std::string& path, const std::string& name,
                                              int number, bool stop_at_end = true);
// A binary include: its bytes become HEX lines. None when it cannot be read.
std::unique_ptr<source_file> load_binary_file(const std::string& path, const std::string& name, int number);

// Loads the segment's master file and its PUT, USE and PUTBIN includes into
// one chain and numbers the lines; raises on failure.
// A master already loaded from `master_path` (to tell a link file from a
// source) is used as it is instead of being read and split again.
void load_segment_sources(const std::string& master_path, const std::string& macro_folder, omf_segment& segment,
                          std::unique_ptr<source_file> loaded_master = nullptr);

// The name of the line's file for messages ("" for a line without file).
const char* file_name_of(const source_line& line);
// Whether the line's opcode is `opcode`, compared without regard to case.
// For the lines classification has not seen yet (loading, macro files,
// command-line names); a classified line carries its word in `op`.
inline bool opcode_is(const source_line& line, std::string_view opcode) {
    return same_name_folded(line.opcode, opcode);
}

// A new line record owned by `owner`.
source_line* make_source_line(source_file& owner);
// A copy of the line, owned by the line's file, not linked; none when memory
// runs out.
source_line* copy_source_line(const source_line& line);
// A new Empty line carrying the template's position fields; none when memory
// runs out.
source_line* new_source_line(const std::string& label, const source_line& template_line);
// Links `inserted` (and the lines chained after it, up to `last`) right
// after `line`.
void insert_lines_after(source_line& line, source_line& inserted, source_line& last);

// "anonid_%d" from the run-wide counter, which then goes up by one.
std::string new_anonid();
// The same name in a buffer of its own, for callers that only copy it into
// a field: no allocation.
struct anonid_text {
    char text[32];
    size_t size = 0;
    std::string_view view() const { return {text, size}; }
};
anonid_text next_anonid();
void reserve_anonid(int64_t number);

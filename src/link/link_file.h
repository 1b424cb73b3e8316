// Recognising and reading a link file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/records.h"

// Whether the loaded master source is a link file rather than a source.
bool is_link_file(const source_file& file);

// The project a link file describes, or none after a printed message.
std::unique_ptr<omf_project> parse_link_file(const source_file& file);

// A link-file number ("#" skipped, "$" hexadecimal, "%" binary, otherwise
// signed decimal) cut to `width` bits (8, 16 or 32).
uint32_t read_link_number(const std::string& text, int width);

// 1 to 15 characters, a letter first, then letters, digits and ".".
bool is_prodos_name(const std::string& text);

// The path of a segment source named in a link file: kept as written when
// absolute ("/..." or "X:..."), otherwise below `folder`, less one leading
// backslash. At most 1023 characters.
std::string make_source_path(const std::string& name, const std::string& folder);

// Removes one pair of enclosing quotation marks (' or ").
void strip_quotes(std::string& text);

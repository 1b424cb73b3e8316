// Reading the files a user names: whole files at once, in text mode or as
// plain bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The contents of a regular file, found with find_file, up to `limit`
// bytes; false when there is no such file or it cannot be read.
bool read_file_bytes(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX);
// Every byte of the file at `native_path`, a path as the system takes it,
// with no lookup and no check of its kind; false when it cannot be opened
// or a read fails (as reading a folder does).
bool read_whole_file(const std::string& native_path, std::string& bytes);
// Text-mode translation: a UTF-8 byte-order mark at the start is skipped, a
// byte 0x1A or a NUL ends the usable text, and each CR LF becomes LF; a text
// with no LF at all has each CR as its line end.
std::string text_mode(std::string_view bytes);
// The same translation done inside `text`, without a second buffer.
void text_mode_in_place(std::string& text);
// read_file_bytes followed by text_mode.
bool read_text_file(const std::string& path, std::string& text);

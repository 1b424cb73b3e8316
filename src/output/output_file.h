// Writing a whole output file with one call, and the paths of output files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/records.h"

// The path to open for a path as the user wrote it: "\" is a separator too,
// and a folder that exists only under other letter case is found.
std::string native_path(const std::string& path);

// The part of a path after its last separator.
std::string_view file_part(std::string_view path);

// Creates or replaces the file with `bytes`, all or nothing: the file is
// only replaced once every byte is written. Returns the number of bytes
// written (fewer than asked, the file untouched, when the disk is full), or
// -1 when the file cannot be created. A device or pipe is written in place.
int64_t write_whole_file(const std::string& path, std::string_view bytes, bool as_text);

// True when write_whole_file could create or replace the file; nothing is
// changed.
bool can_write_file(const std::string& path);

// Writes a text file asked for on the command line (the symbol or the
// dependency file), after its line "     => Creating <kind> file '<path>'".
// 0; 1 after an error line when the path names a file the run read, or when
// the file cannot be written whole.
int write_requested_file(const char* kind, const std::string& path, const std::string& text);

// The output name a segment gets when its source names none: the master
// file's name less its extension ("prog.s" gives "prog", "a.b.s" "a.b").
std::string default_output_name(omf_segment& segment);

// True when `path` is a file the project was assembled from (a master file
// without extension, or DSK prog.s in prog.s), which no output may replace.
bool is_project_source(const std::string& path, const omf_project& project);

// From `hold_project_sources` to `release_project_sources`, the project's
// source files are looked up on disk once for all the outputs checked.
void hold_project_sources(omf_project& project);
void release_project_sources(omf_project& project);

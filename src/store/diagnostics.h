// Diagnostics for editors and for -W. With --diagnostics=gnu every error and
// warning is also written on the diagnostics stream (standard error) as
// "file:line: error: text" or "file:line: warning: text"; the console lines
// stay as they are. Warnings asked for with -W also get a console line.
#pragma once

#include <optional>
#include <string>

#include "store/records.h"

enum class severity { error, warning };

// "file:line: error: text" (or "warning"), without the end of line.
std::string gnu_line(severity kind, const diagnostic& where);

// "macro 'M' uses ]2 but the call gives 1 parameter" for a line of an
// expansion that uses a parameter its call does not give; none otherwise.
std::optional<std::string> missing_parameter_text(const source_line& line);

// The line's place: the path its file was opened by and its line number.
diagnostic diagnostic_at(const source_line& line, std::string text);
// Line 0 of the source file named on the command line, for a failure that
// concerns no particular line.
diagnostic diagnostic_of_run(std::string text);

// Writes the GNU line when --diagnostics=gnu is on. The console line is the
// caller's, as every failure already prints its own.
void report_diagnostic(severity kind, const diagnostic& where);
void report_error_at(const source_line& line, std::string text);
// The same for a line that may be missing (line 0 of the master file then).
void report_error_at(const source_line* line, std::string text);

// A warning of -W or -Wunused (the caller has checked which): the console
// line "    [Warning] text (line N, file 'F')" and the GNU line.
void report_warning_at(const source_line& line, const std::string& text);

#include "store/diagnostics.h"

#include "store/message.h"
#include "store/store.h"

std::string gnu_line(severity kind, const diagnostic& where) {
    const char* word = kind == severity::error ? "error" : "warning";
    return str_printf("%s:%d: %s: %s", where.file.c_str(), where.line, word, where.text.c_str());
}

std::optional<std::string> missing_parameter_text(const source_line& line) {
    const int given = line.call_parameters_given;
    // With ]2 as the highest parameter used, a call giving 2 yields no text and one giving 1 does.
    if (given == source_line::not_from_call || line.highest_parameter <= given) return std::nullopt;
    const macro* called = nullptr;
    // The line itself does not hold its macro, so the name comes from the file's short_calls,
    // matched by the line's address; without a match it prints as empty.
    if (line.file)
        for (const auto& [short_line, body] : line.file->short_calls)
            if (short_line == &line) {
                called = body;
                break;
            }
    return str_printf("macro '%s' uses ]%d but the call gives %d parameter%s", called ? called->name.c_str() : "",
                      line.highest_parameter, given, given == 1 ? "" : "s");
}

diagnostic diagnostic_at(const source_line& line, std::string text) {
    if (!line.file) return diagnostic_of_run(std::move(text));
    return diagnostic{line.file->path, line.line_number, std::move(text)};
}

diagnostic diagnostic_of_run(std::string text) {
    return diagnostic{diagnostic_options().master_path, 0, std::move(text)};
}

void report_diagnostic(severity kind, const diagnostic& where) {
    if (diagnostic_options().diagnostics_gnu) diagnostics_stream() << gnu_line(kind, where) << '\n';
}

void report_error_at(const source_line& line, std::string text) {
    report_diagnostic(severity::error, diagnostic_at(line, std::move(text)));
}

void report_error_at(const source_line* line, std::string text) {
    if (line)
        report_error_at(*line, std::move(text));
    else
        report_diagnostic(severity::error, diagnostic_of_run(std::move(text)));
}

void report_warning_at(const source_line& line, const std::string& text) {
    // The console shows the file's name, while the GNU line shows its path.
    const char* file = line.file ? line.file->name.c_str() : "";
    console() << str_printf("    [Warning] %s (line %d, file '%s')\n", text.c_str(), line.line_number, file);
    report_diagnostic(severity::warning, diagnostic_at(line, text));
}

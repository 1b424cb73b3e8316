#include "app/run_main.h"

#include <filesystem>
#include <new>
#include <optional>

#include "app/options.h"
#include "app/run_source.h"
#include "output/dependency_file.h"
#include "output/listing.h"
#include "output/output_file.h"
#include "source/file_lookup.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace fs = std::filesystem;

namespace {

const char* const month_names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool is_separator_char(char c) { return c == '/' || c == '\\'; }

// The folder part of a path, separator included; empty without separator.
std::string folder_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The folder the output files go to: the source's folder as written, or,
// when that folder only exists under other letter case (the source was found
// ignoring case), the folder as it is on disk.
std::string output_folder_of(const std::string& source_path) {
    std::string folder = folder_of(source_path);
    if (folder.empty()) return folder;
    std::string written = folder.substr(0, folder.size() - 1);
    std::error_code error;
    if (written.empty() || fs::is_directory(native_path(written), error)) return folder;
    std::string found = find_file(written);
    return found.empty() ? folder : found + "/";
}

// Prints the error line (and its diagnostic, at its line when the raise
// named one) and writes the listing of the segment being worked on.
void report_raised_error(const std::string& message, const std::optional<diagnostic>& where = std::nullopt) {
    console() << "      => [Error] " << message << ".\n";
    report_diagnostic(severity::error, where ? *where : diagnostic_of_run(message));
    omf_segment* segment = get_current_segment();
    if (!segment) return;
    std::string name = "error_output.txt";
    if (has_parameter() && !get_parameter().output_folder.empty())
        name = get_parameter().output_folder + "error_output.txt";
    try {
        write_listing(name, *segment);
    } catch (const std::exception&) {
        // The error line is already out; a failing listing must not hide it.
    }
}

}  // namespace

std::array<std::string, 4> make_date_texts(const std::tm& t) {
    int hour = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
    const char* suffix = t.tm_hour > 12 ? "PM" : "AM";
    const char* month = month_names[((t.tm_mon % 12) + 12) % 12];
    int year = t.tm_year + 1900 - 2000;
    return {
        str_printf("%02d-%s-%02d", t.tm_mday, month, year),
        str_printf("%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, year),
        str_printf("%02d-%s-%02d  %2d:%02d:%02d %s", t.tm_mday, month, year, hour, t.tm_min, t.tm_sec, suffix),
        str_printf("%02d/%02d/%02d  %2d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday, year, hour, t.tm_min, t.tm_sec,
                   suffix),
    };
}

namespace {

// What the options alone answer: help, the version, a misused option or a
// wrong number of paths. -1 when the run goes on.
int answer_options(const run_options& options, const std::string& program, text_output& out) {
    if (options.show_help || options.show_version) {
        out << (options.show_help ? help_text(program) : version_line());
        return 0;
    }
    out << program << " v " << program_version() << ", 65816 cross-assembler and linker by the asm816 developers\n";
    if (!options.error.empty()) {
        out << "      => [Error] " << options.error << ".\n";
        // No source is known yet: the program stands for the file.
        report_diagnostic(severity::error, diagnostic{program, 0, options.error});
        return 1;
    }
    if (options.positional.empty() || options.too_many_paths) {
        out << "  Usage : " << program << " [-V] <source_file_path> [<macro_folder_path>]\n";
        return 1;
    }
    return -1;
}

std::unique_ptr<parameter> make_parameter(const run_options& options, const std::tm* fixed_time) {
    std::unique_ptr<parameter> record;
    try {
        record = std::make_unique<parameter>();
    } catch (const std::bad_alloc&) {
        raise_error("Impossible to allocate memory for structure parameter");
    }
    std::tm now{};
    if (fixed_time) {
        now = *fixed_time;
    } else {
        std::time_t clock = std::time(nullptr);
        localtime_r(&clock, &now);
    }
    record->date_text = make_date_texts(now);
    record->definitions = options.definitions;
    record->symbol_file = options.symbol_file;
    return record;
}

}  // namespace

int run_main(const std::vector<std::string>& args, text_output& out, const std::tm* fixed_time, text_output* err) {
    set_console(&out);
    set_diagnostics_stream(err);
    std::string program = args.empty() ? std::string("asm816") : args[0];
    run_options options = parse_options(args);
    diagnostic_options() = diagnostic_settings{options.diagnostics_gnu, options.warnings, options.warn_unused, {}};
    int answer = answer_options(options, program, out);
    if (answer >= 0) {
        out.flush();
        set_console(nullptr);
        set_diagnostics_stream(nullptr);
        return answer;
    }
    set_verbosity(options.verbosity);
    std::string source_path = options.positional.back();
    std::string macro_folder = options.positional.size() == 2 ? options.positional.front() : std::string();
    diagnostic_options().master_path = source_path;

    reset_store();
    int exit_code = 0;
    try {
        set_parameter(make_parameter(options, fixed_time));
        if (!macro_folder.empty() && !is_separator_char(macro_folder.back())) macro_folder += '\\';
        get_parameter().output_folder = output_folder_of(source_path);
        exit_code = run_master_source(source_path, macro_folder) != 0 ? 1 : 0;
        if (exit_code == 0 && !options.dependency_file.empty())
            exit_code = write_dependency_file(options.dependency_file, get_parameter());
    } catch (const assembly_error& error) {
        report_raised_error(error.what(), error.where);
        exit_code = 1;
    } catch (const std::bad_alloc&) {
        report_raised_error("Impossible to allocate memory");
        exit_code = 1;
    } catch (const std::exception& error) {
        report_raised_error(error.what());
        exit_code = 1;
    }
    free_store();
    out.flush();
    diagnostics_stream().flush();
    set_console(nullptr);
    set_diagnostics_stream(nullptr);
    return exit_code;
}

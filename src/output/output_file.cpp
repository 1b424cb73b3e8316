#include "output/output_file.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "source/file_lookup.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

// A folder part that does not exist as written is looked up ignoring letter
// case, as source files are, so that an output named OUT\GAME lands in an
// existing folder out.
std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    size_t cut = native.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return native;
    std::error_code error;
    if (std::filesystem::is_directory(native.substr(0, cut), error)) return native;
    std::string folder = find_file(native.substr(0, cut));
    return folder.empty() ? native : folder + native.substr(cut);
}

std::string_view file_part(std::string_view path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The stream is unbuffered so that the count fwrite returns is what the
// system accepted: a full disk shows as a short count, not as a lost flush.
int64_t write_whole_file(const std::string& path, std::string_view bytes, bool as_text) {
    std::FILE* file = std::fopen(native_path(path).c_str(), as_text ? "w" : "wb");
    if (!file) return -1;
    std::setvbuf(file, nullptr, _IONBF, 0);
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    note_file_written(native_path(path));
    return static_cast<int64_t>(written);
}

int write_requested_file(const char* kind, const std::string& path, const std::string& text) {
    console() << str_printf("     => Creating %s file '%s'\n", kind, path.c_str());
    std::error_code error;
    const std::string target = native_path(path);
    for (const std::string& read : get_parameter().files_read)
        if (std::filesystem::equivalent(target, read, error)) {
            console() << str_printf("    Error : Can't create %s file '%s' over a source file.\n", kind, path.c_str());
            report_diagnostic(severity::error, diagnostic_of_run(str_printf(
                                                   "cannot create %s file '%s' over a source file", kind, path.c_str())));
            return 1;
        }
    if (write_whole_file(path, text, true) != static_cast<int64_t>(text.size())) {
        console() << str_printf("    Error : Can't write %s file '%s'.\n", kind, path.c_str());
        report_diagnostic(severity::error,
                          diagnostic_of_run(str_printf("cannot write %s file '%s'", kind, path.c_str())));
        return 1;
    }
    return 0;
}

std::string default_output_name(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return {};
    size_t dot = master->name.rfind('.');
    return dot == std::string::npos ? master->name : master->name.substr(0, dot);
}

bool is_project_source(const std::string& path, const omf_project& project) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string target = native_path(path);
    if (!fs::is_regular_file(target, error)) return false;
    for (const auto& segment : project.segments)
        for (const auto& file : segment->source_files) {
            if (file->path.empty()) continue;
            std::string source = find_file(file->path);
            if (!source.empty() && fs::equivalent(target, source, error)) return true;
        }
    return false;
}

#include "output/output_file.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "source/file_lookup.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using file_stamp = std::pair<std::uintmax_t, std::filesystem::file_time_type>;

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

// The project's source files as found on disk, by size and time of last
// change: an output file can only be one of the sources that share both.
// A lookup that raised stops the list there, as a walk in order would have.
struct project_source_files {
    bool found = false;
    std::map<file_stamp, std::vector<std::string>> by_stamp;
    std::vector<std::string> unstamped;
    bool raised = false;
    std::string error;
    std::unordered_set<std::string> names;  // file parts of the sources' paths, lower case
};

namespace {

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool stamp_of(const std::string& path, file_stamp& stamp) {
    std::error_code error;
    stamp.first = std::filesystem::file_size(path, error);
    if (error) return false;
    stamp.second = std::filesystem::last_write_time(path, error);
    return !error;
}

void find_sources(project_source_files& sources, const omf_project& project) {
    sources = project_source_files{};
    sources.found = true;
    for (const auto& segment : project.segments)
        for (const auto& file : segment->source_files)
            if (!file->path.empty()) sources.names.insert(lower_case(file_part(file->path)));
    try {
        for (const auto& segment : project.segments)
            for (const auto& file : segment->source_files) {
                if (file->path.empty()) continue;
                std::string source = find_file(file->path);
                if (source.empty()) continue;
                file_stamp stamp;
                if (stamp_of(source, stamp))
                    sources.by_stamp[stamp].push_back(source);
                else
                    sources.unstamped.push_back(source);
            }
    } catch (const assembly_error& error) {
        sources.raised = true;
        sources.error = error.what();
    }
}

bool is_one_of(const std::string& target, const std::vector<std::string>& paths) {
    std::error_code error;
    for (const std::string& path : paths)
        if (std::filesystem::equivalent(target, path, error)) return true;
    return false;
}

}  // namespace

void hold_project_sources(omf_project& project) {
    if (!project.held_sources) project.held_sources = std::make_shared<project_source_files>();
}

void release_project_sources(omf_project& project) { project.held_sources.reset(); }

// A file about to be created under a name that a source's name could be
// found as (letter case aside) may change what the sources are found as.
bool is_project_source(const std::string& path, const omf_project& project) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string target = native_path(path);
    project_source_files once;
    project_source_files& sources = project.held_sources ? *project.held_sources : once;
    if (!fs::is_regular_file(target, error)) {
        if (sources.found && sources.names.count(lower_case(file_part(target)))) sources.found = false;
        return false;
    }
    if (!sources.found) find_sources(sources, project);
    file_stamp stamp;
    if (stamp_of(target, stamp)) {
        auto same = sources.by_stamp.find(stamp);
        if (same != sources.by_stamp.end() && is_one_of(target, same->second)) return true;
    }
    if (is_one_of(target, sources.unstamped)) return true;
    if (sources.raised) raise_error(sources.error);
    return false;
}

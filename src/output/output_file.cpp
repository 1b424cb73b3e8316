#include "output/output_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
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

namespace {

namespace fs = std::filesystem;

// What writing a file of that path will do: replace a regular file (or the
// file a link points to) through a new file beside it, write in place to a
// device or pipe, or nothing at all.
struct write_target {
    enum { replace, in_place, refused } how = refused;
    std::string path;  // the file that is replaced or written
    bool existed = false;
    fs::perms permissions = fs::perms::unknown;  // of the file replaced, when it existed
};

// `native`: the path as native_path gives it. A path that is no link has
// the same status read through or not, so it is read once.
write_target find_write_target(const std::string& native) {
    std::error_code error;
    std::string target = native;
    const fs::file_status link_status = fs::symlink_status(target, error);
    const bool is_link = fs::is_symlink(link_status);
    fs::file_status status = is_link ? fs::status(target, error) : link_status;
    if (fs::is_directory(status)) return {};
    if (fs::exists(status) && !fs::is_regular_file(status)) return {write_target::in_place, target};
    if (is_link) {
        if (!fs::exists(status)) return {write_target::in_place, target};
        std::string resolved = fs::canonical(target, error).string();
        if (error) return {};
        target = resolved;
    }
    if (!fs::exists(status)) return {write_target::replace, target, false};
    // A file this user may not write to is not replaced either.
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe) return {};
    std::fclose(probe);
    return {write_target::replace, target, true, status.permissions()};
}

// A number unlikely to repeat between the files of a run and between runs
// side by side: the clock's nanoseconds, the target and the attempt, mixed.
// The exclusive create below is what makes the name safe; the number only
// keeps clashes rare. (A random device costs a processor query per file
// here, dear on a virtual machine with a file per segment.)
unsigned temporary_number(const std::string& target, int attempt) {
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= std::hash<std::string>{}(target) + 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(attempt + 1);
    x ^= reinterpret_cast<uintptr_t>(&target);  // differs between processes where addresses are laid out anew
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<unsigned>(x ^ (x >> 31));
}

// Creates a file of a new name in the folder of `target`.
std::FILE* create_temporary(const std::string& target, bool as_text, std::string& name) {
    size_t cut = target.find_last_of('/');
    std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = str_printf("%s.asm816-%08x.tmp", folder.c_str(), temporary_number(target, attempt));
        std::FILE* file = std::fopen(name.c_str(), as_text ? "wx" : "wbx");
        if (file || errno != EEXIST) return file;
    }
    return nullptr;
}

// Unbuffered, so that the count fwrite returns is what the system accepted:
// a full disk shows as a short count. A failing close counts as no byte.
int64_t write_and_close(std::FILE* file, std::string_view bytes) {
    std::setvbuf(file, nullptr, _IONBF, 0);
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    if (std::fclose(file) != 0) written = 0;
    return static_cast<int64_t>(written);
}

}  // namespace

// The bytes go to a new file beside the target, which replaces the target
// only once every byte is written: a failed write leaves the earlier file,
// if any, as it was, and no half-written file behind.
int64_t write_whole_file(const std::string& path, std::string_view bytes, bool as_text) {
    const std::string native = native_path(path);
    write_target target = find_write_target(native);
    if (target.how == write_target::refused) return -1;
    if (target.how == write_target::in_place) {
        std::FILE* file = std::fopen(target.path.c_str(), as_text ? "w" : "wb");
        if (!file) return -1;
        note_file_written(native);
        return write_and_close(file, bytes);
    }
    std::string temporary;
    std::FILE* file = create_temporary(target.path, as_text, temporary);
    if (!file) return -1;
    int64_t written = write_and_close(file, bytes);
    std::error_code error;
    if (written == static_cast<int64_t>(bytes.size())) {
        if (target.existed) fs::permissions(temporary, target.permissions, error);
        if (std::rename(temporary.c_str(), target.path.c_str()) == 0) {
            note_file_written(native);
            return written;
        }
        written = -1;
    }
    fs::remove(temporary, error);
    return written;
}

bool can_write_file(const std::string& path) {
    write_target target = find_write_target(native_path(path));
    if (target.how != write_target::replace || target.existed) return target.how != write_target::refused;
    std::string temporary;
    std::FILE* file = create_temporary(target.path, false, temporary);
    if (!file) return false;
    std::fclose(file);
    std::error_code error;
    fs::remove(temporary, error);
    return true;
}

namespace {

// Whether `target` is one of `paths`: the same file on disk under any name.
bool is_one_of(const std::string& target, const std::vector<std::string>& paths) {
    std::error_code error;
    for (const std::string& path : paths)
        if (std::filesystem::equivalent(target, path, error)) return true;
    return false;
}

}  // namespace

// A file asked for on the command line never replaces an input of the run,
// nor an output the run has just written (its object, listing or record).
int write_requested_file(const char* kind, const std::string& path, const std::string& text) {
    console() << str_printf("     => Creating %s file '%s'\n", kind, path.c_str());
    const std::string target = native_path(path);
    const parameter& param = get_parameter();
    const char* taken = is_one_of(target, param.files_read)      ? "a source file"
                        : is_one_of(target, param.files_written) ? "an output file"
                                                                 : nullptr;
    if (taken) {
        console() << str_printf("    Error : Can't create %s file '%s' over %s.\n", kind, path.c_str(), taken);
        report_diagnostic(severity::error, diagnostic_of_run(str_printf("cannot create %s file '%s' over %s", kind,
                                                                        path.c_str(), taken)));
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

/*
 * Resolves a path against the disk in two stages: the whole path as written, then a walk that
 * rebuilds it component by component with the spelling found in each folder. Both public functions
 * run the same look_up and differ in how they treat its outcome. An empty result means either
 * nothing found or several candidates, and only the `ambiguous` list tells the two apart, so
 * callers test it first.
 */
#include "source/file_lookup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/message.h"

namespace fs = std::filesystem;

namespace {

// Folds only A to Z; other bytes, such as those of accented letters in UTF-8, must match exactly.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

// Looks at the entry itself without following a link, so a link whose target is gone still counts.
// Errors count as absent.
bool entry_exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// An empty folder stands for the current one and adds no prefix, so relative paths stay relative.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The names of `folder` that equal `name` ignoring case.
std::vector<std::string> names_ignoring_case(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    // A folder that cannot be read, or a plain file in its place, gives no names, which look_up
    // treats as not found.
    if (error) return found;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::string entry = it->path().filename().string();
        if (same_ignoring_case(entry, name)) found.push_back(entry);
    }
    // Directory order is unspecified; sorting keeps the error message the same from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

[[noreturn]] void raise_ambiguous(const std::string& path, const std::string& folder,
                                  const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names read "'a', 'b' and 'c'".
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += "'" + joined(folder, names[i]) + "'";
    }
    raise_error(str_printf("File name '%s' is ambiguous: %s differ only in letter case", path.c_str(),
                           list.c_str()));
}

// The exact name wins; otherwise each component that does not exist is
// replaced by the one name of its folder that differs from it only in case.
// Several such names stop the search: they are left in `ambiguous` with
// their folder.
std::string look_up(const std::string& path, std::string& folder, std::vector<std::string>& ambiguous) {
    std::string wanted = path;
    std::replace(wanted.begin(), wanted.end(), '\\', '/');
    if (wanted.empty()) return "";
    if (entry_exists(wanted)) return wanted;

    std::string current = wanted.front() == '/' ? "/" : "";
    size_t start = 0;
    // With "Src\Main.s" asked for and src/main.s on disk, the first pass turns `current` into
    // "src" and the second into "src/main.s". Empty parts, from doubled or trailing slashes, are
    // skipped and so vanish from the result.
    while (start <= wanted.size()) {
        size_t stop = wanted.find('/', start);
        if (stop == std::string::npos) stop = wanted.size();
        std::string part = wanted.substr(start, stop - start);
        start = stop + 1;
        if (part.empty()) continue;
        std::string exact = joined(current, part);
        // "." and ".." are taken as they stand, since a directory listing never returns them.
        if (part == "." || part == ".." || entry_exists(exact)) {
            current = exact;
            continue;
        }
        std::vector<std::string> names = names_ignoring_case(current, part);
        if (names.empty()) return "";
        if (names.size() > 1) {
            folder = current;
            ambiguous = std::move(names);
            return "";
        }
        current = joined(current, names.front());
    }
    return current;
}

}  // namespace

std::string find_file(const std::string& path) {
    std::string folder;
    std::vector<std::string> ambiguous;
    std::string found = look_up(path, folder, ambiguous);
    if (!ambiguous.empty()) raise_ambiguous(path, folder, ambiguous);
    return found;
}

// An ambiguous name counts as existing: opening it reports the ambiguity.
bool file_exists(const std::string& path) {
    std::string folder;
    std::vector<std::string> ambiguous;
    std::string found = look_up(path, folder, ambiguous);
    if (!ambiguous.empty()) return true;
    if (found.empty()) return false;
    std::error_code error;
    // Follows links, so a dangling one that look_up accepted is turned down here, as are folders.
    if (!fs::is_regular_file(found, error)) return false;
    // Opening the file is the actual test of read permission; nothing is read from it.
    std::FILE* file = std::fopen(found.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

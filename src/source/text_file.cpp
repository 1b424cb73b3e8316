#include "source/text_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "source/file_lookup.h"
#include "store/store.h"

// Only regular files are read, so a folder or a device named by mistake
// fails instead of blocking or never ending.
bool read_file_bytes(const std::string& path, std::string& bytes, size_t limit) {
    bytes.clear();
    std::string found = find_file(path);
    if (found.empty()) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(found, error)) return false;
    std::FILE* file = std::fopen(found.c_str(), "rb");
    if (!file) return false;
    char chunk[65536];
    bool failed = false;
    for (;;) {
        size_t wanted = std::min(sizeof chunk, limit - bytes.size());
        size_t got = wanted == 0 ? 0 : std::fread(chunk, 1, wanted, file);
        bytes.append(chunk, got);
        if (got < sizeof chunk) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) bytes.clear();
    else note_file_read(found);
    return !failed;
}

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

std::string text_mode(std::string_view bytes) {
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
    size_t usable = 0;
    while (usable < bytes.size() && bytes[usable] != '\x1A' && bytes[usable] != '\0') ++usable;
    bytes = bytes.substr(0, usable);
    // A text with CR line ends and no LF at all has its lines cut at each CR.
    const bool cr_lines = bytes.find('\n') == std::string_view::npos;
    std::string text;
    text.reserve(bytes.size());
    // The runs between CRs are copied whole.
    size_t start = 0;
    for (size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1)) {
        text.append(bytes.substr(start, cr - start));
        if (cr_lines) text += '\n';
        else if (cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') text += '\r';
        start = cr + 1;
    }
    text.append(bytes.substr(start));
    return text;
}

bool read_text_file(const std::string& path, std::string& text) {
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    text = text_mode(bytes);
    return true;
}

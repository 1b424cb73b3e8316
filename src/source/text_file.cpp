#include "source/text_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "source/file_lookup.h"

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
    return !failed;
}

std::string text_mode(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x1A' || c == '\0') break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += c;
    }
    return text;
}

bool read_text_file(const std::string& path, std::string& text) {
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    text = text_mode(bytes);
    return true;
}

#include "source/text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "source/file_lookup.h"
#include "store/store.h"

// Only regular files are read, so a folder or a device named by mistake
// fails instead of blocking or never ending. The buffer is sized once from
// the file's size; a file that grows while it is read is read on to the limit.
bool read_file_bytes(const std::string& path, std::string& bytes, size_t limit) {
    bytes.clear();
    std::string found = find_file(path);
    if (found.empty()) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(found, error)) return false;
    const uintmax_t expected = std::filesystem::file_size(found, error);
    std::FILE* file = std::fopen(found.c_str(), "rb");
    if (!file) return false;
    // Past the file's size, one byte tells the end without another read and
    // 15 more stay in the buffer, so that a loader may read 16 bytes from any
    // character of the text.
    size_t wanted = error ? 65536 : static_cast<size_t>(std::min<uintmax_t>(expected, limit)) + 16;
    bool failed = false;
    for (;;) {
        wanted = std::min(wanted, limit - bytes.size());
        const size_t had = bytes.size();
        bytes.resize(had + wanted);
        size_t got = wanted == 0 ? 0 : std::fread(bytes.data() + had, 1, wanted, file);
        bytes.resize(had + got);
        if (got < wanted || wanted == 0) {
            failed = std::ferror(file) != 0;
            break;
        }
        wanted = 65536;
    }
    std::fclose(file);
    if (failed) bytes.clear();
    else note_file_read(found);
    return !failed;
}

bool read_whole_file(const std::string& native_path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(native_path.c_str(), "rb");
    if (!file) return false;
    char block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

// The text is written over itself: it only ever gets shorter, so the write
// position never passes the read position.
void text_mode_in_place(std::string& text) {
    size_t from = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    size_t usable = text.size();
    for (char end : {'\x1A', '\0'})
        if (const void* found = std::memchr(text.data() + from, end, usable - from))
            usable = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    const std::string_view bytes(text.data(), usable);
    // A text with CR line ends and no LF at all has its lines cut at each CR.
    const bool cr_lines = bytes.find('\n', from) == std::string_view::npos;
    size_t out = 0;
    // The runs between CRs are moved whole.
    for (size_t cr = bytes.find('\r', from); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1)) {
        std::memmove(text.data() + out, text.data() + from, cr - from);
        out += cr - from;
        if (cr_lines) text[out++] = '\n';
        else if (cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') text[out++] = '\r';
        from = cr + 1;
    }
    if (out != from) std::memmove(text.data() + out, text.data() + from, usable - from);
    text.resize(out + usable - from);
}

std::string text_mode(std::string_view bytes) {
    std::string text(bytes);
    text_mode_in_place(text);
    return text;
}

bool read_text_file(const std::string& path, std::string& text) {
    if (!read_file_bytes(path, text)) return false;
    text_mode_in_place(text);
    return true;
}

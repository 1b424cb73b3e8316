#include "store/message.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Most texts fit the buffer on the stack and are formatted once; a longer
// one is formatted again at its full length.
std::string str_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

void raise_error(const std::string& message) {
    throw assembly_error(message);
}

void raise_error(const std::string& message, diagnostic where) { throw assembly_error(message, std::move(where)); }

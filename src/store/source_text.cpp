#include "store/source_text.h"

#include <cstring>
#include <ostream>

source_text& source_text::operator=(const source_text& other) {
    if (this != &other) {
        release();
        assign(other);
    }
    return *this;
}

source_text& source_text::operator=(std::string_view text) {
    char* copy = new char[text.size() + 1];
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    release();
    set(copy, text.size(), true);
    return *this;
}

void source_text::assign(const source_text& other) {
    if (other.owned()) *this = other.view();
    else set(other.data(), other.size(), false);
}

std::ostream& operator<<(std::ostream& out, const source_text& text) { return out << text.view(); }

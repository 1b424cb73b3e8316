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
    data_ = copy;
    size_ = static_cast<uint32_t>(text.size());
    owned_ = true;
    return *this;
}

void source_text::assign(const source_text& other) {
    if (other.owned_) {
        *this = other.view();
    } else {
        data_ = other.data_;
        size_ = other.size_;
        owned_ = false;
    }
}

std::ostream& operator<<(std::ostream& out, const source_text& text) { return out << text.view(); }

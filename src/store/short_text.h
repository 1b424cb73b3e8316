// A text of at most 15 characters kept inside the record itself, such as a
// preformatted listing column: sixteen bytes and never an allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class short_text {
public:
    static constexpr size_t capacity = 15;

    short_text() = default;
    short_text(std::string_view text) { *this = text; }
    // Longer texts keep their first 15 characters; no caller makes one.
    short_text& operator=(std::string_view text) {
        size_ = static_cast<uint8_t>(std::min(text.size(), capacity));
        std::copy_n(text.data(), size_, chars_);
        return *this;
    }
    std::string_view view() const { return {chars_, size_}; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const short_text& a, std::string_view b) { return a.view() == b; }

private:
    char chars_[capacity] = {};
    uint8_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const short_text& text);

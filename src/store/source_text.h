// The text of a line as read: a view into the text of the file the line was
// read from, which the file keeps for as long as it owns the line, or a copy
// of its own for a line that a stage writes. Either way the characters are
// followed by a NUL, so `c_str` is always at hand. Sixteen bytes, and no
// allocation for the lines read from a file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class source_text {
public:
    source_text() = default;
    source_text(const source_text& other) { assign(other); }
    source_text(source_text&& other) noexcept { take(other); }
    source_text& operator=(const source_text& other);
    source_text& operator=(source_text&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    source_text& operator=(std::string_view text);  // keeps a copy
    ~source_text() { release(); }

    // A view of `text`, whose last character must be followed by a NUL that
    // lives as long as the view.
    static source_text view_of_terminated(std::string_view text) {
        source_text made;
        made.data_ = text.data();
        made.size_ = static_cast<uint32_t>(text.size());
        return made;
    }

    const char* c_str() const { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const source_text& a, std::string_view b) { return a.view() == b; }

private:
    void assign(const source_text& other);
    void take(source_text& other) {
        data_ = other.data_;
        size_ = other.size_;
        owned_ = other.owned_;
        other.data_ = "";
        other.size_ = 0;
        other.owned_ = false;
    }
    void release() {
        if (owned_) delete[] data_;
        data_ = "";
        size_ = 0;
        owned_ = false;
    }

    const char* data_ = "";
    uint32_t size_ = 0;
    bool owned_ = false;
};

std::ostream& operator<<(std::ostream& out, const source_text& text);

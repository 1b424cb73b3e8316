// The text of a line as read: a handle into the run's text arena and a
// size, either a part of the file's text (which the loader keeps there) or a
// copy that a stage made for the line. Either way the characters are
// followed by a NUL, so `c_str` is always at hand. Eight bytes aligned on
// four; a text never changes once made, so a copy shares the characters.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "store/text_arena.h"

class source_text {
public:
    source_text() = default;
    source_text& operator=(std::string_view text);  // keeps a copy

    // The `size` characters at `handle` in the arena, which a NUL follows.
    static source_text held_at(uint32_t handle, size_t size) {
        source_text made;
        made.handle_ = size == 0 ? 0 : handle;
        made.size_ = static_cast<uint32_t>(size);
        return made;
    }

    const char* c_str() const { return data(); }
    const char* data() const { return line_texts.at(handle_); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const source_text& a, std::string_view b) { return a.view() == b; }

private:
    uint32_t handle_ = 0;
    uint32_t size_ = 0;
};

static_assert(sizeof(source_text) == 8 && alignof(source_text) == 4);

std::ostream& operator<<(std::ostream& out, const source_text& text);

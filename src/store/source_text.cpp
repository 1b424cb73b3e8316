#include "store/source_text.h"

#include <cstring>
#include <ostream>

// The text may be a view of any text of the arena: it is copied before
// the handle changes.
source_text& source_text::operator=(std::string_view text) {
    if (text.empty()) return *this = source_text();
    const text_arena::room made = line_texts.allocate(text.size() + 1);
    if (!text.empty()) std::memcpy(made.at, text.data(), text.size());
    made.at[text.size()] = '\0';
    *this = held_at(made.handle, text.size());
    return *this;
}

std::ostream& operator<<(std::ostream& out, const source_text& text) { return out << text.view(); }

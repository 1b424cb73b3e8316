#include "expr/element.h"
#include "expr/element_cutter.h"
#include "store/diagnostics.h"
#include "store/message.h"

namespace {

// Non-overlapping, case-sensitive occurrences of `name` in `text`.
bool occurs(std::string_view text, std::string_view name) { return text.find(name) != std::string_view::npos; }

// Takes the elements of a cut as they come and joins them, each one equal
// to `name` replaced, instead of keeping them: the cut reads back only its
// count and its last element.
struct rebuilding_sink {
    using value_type = std::string_view;
    std::string_view name;
    std::string_view replacement;
    std::string& out;
    size_t count = 0;
    std::string_view last;

    void push_back(std::string_view element) {
        out += element == name ? replacement : element;
        last = element;
        ++count;
    }
    size_t size() const { return count; }
    std::string_view back() const { return last; }
};

}  // namespace

// A name that occurs in the text only inside longer elements gives a rebuilt
// text that may still equal the input (blanks aside): that counts as no change.
std::string replace_element(std::string_view text, std::string_view name, std::string_view replacement, int mode,
                            const source_line* line, bool* changed) {
    if (changed) *changed = false;
    if (text.empty() || name.empty() || text.size() < name.size() || !occurs(text, name)) return std::string(text);

    std::string rebuilt;
    rebuilt.reserve(text.size() + replacement.size());
    rebuilding_sink sink{name, replacement, rebuilt, 0, {}};
    if (is_single_element(text, mode)) {
        sink.push_back(text);
    } else if (!cut_elements(text, mode, sink)) {
        report_missing_delimiter(text, line);
        std::string plain = str_printf("cannot cut operand '%.*s' into elements", static_cast<int>(text.size()),
                                       text.data());
        raise_error("Impossible to decode operand as element table",
                    line ? diagnostic_at(*line, plain) : diagnostic_of_run(plain));
    }
    if (rebuilt == text) return rebuilt;
    if (changed) *changed = true;
    return rebuilt;
}

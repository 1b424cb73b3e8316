#include "expr/element.h"
#include "store/diagnostics.h"
#include "store/message.h"

namespace {

// Non-overlapping, case-sensitive occurrences of `name` in `text`.
bool occurs(std::string_view text, std::string_view name) { return text.find(name) != std::string_view::npos; }

}  // namespace

// A name that occurs in the text only inside longer elements gives a rebuilt
// text that may still equal the input (blanks aside): that counts as no change.
std::string replace_element(const std::string& text, const std::string& name, const std::string& replacement,
                            int mode, const source_line* line, bool* changed) {
    if (changed) *changed = false;
    if (text.empty() || name.empty() || text.size() < name.size() || !occurs(text, name)) return text;

    std::vector<std::string_view> elements;
    if (!split_operand_views(text, mode, line, elements)) {
        std::string plain = str_printf("cannot cut operand '%s' into elements", text.c_str());
        raise_error("Impossible to decode operand as element table",
                    line ? diagnostic_at(*line, plain) : diagnostic_of_run(plain));
    }
    std::string rebuilt;
    rebuilt.reserve(text.size() + replacement.size());
    for (std::string_view e : elements) {
        if (e == name)
            rebuilt += replacement;
        else
            rebuilt += e;
    }
    if (rebuilt == text) return text;
    if (changed) *changed = true;
    return rebuilt;
}

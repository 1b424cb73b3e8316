
/*
 * Cuts an operand into its elements, first as views and then, for callers that want a table, by
 * building one from those views. Both forms share the same cut and the same report of a missing
 * closing quote, so a failure is reported once whichever form is called.
 */
#include "expr/element_cutter.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

void report_missing_delimiter(std::string_view text, const source_line* line) {
    if (line) {
        console() << str_printf("    Error : Wrong format for '%.*s' : Missing String delimiter (File '%s', Line %d).\n",
                                static_cast<int>(text.size()), text.data(),
                                file_name_of(*line), line->line_number);
        report_error_at(*line,
                        str_printf("missing closing quote in '%.*s'", static_cast<int>(text.size()), text.data()));
    } else
        console() << str_printf("    Error : Wrong format for '%.*s' : Missing String delimiter (Macro).\n",
                                static_cast<int>(text.size()), text.data());
}

bool split_operand_views(std::string_view text, int mode, const source_line* line,
                         std::vector<std::string_view>& elements) {
    elements.clear();
    if (is_single_element(text, mode)) {
        // An empty text that counts as single succeeds with no elements, not with one empty
        // element.
        if (!text.empty()) elements.push_back(text);
        return true;
    }
    elements.reserve(16);  // most operands: one allocation instead of a growth per doubling
    if (cut_elements(text, mode, elements)) return true;
    report_missing_delimiter(text, line);
    // Drops the elements cut before the failure, so that a caller never works on a partial list.
    elements.clear();
    return false;
}

std::optional<tab_element> split_operand(std::string_view text, int mode, const source_line* line) {
    std::vector<std::string_view> views;
    if (!split_operand_views(text, mode, line, views)) return std::nullopt;
    tab_element table;
    table.reserve(views.size());
    for (std::string_view v : views) table.emplace_back(v);
    return table;
}

#include <array>
#include <ostream>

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

namespace {

// One table per split mode: which characters end an element. Looked up once
// per character of every operand cut, so a table instead of a search.
using separator_table = std::array<bool, 256>;

constexpr separator_table separators_of(std::string_view characters) {
    separator_table table{};
    for (char c : characters) table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr std::array<separator_table, 4> separator_tables{
    separators_of(" !#%&()*+,-./;<=>[]^{|}"),  // name_mode
    separators_of(" !#%&()*+,-./;<=>[^{|}"),   // variable_mode
    separators_of(" \t\n!#&*+-./<=>{}"),        // expression_mode
    separators_of(","),                        // list_mode
};

}  // namespace

bool is_separator(char c, int mode) {
    if (mode < name_mode || mode > list_mode) return false;
    return separator_tables[static_cast<size_t>(mode)][static_cast<unsigned char>(c)];
}

bool split_operand_views(std::string_view text, int mode, const source_line* line,
                         std::vector<std::string_view>& elements) {
    elements.clear();
    elements.reserve(16);  // most operands: one allocation instead of a growth per doubling
    if (cut_elements(text, mode, elements)) return true;
    report_missing_delimiter(text, line);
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

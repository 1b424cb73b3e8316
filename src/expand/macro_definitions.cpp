#include "expand/macro_definitions.h"

#include <new>

#include "expand/macros.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool is_end_opcode(std::string_view opcode) {
    return opcode == "<<<" || same_name_folded(opcode, "EOM");
}

void open_definition(macro_collector& collector, const macro_line& fields, const std::string& file_name,
                     int line_number) {
    try {
        auto entry = std::make_unique<macro>();
        entry->name = fields.label;
        entry->file_name = file_name;
        entry->mac_line = line_number;
        collector.open.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        raise_error(str_printf("Impossible to allocate memory to register macro '%s' from file '%s'",
                               fields.label.c_str(), file_name.c_str()));
    }
}

void add_body_line(macro_collector& collector, const macro_line& body) {
    for (auto& open : collector.open) {
        try {
            open->lines.push_back(body);
        } catch (const std::bad_alloc&) {
            raise_error(str_printf("Impossible to allocate memory to process macro '%s' line '%s  %s  %s'",
                                   open->name.c_str(), body.label.c_str(), body.opcode.c_str(),
                                   body.operand.c_str()));
        }
    }
}

// An end line closes every open definition; its label, if any, is their
// last body line.
void close_definitions(macro_collector& collector, const macro_line& fields, omf_segment& segment) {
    if (!fields.label.empty() && !collector.open.empty()) {
        macro_line label_only;
        label_only.label = fields.label;
        label_only.comment = fields.comment;
        add_body_line(collector, label_only);
    }
    for (auto& closed : collector.open) table_add(segment.tab_macro, std::move(closed));
    collector.open.clear();
}

// MAC, EOM and <<< have three characters and begin with M, E or <: nearly
// every opcode is told apart by its first character alone. Inline, as the
// walk over the sources asks it of every line.
[[gnu::always_inline]] inline bool names_definition_keyword(std::string_view opcode) {
    if (opcode.size() != 3) return false;
    const char first = folded_letter(opcode[0]);
    if (first != 'M' && first != 'E' && first != '<') return false;
    return same_name_folded(opcode, "MAC") || is_end_opcode(opcode);
}

}  // namespace

bool is_definition_keyword(std::string_view opcode) { return names_definition_keyword(opcode); }

bool collect_definition_line(macro_collector& collector, const macro_line& fields, const std::string& file_name,
                             int line_number, omf_segment& segment) {
    if (same_name_folded(fields.opcode, "MAC")) {
        open_definition(collector, fields, file_name, line_number);
        return true;
    }
    if (is_end_opcode(fields.opcode)) {
        close_definitions(collector, fields, segment);
        return true;
    }
    if (collector.open.empty()) return false;
    add_body_line(collector, fields);
    return true;
}

// Definitions written in the sources. Their lines leave assembly: they
// become hidden Directive lines that later stages skip. A definition still
// open at the end of the sources has taken every line after its MAC line
// out of assembly, so it stops the run instead of leaving a program that
// silently lost its end.
void collect_source_macros(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return;
    macro_collector collector;
    const source_line* first_open = nullptr;  // the MAC line of the first definition still open
    for (source_line* line = master->first_line; line; line = line->next) {
        const bool was_open = !collector.open.empty();
        // The common case, without copies (an empty text is told by its handle alone).
        if (!was_open && (line->opcode.empty() || !names_definition_keyword(line->opcode.view()))) continue;
        macro_line fields{line->label, line->opcode, line->operand, line->comment};
        const std::string file_name = line->file ? line->file->name : std::string();
        if (!collect_definition_line(collector, fields, file_name, line->line_number, segment)) continue;
        if (!was_open) first_open = line;
        line->type = line_type::directive;
        line->in_macro_definition = 1;
        line->hide_label = 1;
    }
    if (collector.open.empty()) return;
    const macro& unclosed = *collector.open.front();
    raise_error(str_printf("Macro '%s' is not closed by <<< or EOM (line %d from file '%s')", unclosed.name.c_str(),
                           unclosed.mac_line, unclosed.file_name.c_str()),
                diagnostic_at(*first_open, str_printf("macro '%s' without <<< or EOM", unclosed.name.c_str())));
}

// tab_macro is sorted: equal names are neighbours.
void warn_duplicate_macros(omf_segment& segment) {
    for (int64_t position = 2; position <= table_count(segment.tab_macro); ++position) {
        const macro* previous = table_get(segment.tab_macro, position - 1);
        const macro* current = table_get(segment.tab_macro, position);
        if (current->name != previous->name) continue;
        console() << str_printf("    [Warning] Macro : '%s' found in '%s' and '%s'\n", current->name.c_str(),
                                previous->file_name.c_str(), current->file_name.c_str());
        report_diagnostic(severity::warning,
                          diagnostic{current->file_name, current->mac_line,
                                     str_printf("macro '%s' is also defined in '%s' (line %d)", current->name.c_str(),
                                                previous->file_name.c_str(), previous->mac_line)});
    }
}

// Variable labels: ]NAME on a line that is not a true variable is a label
// that may be defined again; each definition gets a generated name, seen
// from its own line up to the next definition of the same name.
#include <string>
#include <strings.h>

#include "expr/current_address.h"
#include "expr/element.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/local_labels.h"
#include "symbols/operand_renames.h"

namespace {

bool is_variable_label(std::string_view label) { return !label.empty() && label[0] == ']'; }

// ]0 to ]8 in a macro body stand for the call's parameters, not for labels.
bool is_macro_parameter(const std::string& label) {
    return label.size() == 2 && label[0] == ']' && label[1] >= '0' && label[1] <= '8';
}

// What a labelled line does to the renames in force: -1 after an error,
// 0 when it defines nothing (a true variable ends the range of its name),
// 1 when it defines a new variable label.
int classify_definition(std::string_view label, bool assigns, std::string_view operand,
                        const source_line* line, operand_renames& renames, std::string& message) {
    if (assigns) {
        int uses = uses_current_address(operand, line, message);
        if (!message.empty()) return -1;
        if (!uses) {
            renames.erase(label);
            return 0;
        }
    }
    return is_variable_label(label) ? 1 : 0;
}

// One walk in chain order over the active lines: the renames in force are
// those of the variable labels defined above; the next definition of a name,
// or a true variable of that name, ends the range of the previous one.
// Lines of a macro definition written in the source define nothing here:
// their labels belong to the macro's body, renamed with the macro.
int rename_variable_source(omf_segment& segment) {
    operand_renames renames;
    size_t rank = 0;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->in_macro_definition) continue;
        anonid_text new_label;  // none while its size is 0
        if (line->type != line_type::comment && !line->label.empty()) {
            std::string message;
            int defines = classify_definition(line->label, line->type == line_type::variable, line->operand, line,
                                              renames, message);
            if (defines < 0) {
                console() << str_printf(
                    "    Error : Impossible to analyze Operand '%s' in source file '%s' (line %d) : %s.\n",
                    line->operand.c_str(), file_name_of(*line), line->line_number,
                    message.c_str());
                report_error_at(*line,
                                str_printf("cannot analyse operand '%s': %s", line->operand.c_str(), message.c_str()));
                return 1;
            }
            if (defines) {
                new_label = next_anonid();
                renames.set(line->label, new_label.view(), rank++);
            }
        }
        renames.apply(line->operand, variable_mode, line);
        if (new_label.size != 0) line->label = new_label.view();
    }
    return 0;
}

// The same over a macro body, where a true variable is an "=" line.
int rename_variable_macro(macro& body) {
    operand_renames renames;
    size_t rank = 0;
    for (macro_line& line : body.lines) {
        std::string new_label;
        if (!line.label.empty() && !is_macro_parameter(line.label)) {
            std::string message;
            int defines = classify_definition(line.label, strcasecmp(line.opcode.c_str(), "=") == 0, line.operand,
                                              nullptr, renames, message);
            if (defines < 0) {
                console() << str_printf("    Error : Impossible to analyze Operand '%s' in Macro %s : %s.\n",
                                        line.operand.c_str(), body.name.c_str(), message.c_str());
                report_diagnostic(severity::error,
                                  diagnostic{body.file_name, body.mac_line,
                                             str_printf("macro '%s': cannot analyse operand '%s': %s",
                                                        body.name.c_str(), line.operand.c_str(), message.c_str())});
                return 1;
            }
            if (defines) {
                new_label = new_anonid();
                renames.set(line.label, new_label, rank++);
            }
        }
        renames.apply(line.operand, variable_mode, nullptr);
        if (!new_label.empty()) line.label = new_label;
    }
    return 0;
}

}  // namespace

int rename_variable_labels(omf_segment& segment) {
    if (rename_variable_source(segment) != 0) return 1;
    for (int64_t i = 1; i <= table_count(segment.tab_macro); ++i)
        if (rename_variable_macro(*table_get(segment.tab_macro, i)) != 0) return 1;
    return 0;
}

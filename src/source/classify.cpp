#include "source/classify.h"

#include <cctype>
#include <ostream>
#include <strings.h>

#include "source/classify_steps.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

bool is_directive_line(const source_line& line, const char* opcode) {
    return line.type == line_type::directive && opcode_is(line, opcode);
}

namespace {

// The name a line may call a macro by: its opcode, or for PMC and >>> the
// start of the operand.
std::string macro_name_of(const source_line& line) {
    if ((opcode_is(line, "PMC") || opcode_is(line, ">>>")) && !line.operand.empty())
        return line.operand.substr(0, line.operand.find_first_of(",./-( "));
    return line.opcode;
}

// An opcode such as LDA: or LDAX asks for the absolute form of LDA.
bool is_absolute_form(const source_line& line, omf_segment& segment) {
    if (line.opcode.size() != 4) return false;
    char fourth = static_cast<char>(std::toupper(static_cast<unsigned char>(line.opcode[3])));
    return fourth != 'L' && fourth != 'D' && table_find(segment.tab_opcode, line.opcode.substr(0, 3));
}

// Macros first, so that a macro may take the name of a mnemonic or directive.
classify_outcome look_up_opcode(source_line& line, omf_segment& segment) {
    if (macro* called = table_find(segment.tab_macro, macro_name_of(line))) {
        line.type = line_type::macro;
        line.macro = called;
    } else if (table_find(segment.tab_opcode, line.opcode)) {
        line.type = line_type::code;
    } else if (is_absolute_form(line, segment)) {
        line.opcode.resize(3);
        line.type = line_type::code;
        line.no_direct_page = 1;
    } else if (table_find(segment.tab_data, line.opcode)) {
        line.type = line_type::data;
    } else if (table_find(segment.tab_directive, line.opcode)) {
        line.type = line_type::directive;
    } else if (table_find(segment.tab_direqu, line.opcode)) {
        line.type = line.label.starts_with("]") ? line_type::variable : line_type::equivalence;
    } else {
        return classify_outcome::unknown;
    }
    return classify_outcome::typed;
}

classify_outcome classify_line(source_line& line, omf_segment& segment) {
    const bool has_label = !line.label.empty();
    if (line.opcode.empty() && (has_label || line.operand.empty())) {
        line.type = line_type::empty;
    } else if (opcode_is(line, "ERR") && !line.operand.empty()) {
        line.type = line_type::code;
    } else if (opcode_is(line, "DAT")) {
        line.type = line_type::directive;
        if (!line.operand.empty()) insert_date_line(line);
    } else if (opcode_is(line, "ENT") && has_label) {
        line.type = line_type::global;
    } else if (opcode_is(line, "ENT") && !line.operand.empty()) {
        return declare_global_names(line, segment);
    } else if (opcode_is(line, "EXT") && has_label) {
        line.type = line_type::external;
    } else if (opcode_is(line, "EXT") && !line.operand.empty()) {
        return declare_external_names(line);
    } else if (line.opcode.empty()) {
        return classify_outcome::unknown;
    } else {
        return look_up_opcode(line, segment);
    }
    return classify_outcome::typed;
}

void report_unknown_line(const source_line& line, const macro* expanded, omf_segment& segment) {
    const char* file_name = file_name_of(line);
    if (expanded)
        console() << str_printf(
            "      => [Error] Unknown Macro line '%s' from Macro file '%s' (line %d), inserted in source file '%s' "
            "(line %d).\n",
            line.text.c_str(), expanded->file_name.c_str(), expanded->mac_line, file_name, line.line_number);
    else
        console() << str_printf("      => [Error] Unknown line '%s' in source file '%s' (line %d).\n", line.text.c_str(),
                                file_name, line.line_number);
    report_error_at(line, unknown_line_text(line, segment));
}

}  // namespace

// The lines of a macro expansion only get their types; the segment's own
// chain also goes through the global-name, nesting and early DO phases.
int classify_lines(source_line* first, macro* expanded, omf_segment& segment, omf_project*) {
    int unknown = 0;
    for (source_line* line = first; line; line = line->next) {
        if (line->type != line_type::unknown) continue;
        classify_outcome outcome = classify_line(*line, segment);
        if (outcome == classify_outcome::failed) {
            console() << "        => Error : Can't allocate memory to process line.\n";
            return 1;
        }
        if (outcome == classify_outcome::unknown) {
            report_unknown_line(*line, expanded, segment);
            ++unknown;
        }
    }
    if (expanded) return unknown;

    source_file* master = get_source_files(segment);
    define_global_names(master && master->first_line ? master->first_line : first, segment);
    if (check_conditional_nesting(first) != 0) return 1;
    evaluate_early_conditions(first, segment);
    return unknown;
}

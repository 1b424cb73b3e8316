
/*
 * Turns a "*" that means the current address into a generated label, first in the source lines of
 * a segment, then in its macro bodies. An operand holding "*" is first tested, since the sign may
 * also be a multiplication; on a real use, a label-only line goes in just ahead and the operand is
 * rewritten to name it. A line of the form "label = *" simply becomes a label-only line. The first
 * failure ends the pass with 1, and edits made up to then stay in place.
 */
#include "expr/current_address.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// The match is exact: "*+2", or an opcode spelled EQU, fails it and goes through the general
// rewrite instead.
bool names_current_address(std::string_view label, std::string_view opcode, std::string_view operand) {
    return !label.empty() && opcode == "=" && operand == "*";
}

// Data directives take a comma list whose values are looked at one by one.
bool is_data_directive(std::string_view opcode) {
    for (const word& entry : vocabulary::words)
        if (entry.type == line_type::data && same_name_folded(entry.name, opcode)) return true;
    return false;
}

// The Empty line that carries the current-address label, placed before
// `line`; none after the allocation message.
source_line* insert_address_line(source_file& master, source_line* previous, source_line& line,
                                 const std::string& name) {
    source_line* mark = new_source_line(name, line);
    if (!mark) {
        console() << "    Error : Impossible to allocate memory to create new Empty line.\n";
        return nullptr;
    }
    mark->from_source = 1;
    mark->active = 1;
    mark->relocation_text = relocation_column{};
    mark->next = &line;
    // With no line before it, the new line has to become the head of the file's list, or a walk
    // from first_line would miss it.
    if (previous)
        previous->next = mark;
    else
        master.first_line = mark;
    return mark;
}

int replace_in_line(source_file& master, source_line* previous, source_line& line) {
    const char* file_name = file_name_of(line);
    bool data = line.type == line_type::data;
    std::string message;
    int uses = uses_current_address(line.operand, &line, message, data);
    // A failed analysis also returns 0, so the message must be tested before `uses`, or the
    // failure would pass for "no use".
    if (!message.empty()) {
        console() << str_printf("    Error : Impossible to analyze Operand '%s' in source file '%s' (line %d) : %s.\n",
                                line.operand.c_str(), file_name, line.line_number, message.c_str());
        report_error_at(line, str_printf("cannot analyse operand '%s': %s", line.operand.c_str(), message.c_str()));
        return 1;
    }
    if (uses == 0) return 0;
    // One label serves the whole operand: with the name N, the data operand "*,*+2" becomes
    // "N,N+2". In "2*3" the "*" follows a value, so `uses` was 0 and no label is made.
    std::string name = new_anonid();
    if (!insert_address_line(master, previous, line, name)) return 1;
    std::string operand(line.operand);
    if (!replace_current_address(operand, name, message, &line, data)) {
        console() << str_printf("    Error : Impossible to replace '*' in Operand '%s' in source file '%s' (line %d) : %s.\n",
                                line.operand.c_str(), file_name, line.line_number, message.c_str());
        report_error_at(line,
                        str_printf("cannot replace '*' in operand '%s': %s", line.operand.c_str(), message.c_str()));
        return 1;
    }
    line.operand = operand;
    return 0;
}

int replace_in_source(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (!master) return 0;
    source_line* previous = nullptr;
    // `previous` moves on over skipped lines too, so it is the direct neighbour that an insertion
    // must link from. A label line added during the walk lies behind `line` and is not visited.
    for (source_line* line = master->first_line; line; previous = line, line = line->next) {
        // A line without an operand neither names the current address nor uses it.
        if (!line->active || line->type == line_type::comment || line->type == line_type::empty ||
            line->type == line_type::global || line->operand.empty())
            continue;
        // Tested before the general case, which would otherwise add a second label line for the
        // same address.
        if (names_current_address(line->label, line->opcode, line->operand)) {
            // The label stays and now marks this place itself; opcode, op and type are reset
            // together so that they agree.
            line->opcode.clear();
            line->op = op_id::none;
            line->operand.clear();
            line->type = line_type::empty;
        } else if (line->operand.find('*') != std::string::npos && replace_in_line(*master, previous, *line) != 0) {
            return 1;
        }
    }
    return 0;
}

// Body line `at` of the macro; a new label line may go in front of it, so
// `at` then moves on by one.
int replace_in_macro_line(macro& body, size_t& at) {
    // The source pass reads this from the line's type; here the opcode is looked up in the
    // vocabulary instead.
    bool data = is_data_directive(body.lines[at].opcode);
    std::string message;
    int uses = uses_current_address(body.lines[at].operand, nullptr, message, data);
    if (!message.empty()) {
        console() << str_printf("    Error : Impossible to analyze Operand '%s' in Macro '%s' : %s.\n",
                                body.lines[at].operand.c_str(), body.name.c_str(), message.c_str());
        report_diagnostic(severity::error,
                          diagnostic{body.file_name, body.mac_line,
                                     str_printf("macro '%s': cannot analyse operand '%s': %s", body.name.c_str(),
                                                body.lines[at].operand.c_str(), message.c_str())});
        return 1;
    }
    if (uses == 0) return 0;
    macro_line mark;
    mark.label = new_anonid();
    // Copied out before `mark` is moved into the vector, because the rewrite below still needs the
    // name.
    std::string name = mark.label;
    body.lines.insert(body.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(mark));
    ++at;
    // Fetched only after the insertion, which may reallocate the vector and shifts the line: an
    // operand at index 3 is now at 4, and the caller's loop goes on at 5.
    macro_line& line = body.lines[at];
    if (!replace_current_address(line.operand, name, message, nullptr, data)) {
        console() << str_printf("    Error : Impossible to replace '*' in Operand '%s' in Macro '%s' : %s.\n",
                                line.operand.c_str(), body.name.c_str(), message.c_str());
        report_diagnostic(severity::error,
                          diagnostic{body.file_name, body.mac_line,
                                     str_printf("macro '%s': cannot replace '*' in operand '%s': %s", body.name.c_str(),
                                                line.operand.c_str(), message.c_str())});
        return 1;
    }
    return 0;
}

int replace_in_macros(omf_segment& segment) {
    for (int64_t position = 1; position <= table_count(segment.tab_macro); ++position) {
        macro& body = *table_get(segment.tab_macro, position);
        // The size is read afresh on each turn because the body can grow inside the loop.
        for (size_t at = 0; at < body.lines.size(); ++at) {
            macro_line& line = body.lines[at];
            if (names_current_address(line.label, line.opcode, line.operand)) {
                line.opcode.clear();
                line.operand.clear();
            } else if (line.operand.find('*') != std::string::npos && replace_in_macro_line(body, at) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int replace_asterisk_lines(omf_segment& segment) {
    if (replace_in_source(segment) != 0) return 1;
    return replace_in_macros(segment);
}

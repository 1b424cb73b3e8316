/*
 * Sets equivalence operands in the master file's chain of lines and adds lines for names the chain
 * lacks. apply_name_definitions first walks the chain once, noting labels and EXT names, and only
 * then calls add_top_line for the names left over, so the walk does not meet the added lines.
 */
#include "symbols/name_definitions.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "source/source_file.h"
#include "store/store.h"

namespace {

bool is_equivalence_line(const source_line& line) {
    return opcode_is(line, "=") || opcode_is(line, "EQU");
}

// The names of an "EXT NAME,NAME" line.
void add_external_names(const source_line& line, std::unordered_set<std::string>& names) {
    if (!opcode_is(line, "EXT") || !line.label.empty()) return;
    size_t start = 0;
    // With "A,B" the second pass finds no comma and takes the size, 3, so B is added and start
    // becomes 4. Spaces are kept, and an empty operand adds an empty name.
    while (start <= line.operand.size()) {
        size_t comma = line.operand.find(',', start);
        if (comma == std::string::npos) comma = line.operand.size();
        names.insert(line.operand.substr(start, comma - start));
        start = comma + 1;
    }
}

void add_top_line(source_file& master, const name_definition& definition) {
    source_line* line = make_source_line(master);
    line->label = definition.name;
    line->opcode = "EQU";
    line->operand = definition.value;
    line->comment = "; command line";
    line->text = definition.name + " EQU " + definition.value + " " + std::string(line->comment);
    line->line_number = 0;
    line->next = master.first_line;
    master.first_line = line;
    // Only an empty chain needs its tail set.
    if (!master.last_line) master.last_line = line;
}

}  // namespace

void apply_name_definitions(omf_segment& segment) {
    const std::vector<name_definition>& definitions = get_parameter().definitions;
    source_file* master = get_source_files(segment);
    if (definitions.empty() || !master) return;
    // A later -D of the same name wins.
    std::unordered_map<std::string, const name_definition*> wanted;
    // The addresses tell duplicates apart at the end: after A=1 and A=2, only the second can add a
    // line.
    for (const name_definition& definition : definitions) wanted[definition.name] = &definition;

    std::unordered_set<std::string> named;
    for (source_line* line = master->first_line; line; line = line->next) {
        add_external_names(*line, named);
        auto found = wanted.find(line->label);
        if (found == wanted.end()) continue;
        // A label on another kind of line counts too, so that name gets no EQU at the top.
        named.insert(line->label);
        if (is_equivalence_line(*line)) line->operand = found->second->value;
    }
    // Walking backwards keeps the added lines in command-line order.
    for (auto it = definitions.rbegin(); it != definitions.rend(); ++it)
        if (!named.count(it->name) && wanted[it->name] == &*it) add_top_line(*master, *it);
}

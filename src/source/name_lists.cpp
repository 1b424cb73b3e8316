/*
 * Turns the operands of name lists and DAT lines into what the segment needs. An ENT line puts its
 * names in the global table and becomes Empty, an EXT line becomes a run of External lines, and a
 * DAT line gets an ASC data line after it. Comma lists pass through names_of, which splits them
 * and checks the lengths.
 */
#include <new>
#include <unordered_set>

#include "source/classify.h"
#include "source/classify_steps.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

constexpr size_t max_name_length = 1023;

// The names of an ENT or EXT list; raises on a name too long to be a label.
std::vector<std::string> names_of(const source_line& line) {
    std::vector<std::string> names = split_name_list(line.operand);
    for (const std::string& name : names)
        if (name.size() > max_name_length)
            raise_error(
                str_printf("Name of more than %zu characters ('%.20s...') in the %s list of source file "
                           "'%s' (line %d)",
                           max_name_length, name.c_str(), line.opcode.c_str(), file_name_of(line), line.line_number),
                diagnostic_at(line, str_printf("name longer than %zu characters in the %s list", max_name_length,
                                               line.opcode.c_str())));
    return names;
}

}  // namespace

std::vector<std::string> split_name_list(std::string_view operand) {
    std::vector<std::string> names;
    // The views point into the operand, not into `names`, so they stay good while that vector
    // grows.
    std::unordered_set<std::string_view> taken;
    size_t start = 0;
    // With `<=`, an empty operand or a trailing comma yields one last empty piece, which is
    // dropped. "A,,B,A" is cut at 1, 2, 4 and the end, 6; the empty piece and the second A are
    // skipped, giving A and B, and start becomes 7, which ends the loop.
    while (start <= operand.size()) {
        size_t comma = operand.find(',', start);
        if (comma == std::string_view::npos) comma = operand.size();
        std::string_view piece = operand.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty() || !taken.insert(piece).second) continue;
        names.emplace_back(piece);
    }
    return names;
}

classify_outcome declare_global_names(source_line& line, omf_segment& segment) {
    try {
        // The whole list is split and checked before the first name enters the table.
        for (const std::string& name : names_of(line)) table_add(segment.tab_global, name, &line);
    } catch (const std::bad_alloc&) {
        return classify_outcome::failed;
    }
    line.type = line_type::empty;
    return classify_outcome::typed;
}

// One External line per name, in the order of the list.
classify_outcome declare_external_names(source_line& line) {
    if (line.operand.find(',') == std::string::npos) {
        // A lone name trades places with the line's label, so the old label must be kept before it
        // is overwritten.
        std::string label(line.label);
        line.label = line.operand;
        line.operand = std::move(label);
        line.type = line_type::external;
        return classify_outcome::typed;
    }
    std::vector<std::string> names;
    try {
        names = names_of(line);
    } catch (const std::bad_alloc&) {
        return classify_outcome::failed;
    }
    // An operand of nothing but commas has no names.
    if (names.empty()) {
        line.type = line_type::empty;
        return classify_outcome::typed;
    }
    // The line takes the first name and its final type before it is copied, so the copies below
    // need only their own label.
    line.label = names.front();
    line.operand.clear();
    line.type = line_type::external;
    source_line* last = &line;
    for (size_t i = 1; i < names.size(); ++i) {
        source_line* copy = copy_source_line(line);
        if (!copy) return classify_outcome::failed;
        copy->label = names[i];
        insert_lines_after(*last, *copy, *copy);
        // Each copy goes after the one before; inserting after `line` every time would reverse the
        // names.
        last = copy;
    }
    return classify_outcome::typed;
}

// DAT 1 to 4 give the date texts in double quotes, 5 to 8 the same in single
// quotes; any other operand gives nothing.
void insert_date_line(source_line& dat_line) {
    const std::string& operand = dat_line.operand;
    if (operand.size() != 1 || operand[0] < '1' || operand[0] > '8') return;
    int choice = operand[0] - '1';
    // For '6', choice is 5: text 1, the same as for '2', but in single quotes since 5 is not below
    // 4.
    const std::string& date = get_parameter().date_text[choice % 4];
    source_line* line = new_source_line("", dat_line);
    if (!line) {
        console() << str_printf("      => [Error] Impossible to allocate memory to insert DAT value (line %d, file '%s')\n",
                                dat_line.line_number, dat_line.file ? dat_line.file->path.c_str() : "");
        return;
    }
    line->type = line_type::data;
    set_opcode(*line, "ASC");
    line->operand = str_printf(choice < 4 ? "\"%s\"" : "'%s'", date.c_str());
    insert_lines_after(dat_line, *line, *line);
}

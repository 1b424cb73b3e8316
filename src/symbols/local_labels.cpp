// Local labels in the segment's lines: labels used once get a plain name,
// the others a generated name per scope.
#include "symbols/local_labels.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/operand_renames.h"

namespace {

bool is_eligible(const source_line& line) { return line.active && line.type != line_type::comment; }

bool is_local(std::string_view label) { return !label.empty() && label[0] == ':'; }

// A line that opens a scope: an ordinary label on an eligible line. Labels
// made from local labels used once do not open scopes, so that they do not
// cut the scope of the local labels around them.
bool opens_scope(const source_line& line) {
    return is_eligible(line) && !line.label.empty() && line.label[0] != ':' && line.label[0] != ']' &&
           line.from_local_label != 1;
}

bool has_renamable_operand(const source_line& line) {
    return line.type == line_type::code || line.type == line_type::data || line.type == line_type::macro;
}

// The lines from `first` to `last` included (to the end when `last` is none
// or not in the chain) that some phase works on, in chain order, with the
// positions among them of the lines of each kind, so that the phases need
// not visit every line again. Renaming gives no line a local label, an
// operand with a ":" or a new scope, so the positions found here hold for
// every phase. The other lines play no part: a scope is bounded by its
// openers, and the first ordinary label is a local label or opens a scope.
struct chain_index {
    std::vector<source_line*> lines;
    std::vector<size_t> locals;       // lines whose label is a local label
    std::vector<size_t> users;        // Code, Data and Macro lines whose operand holds a ":"
    std::vector<size_t> openers;      // lines that open a scope
    std::vector<size_t> underscored;  // lines whose label begins with "_"
};

chain_index index_chain(source_line* first, source_line* last) {
    chain_index index;
    for (source_line* line = first; line; line = line->next) {
        const size_t position = index.lines.size();
        bool kept = false;
        if (!line->label.empty()) {
            if (is_local(line->label)) {
                index.locals.push_back(position);
                kept = true;
            } else if (opens_scope(*line)) {
                index.openers.push_back(position);
                kept = true;
            }
            if (line->label[0] == '_') {
                index.underscored.push_back(position);
                kept = true;
            }
        }
        if (has_renamable_operand(*line) && line->operand.find(':') != std::string::npos) {
            index.users.push_back(position);
            kept = true;
        }
        if (kept) index.lines.push_back(line);
        if (line == last) break;
    }
    return index;
}

// The positions of one kind from `begin` to `end` included, for scopes
// visited in chain order: the start only moves forward.
struct position_cursor {
    const std::vector<size_t>& positions;
    size_t from = 0;

    std::pair<const size_t*, const size_t*> within(size_t begin, size_t end) {
        while (from < positions.size() && positions[from] < begin) ++from;
        size_t to = from;
        while (to < positions.size() && positions[to] <= end) ++to;
        return {positions.data() + from, positions.data() + to};
    }
};

// The cursors of the kinds the scopes read.
struct scope_cursors {
    position_cursor locals;
    position_cursor users;
};

// The number of eligible lines that define each local label, in one
// table of names that allocates nothing per name.
struct local_counts {
    struct use {
        std::string_view name;
        int count = 0;
    };
    std::vector<use> uses;  // never moved: room for every local is made first
    name_index<use> by_name;

    explicit local_counts(const chain_index& index) {
        uses.reserve(index.locals.size());
        by_name.reset(index.locals.size(), false);
        for (size_t position : index.locals) {
            const source_line& line = *index.lines[position];
            if (!is_eligible(line)) continue;
            use* known = by_name.find_or_add(line.label.view(), [&] {
                uses.push_back({line.label.view(), 0});
                return &uses.back();
            });
            ++(known ? known : &uses.back())->count;
        }
    }
    int count(std::string_view name) const { return by_name.find(name)->count; }
};

// A local label defined on exactly one eligible line becomes the same name
// with "_" instead of ":", unless that name is already a label; every line
// of the segment sees the new name. Only labels beginning with "_" can be
// taken already: the names are views of the labels, which stay as they are
// until every name is chosen.
void rename_single_locals(const chain_index& index) {
    const local_counts local_count(index);
    if (local_count.uses.empty()) return;
    std::unordered_set<std::string_view> underscored;
    for (size_t position : index.underscored)
        if (is_eligible(*index.lines[position])) underscored.insert(index.lines[position]->label);
    operand_renames renames;
    std::unordered_map<std::string, std::string> new_labels;
    for (size_t position : index.locals) {
        const source_line& line = *index.lines[position];
        if (!is_eligible(line) || local_count.count(line.label) != 1) continue;
        std::string candidate = "_" + line.label.substr(1);
        if (underscored.count(candidate)) continue;
        renames.set(line.label, candidate, new_labels.size());
        new_labels.emplace(line.label, candidate);
    }
    if (new_labels.empty()) return;
    // In chain order, each line's label before its operand, so that a raise
    // from an operand leaves the lines after it as they were.
    auto local = index.locals.begin(), user = index.users.begin();
    while (local != index.locals.end() || user != index.users.end()) {
        const bool label_first = user == index.users.end() || (local != index.locals.end() && *local <= *user);
        source_line& line = *index.lines[label_first ? *local++ : *user++];
        if (!label_first) {
            renames.apply(line.operand, name_mode, &line);
            continue;
        }
        auto it = new_labels.find(std::string(line.label));
        if (it == new_labels.end()) continue;
        line.label = it->second;
        line.from_local_label = 1;
    }
}

// The first ordinary label must not be a local one. Returns its position,
// lines.size() when there is none, or -1 after the message.
long find_first_global(const std::vector<source_line*>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const source_line& line = *lines[i];
        if (!is_eligible(line) || line.label.empty() || line.label[0] == ']' || line.from_local_label == 1)
            continue;
        if (is_local(line.label)) {
            console() << str_printf("      => [Error] Wrong Local Label : '%s' in file '%s' (line %d).\n",
                                    line.label.c_str(), file_name_of(line), line.line_number);
            report_error_at(line, str_printf("local label '%s' before the first global label", line.label.c_str()));
            return -1;
        }
        return static_cast<long>(i);
    }
    return static_cast<long>(lines.size());
}

// Gives the local labels of lines[begin..end] generated names and rewrites
// the scope's operands. A local label defined twice in one scope is reached
// through its first definition.
void rename_scope(const chain_index& index, size_t begin, size_t end, operand_renames& renames,
                  scope_cursors& cursors) {
    renames.clear();
    size_t rank = 0;
    auto [local, locals_end] = cursors.locals.within(begin, end);
    for (; local != locals_end; ++local) {
        source_line& line = *index.lines[*local];
        if (!line.active || !is_local(line.label)) continue;
        const anonid_text name = next_anonid();
        if (!renames.has(line.label)) renames.set(line.label, name.view(), rank++);
        line.label = name.view();
        line.from_local_label = 1;
    }
    auto [user, users_end] = cursors.users.within(begin, end);
    for (; user != users_end; ++user) renames.apply(index.lines[*user]->operand, name_mode, index.lines[*user]);
}

bool scope_has_locals(const chain_index& index, size_t begin, size_t end, scope_cursors& cursors) {
    auto [local, locals_end] = cursors.locals.within(begin, end);
    for (; local != locals_end; ++local) {
        const source_line& line = *index.lines[*local];
        if (is_eligible(line) && is_local(line.label) && line.from_local_label != 1) return true;
    }
    return false;
}

}  // namespace

int rename_local_source(source_line* first, source_line* last) {
    const chain_index index = index_chain(first, last);
    const size_t count = index.lines.size();
    rename_single_locals(index);
    long start = find_first_global(index.lines);
    if (start < 0) return 1;
    size_t begin = static_cast<size_t>(start);
    operand_renames renames;  // one set, emptied for each scope
    scope_cursors cursors{{index.locals}, {index.users}};
    auto next = index.openers.begin();  // the first opener past `begin`, which only moves forward
    while (begin < count) {
        // The scope ends at the next line that opens one, or at the last line.
        while (next != index.openers.end() && *next <= begin) ++next;
        const size_t end = next == index.openers.end() ? count - 1 : *next;
        if (scope_has_locals(index, begin, end, cursors)) rename_scope(index, begin, end, renames, cursors);
        if (end == begin) break;
        begin = end;
    }
    return 0;
}

int rename_local_labels(omf_segment& segment) {
    source_file* master = get_source_files(segment);
    if (master && master->first_line && rename_local_source(master->first_line, nullptr) != 0) return 1;
    for (int64_t i = 1; i <= table_count(segment.tab_macro); ++i) rename_local_macro(*table_get(segment.tab_macro, i));
    return 0;
}

#include "expand/expansion.h"

#include <strings.h>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/store.h"
#include "symbols/operand_renames.h"

int64_t count_segment_lines(omf_segment& segment) {
    int64_t count = 0;
    for (source_line* line = first_line_of(segment); line; line = line->next) ++count;
    return count;
}

line_budget segment_budget(omf_segment& segment, int64_t limit) {
    int64_t records = 0;
    for (const auto& file : segment.source_files) records += static_cast<int64_t>(file->owned_lines.size());
    return line_budget{&segment, limit, records, false, 0, 0};
}

// The lines made and not yet linked belong to a chain the stage is still
// building, outside the segment's chain.
bool recount_budget(line_budget& budget) {
    if (budget.counted) return false;
    budget.before = count_segment_lines(*budget.segment) - budget.linked;
    budget.counted = true;
    return budget.before + budget.added <= budget.limit;
}

source_line* last_of_chain(source_line* first) {
    if (!first) return nullptr;
    while (first->next) first = first->next;
    return first;
}

namespace {

// Up to this many labels, looking for each of them in every operand costs
// less than setting up the renames of the single pass.
constexpr size_t few_labels = 8;

bool is_global_label(const compact_string& label) {
    return !label.empty() && label[0] != ':' && label[0] != ']';
}

// Whether the text holds a quote with no closing one, read as the element
// cut reads quotes: renaming in such an operand stops with an error.
bool has_open_quote(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'' && text[i] != '"') continue;
        i = text.find(text[i], i + 1);
        if (i == std::string_view::npos) return true;
    }
    return false;
}

// The renames of one expansion: every labelled line's (label, fresh name)
// in line order, and the first rename of every label as a set.
struct label_renames {
    std::vector<std::pair<std::string, std::string>> in_order;
    operand_renames first_names;
    bool repeated_label = false;
    bool repeated_generated_spelling = false;  // a repeated label spelled like a generated name
};

// Gives every labelled line its fresh name, in line order.
label_renames rename_label_fields(source_line* first, source_line* stop) {
    label_renames renames;
    for (source_line* line = first; line != stop; line = line->next) {
        if (!is_global_label(line->label)) continue;
        const anonid_text name = next_anonid();
        const std::string_view fresh = name.view();
        const std::string_view label = line->label.view();
        if (renames.first_names.has(label)) {
            renames.repeated_label = true;
            if (label.starts_with("anonid_")) renames.repeated_generated_spelling = true;
        } else {
            renames.first_names.set(label, fresh, renames.in_order.size());
        }
        renames.in_order.emplace_back(label, fresh);
        line->label = fresh;
    }
    return renames;
}

// Whether the operand must take every rename in turn instead of the first
// rename of each label. A repeated label renames nothing the second time,
// unless the renames in between gave its name back (a label spelled like a
// generated name) or blanks dropped by an earlier rebuild of the text
// joined elements into that name.
bool needs_every_rename(const label_renames& renames, std::string_view operand) {
    if (!renames.repeated_label) return false;
    return renames.repeated_generated_spelling || operand.find(' ') != std::string_view::npos;
}

}  // namespace

void make_labels_unique_by_walk(source_line* first, source_line* last) {
    if (!first) return;
    source_line* stop = last->next;
    for (source_line* line = first; line != stop; line = line->next) {
        if (!is_global_label(line->label)) continue;
        const anonid_text fresh = next_anonid();
        const std::string_view label = line->label.view();
        // An operand that does not hold the label as text is left as it is.
        for (source_line* user = first; user != stop; user = user->next)
            if (user->operand.find(label) != std::string_view::npos)
                user->operand = replace_element(user->operand, label, fresh.view(), variable_mode, user);
        line->label = fresh.view();
    }
}

// The walk above applies to every operand the renames of the labelled
// lines one after the other; each operand's result depends on its own text
// only. So one pass renames the labels and a second rewrites each operand
// with the same renames in the same order (`operand_renames` skips the
// labels the text does not hold, which the walk leaves unchanged anyway).
// An operand that cannot be cut stops the walk with an error, and which one
// is reported depends on the walk's order: such expansions keep the walk,
// and so do those with few labels.
void make_labels_unique(source_line* first, source_line* last) {
    if (!first) return;
    source_line* stop = last->next;
    size_t labels = 0;
    for (source_line* line = first; line != stop && labels <= few_labels; line = line->next)
        labels += is_global_label(line->label);
    if (labels == 0) return;
    if (labels <= few_labels) return make_labels_unique_by_walk(first, last);
    for (source_line* line = first; line != stop; line = line->next)
        if (has_open_quote(line->operand.view())) return make_labels_unique_by_walk(first, last);
    const label_renames renames = rename_label_fields(first, stop);
    if (renames.in_order.empty()) return;
    for (source_line* user = first; user != stop; user = user->next) {
        if (!needs_every_rename(renames, user->operand.view())) {
            renames.first_names.apply(user->operand, variable_mode, user);
            continue;
        }
        for (const auto& [label, fresh] : renames.in_order)
            user->operand = replace_element(user->operand, label, fresh, variable_mode, user);
    }
}

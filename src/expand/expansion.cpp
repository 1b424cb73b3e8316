#include "expand/expansion.h"

#include <strings.h>

#include "expr/element.h"
#include "source/source_file.h"
#include "store/store.h"

int64_t count_segment_lines(omf_segment& segment) {
    int64_t count = 0;
    for (source_line* line = first_line_of(segment); line; line = line->next) ++count;
    return count;
}

source_line* last_of_chain(source_line* first) {
    if (!first) return nullptr;
    while (first->next) first = first->next;
    return first;
}

void splice_after(source_line& at, source_line* first, source_line* last) {
    if (!first) return;
    last->next = at.next;
    at.next = first;
}

void make_labels_unique(source_line* first, source_line* last) {
    if (!first) return;
    source_line* stop = last->next;
    for (source_line* line = first; line != stop; line = line->next) {
        if (line->label.empty() || line->label[0] == ':' || line->label[0] == ']') continue;
        std::string fresh = new_anonid();
        for (source_line* user = first; user != stop; user = user->next)
            user->operand = replace_element(user->operand, line->label, fresh, variable_mode, user);
        line->label = fresh;
    }
}

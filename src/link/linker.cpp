// Linking one segment: every external the code uses is resolved against the
// global labels of all segments of the project, then the body is made.
#include "link/linker.h"

#include <ostream>

#include "store/message.h"
#include "store/store.h"

namespace {

std::string path_of(const source_line* line) {
    return line && line->file ? line->file->path : std::string();
}

int line_number_of(const source_line* line) { return line ? line->line_number : 0; }

// Finds the one global label of that name among all segments; 1 after a
// message when there is none or more than one.
int resolve_external(external& reference, omf_project& project) {
    for (auto& candidate : project.segments) {
        label* found = table_find(candidate->tab_label, reference.name);
        if (!found || !found->global) continue;
        if (reference.resolved_segment) {
            console() << str_printf(
                "     => Error : We have found 2 External Labels with the same name '%s' (File '%s', Line %d).\n",
                reference.name.c_str(), path_of(found->line).c_str(), line_number_of(found->line));
            return 1;
        }
        reference.resolved_segment = candidate.get();
        reference.resolved_label = found;
    }
    if (reference.resolved_segment) return 0;
    console() << str_printf("     => Error : Can't find External Label named '%s' (File '%s', Line %d).\n",
                            reference.name.c_str(), path_of(reference.line).c_str(),
                            line_number_of(reference.line));
    return 1;
}

}  // namespace

// The body is the object code itself until OMF bodies are built.
int link_segment(omf_segment& segment, omf_project& project) {
    if (table_count(segment.tab_external) > 0) {
        for (const auto& record : segment.relocations) {
            external* reference = record->external_ref;
            if (!reference || reference->resolved_segment) continue;
            if (resolve_external(*reference, project) != 0) return 1;
        }
    }
    segment.body = segment.object_code;
    segment.body_length = segment.object_length;
    segment.body_capacity = segment.object_length;
    return 0;
}

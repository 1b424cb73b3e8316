// Linking one segment: every external the code uses is resolved against the
// global labels of all segments of the project, then the body is made.
#include "link/linker.h"

#include <algorithm>
#include <exception>

#include "link/omf_build.h"
#include "store/diagnostics.h"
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
            report_error_at(reference.line ? reference.line : found->line,
                            str_printf("external label '%s' is defined as global in more than one segment",
                                       reference.name.c_str()));
            return 1;
        }
        reference.resolved_segment = candidate.get();
        reference.resolved_label = found;
    }
    if (reference.resolved_segment) return 0;
    console() << str_printf("     => Error : Can't find External Label named '%s' (File '%s', Line %d).\n",
                            reference.name.c_str(), path_of(reference.line).c_str(),
                            line_number_of(reference.line));
    report_error_at(reference.line,
                    str_printf("external label '%s' is not a global label of any segment", reference.name.c_str()));
    return 1;
}

// A relocatable segment cannot say where another segment will be loaded
// relative to itself, so a relative branch can only reach an external label
// of its own segment; 1 after a message otherwise.
int check_relative_branches(const omf_segment& segment) {
    for (const auto& record : segment.relocations) {
        const external* reference = record->external_ref;
        if (!record->pc_relative || !reference || reference->resolved_segment == &segment) continue;
        const source_line* line = record->line;
        console() << str_printf(
            "     => Error : A relative branch can't reach External Label '%s' of another Segment (File '%s', Line %d).\n",
            reference->name.c_str(), path_of(line).c_str(), line_number_of(line));
        report_error_at(line, str_printf("a relative branch cannot reach external label '%s' of another segment",
                                         reference->name.c_str()));
        return 1;
    }
    return 0;
}

}  // namespace

uint32_t external_target(const relocate_address& record) {
    const external* reference = record.external_ref;
    uint32_t address = 0;
    if (reference && reference->resolved_label && reference->resolved_label->line) {
        const source_line& line = *reference->resolved_label->line;
        address = static_cast<uint32_t>(line.address & 0xFFFF) | static_cast<uint32_t>(line.bank & 0xFF) << 16;
    }
    return address + record.value;
}

// A binary project's body is its patched object code; any other project's
// is the OMF body, followed by the OMF header built from it.
int link_segment(omf_segment& segment, omf_project& project) {
    if (table_count(segment.tab_external) > 0) {
        for (const auto& record : segment.relocations) {
            external* reference = record->external_ref;
            if (!reference || reference->resolved_segment) continue;
            if (resolve_external(*reference, project) != 0) return 1;
        }
    }
    if (!project.binary_output && check_relative_branches(segment) != 0) return 1;
    try {
        segment.body_capacity = project.binary_output ? segment.object_length : omf_body_capacity(segment);
        segment.body.assign(static_cast<size_t>(segment.body_capacity), 0);
    } catch (const std::exception&) {
        console() << "     => Error : Can't allocate memory to build Body File buffer.\n";
        return 1;
    }
    if (project.binary_output) {
        int failed = apply_binary_fixups(segment);
        size_t length = std::min(static_cast<size_t>(segment.object_length), segment.object_code.size());
        std::copy_n(segment.object_code.begin(), length, segment.body.begin());
        segment.body_length = segment.object_length;
        segment.header_length = 0;
        return failed != 0 ? link_fixups_failed : 0;
    }
    build_omf_body(segment);
    build_omf_header(segment);
    return 0;
}

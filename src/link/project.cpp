/*
 * Builds the project for a single source file, and takes projects and segments apart in the order
 * their internal pointers require.
 */
#include "link/project.h"

#include "store/store.h"

std::unique_ptr<omf_segment> new_segment() {
    return std::make_unique<omf_segment>();
}

std::unique_ptr<omf_project> new_single_project(const std::string& path) {
    auto project = std::make_unique<omf_project>();
    auto segment = new_segment();
    segment->source_path = path;
    segment->segment_number = 1;
    project->segments.push_back(std::move(segment));
    // Kept equal to the list's length; omf_file_name derives a default output name only when this
    // is 1 and no file names exist.
    project->segment_count = 1;
    return project;
}

// Tables go before the files, since table entries point at lines that the
// files own; a segment that is current stops being current.
void free_segment(std::unique_ptr<omf_segment>& segment) {
    if (!segment) return;
    // The current segment is a raw pointer, so it must be cleared before the reset below leaves it
    // dangling.
    if (get_current_segment() == segment.get()) set_current_segment(nullptr);
    segment->relocations.clear();
    segment->relocation_count = 0;
    table_free(segment->tab_opcode);
    table_free(segment->tab_data);
    table_free(segment->tab_directive);
    table_free(segment->tab_direqu);
    table_free(segment->tab_macro);
    table_free(segment->tab_label);
    table_free(segment->tab_equivalence);
    table_free(segment->tab_variable);
    table_free(segment->tab_external);
    table_free(segment->tab_global);
    free_source_files(*segment);
    segment->buffer_slots.clear();
    segment.reset();
}

void free_project(std::unique_ptr<omf_project>& project) {
    if (!project) return;
    // Each segment goes through free_segment, because resetting the project alone would skip the
    // ordered release and the current-segment check.
    for (auto& segment : project->segments) free_segment(segment);
    project.reset();
}

/*
 * Checks the defaults of a new segment, and that freeing a project clears the caller's pointer and
 * the current segment.
 */
#include <gtest/gtest.h>

#include "link/project.h"
#include "store/store.h"

namespace {

TEST(project_records, new_segment_defaults) {
    auto segment = new_segment();
    EXPECT_EQ(0x1000, segment->kind);
    EXPECT_EQ(0x10000u, segment->bank_size);
    EXPECT_EQ(0u, segment->org);
    EXPECT_EQ(0, segment->align);
    EXPECT_EQ(nullptr, segment->load_name);
}

TEST(project_records, single_project_and_release) {
    auto project = new_single_project("src/prog.s");
    ASSERT_EQ(1, project->segment_count);
    omf_segment& segment = *project->segments.front();
    EXPECT_EQ("src/prog.s", segment.source_path);
    EXPECT_EQ(1, segment.segment_number);
    // Makes the project's segment current, so that the release has a pointer to clear.
    set_current_segment(&segment);
    free_project(project);
    EXPECT_EQ(nullptr, project);
    EXPECT_EQ(nullptr, get_current_segment());
    free_project(project);  // a missing project is ignored
}

}  // namespace

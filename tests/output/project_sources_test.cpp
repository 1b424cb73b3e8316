#include <gtest/gtest.h>

#include "output/output_file.h"
#include "output_fixture.h"
#include "source/source_file.h"

namespace output_test {
namespace {

class project_sources : public scratch_folder {
protected:
    void add_source(const std::string& path) {
        project.segments.push_back(std::make_unique<omf_segment>());
        auto file = std::make_unique<source_file>();
        file->path = path;
        project.segments.back()->source_files.push_back(std::move(file));
    }
    bool is_source(const std::string& name) { return is_project_source(output_folder() + name, project); }
    omf_project project;
};

// The same answers held as not: a file of the same size and time of change
// is still another file, a second name of a source is that source.
TEST_F(project_sources, held_sources_are_the_files_themselves) {
    add_source(scratch.write("prog", "         NOP\n"));
    add_source(scratch.write("other.s", "         RTS\n"));
    scratch.write("twin", "         NOP\n");
    fs::last_write_time(folder / "twin", fs::last_write_time(folder / "prog"));
    fs::create_hard_link(folder / "prog", folder / "alias");
    for (bool held : {false, true}) {
        if (held) hold_project_sources(project);
        EXPECT_TRUE(is_source("prog")) << held;
        EXPECT_TRUE(is_source("alias")) << held;
        EXPECT_TRUE(is_source("other.s")) << held;
        EXPECT_FALSE(is_source("twin")) << held;
        EXPECT_FALSE(is_source("missing")) << held;
    }
    release_project_sources(project);
}

// A source named "Prog" is found as "prog"; once a file "Prog" exists, the
// source's name finds that file instead, held or not.
TEST_F(project_sources, a_file_made_under_a_source_name_is_found_as_that_source) {
    scratch.write("prog", "         NOP\n");
    add_source(output_folder() + "Prog");
    hold_project_sources(project);
    EXPECT_TRUE(is_source("prog"));
    EXPECT_FALSE(is_source("Prog"));
    scratch.write("Prog", "         RTS\n");
    EXPECT_TRUE(is_source("Prog"));
    EXPECT_FALSE(is_source("prog"));
    release_project_sources(project);
}

}  // namespace
}  // namespace output_test

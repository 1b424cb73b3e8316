// The dependency file drives real build tools: after an include changes,
// make and ninja run the assembler again. Skipped where a tool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Builds a two-file program with the real make and ninja and checks the object bytes after a
// change. The first build must come before change_include: it writes prog, whose time is read
// there, and prog.d, which tells the tools that prog depends on inc.s. Commands run through the
// shell with their output discarded, so only the exit status reaches the test.
bool has_tool(const std::string& tool) { return std::system((tool + " --version >/dev/null 2>&1").c_str()) == 0; }

int run_in(const fs::path& folder, const std::string& command) {
    return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

// The include is given a time clearly later than the object file's.
void change_include(const fs::path& folder, const std::string& text) {
    write_file(folder / "inc.s", text);
    // make rebuilds only for a strictly newer file, and a write right after the build could get
    // the same time where file times are coarse.
    fs::last_write_time(folder / "inc.s", fs::last_write_time(folder / "prog") + std::chrono::seconds(2));
}

void write_program(const fs::path& folder) {
    write_file(folder / "prog.s", " ORG $1000\n PUT inc\n LDA #VALUE\n RTS\n");
    write_file(folder / "inc.s", "VALUE = 1\n");
}

const std::string assemble = std::string("'") + ASM816_PROGRAM + "' -Q -M prog.d prog.s";

TEST(dependency_file, make_rebuilds_after_an_include_changes) {
    if (!has_tool("make")) GTEST_SKIP() << "make is not installed";
    temp_folder folder{"deps_make"};
    const fs::path root = folder.root();
    write_program(root);
    // The leading dash lets the first make run go on while prog.d does not exist yet.
    write_file(root / "Makefile", "prog: prog.s\n\t" + assemble + "\n-include prog.d\n");

    ASSERT_EQ(0, run_in(root, "make"));
    // The middle byte is VALUE from inc.s: 1 here, 2 after the change.
    EXPECT_EQ(std::string("\xA9\x01\x60", 3), read_file(root / "prog"));
    // make -q builds nothing and exits with 0 only when the target is up to date.
    EXPECT_EQ(0, run_in(root, "make -q")) << "up to date after the first build";

    change_include(root, "VALUE = 2\n");
    EXPECT_NE(0, run_in(root, "make -q")) << "the include is newer than the object file";
    ASSERT_EQ(0, run_in(root, "make"));
    EXPECT_EQ(std::string("\xA9\x02\x60", 3), read_file(root / "prog"));

    // An include the source stops using may be deleted: make goes on.
    write_file(root / "prog.s", " ORG $1000\n LDA #3\n RTS\n");
    // prog.d from the last build still names inc.s, for which the Makefile has no rule.
    fs::remove(root / "inc.s");
    ASSERT_EQ(0, run_in(root, "make"));
    EXPECT_EQ(std::string("\xA9\x03\x60", 3), read_file(root / "prog"));
}

TEST(dependency_file, ninja_rebuilds_after_an_include_changes) {
    if (!has_tool("ninja")) GTEST_SKIP() << "ninja is not installed";
    temp_folder folder{"deps_ninja"};
    const fs::path root = folder.root();
    write_program(root);
    // With deps = gcc, ninja takes the dependencies from prog.d into its own log, so no include
    // line is needed.
    write_file(root / "build.ninja",
               "rule asm\n  command = " + assemble + "\n  depfile = prog.d\n  deps = gcc\nbuild prog: asm prog.s\n");

    ASSERT_EQ(0, run_in(root, "ninja"));
    EXPECT_EQ(std::string("\xA9\x01\x60", 3), read_file(root / "prog"));
    change_include(root, "VALUE = 2\n");
    ASSERT_EQ(0, run_in(root, "ninja"));
    EXPECT_EQ(std::string("\xA9\x02\x60", 3), read_file(root / "prog"));
}

}  // namespace

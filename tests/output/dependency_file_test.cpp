/*
 * Checks the text of a make dependency file: how single paths are escaped, and how targets and
 * prerequisites are laid out as rules. Nothing is written to disk, since both functions return
 * strings.
 */
#include <gtest/gtest.h>

#include "output/dependency_file.h"

namespace {

TEST(dependency_file, paths_are_escaped_as_make_reads_them) {
    const struct {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"src/prog.s", "src/prog.s"},
        {"my games/prog.s", "my\\ games/prog.s"},
        {"a\tb", "a\\\tb"},
        {"src\\inc\\data.s", "src/inc/data.s"},
        {"cost$1.s", "cost$$1.s"},
        {"#1.s", "\\#1.s"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.escaped, make_escaped(c.path)) << c.path;
}

// A file both read and written (a ROM image updated in place) would make the
// rule depend on itself: it is only a target.
TEST(dependency_file, one_rule_then_an_empty_rule_per_prerequisite) {
    // The empty rules keep make from stopping when a prerequisite has since been deleted.
    EXPECT_EQ("out/prog out/_FileInformation.txt: out/prog.s my\\ inc.s\n\nout/prog.s:\n\nmy\\ inc.s:\n",
              dependency_text({"out/prog", "out/_FileInformation.txt"}, {"out/prog.s", "my inc.s"}));
    EXPECT_EQ("game.rom: link.s\n\nlink.s:\n", dependency_text({"game.rom"}, {"link.s", "game.rom"}));

    // Twelve names come to about 139 characters with "prog:", so the rule cannot fit in one line
    // of 80.
    std::vector<std::string> many(12, "");
    for (size_t i = 0; i < many.size(); ++i) many[i] = "include" + std::to_string(i) + ".s";
    std::string text = dependency_text({"prog"}, many);
    std::string rule = text.substr(0, text.find("\n\n"));
    for (size_t start = 0, end; start < rule.size(); start = end + 1) {
        end = rule.find('\n', start);
        if (end == std::string::npos) end = rule.size();
        // The limit includes the closing backslash but not the line end.
        EXPECT_LE(end - start, 80u) << "long rule lines are continued";
        if (end < rule.size()) {
            EXPECT_EQ('\\', rule[end - 1]);
        }
    }
    for (const auto& name : many) EXPECT_NE(std::string::npos, rule.find(" " + name)) << name;
}

}  // namespace

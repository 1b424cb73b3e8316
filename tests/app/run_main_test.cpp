#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run_main.h"
#include "store/store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::tm at(int hour, int minute) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 3;
    return t;
}

TEST(date_texts, twelve_hour_rule) {
    struct {
        int hour;
        const char* text3;
        const char* text4;
    } cases[] = {
        {12, "07-MAR-26  12:05:03 AM", "03/07/26  12:05:03 AM"},
        {0, "07-MAR-26   0:05:03 AM", "03/07/26   0:05:03 AM"},
        {13, "07-MAR-26   1:05:03 PM", "03/07/26   1:05:03 PM"},
        {23, "07-MAR-26  11:05:03 PM", "03/07/26  11:05:03 PM"},
    };
    for (const auto& c : cases) {
        auto texts = make_date_texts(at(c.hour, 5));
        EXPECT_EQ("07-MAR-26", texts[0]);
        EXPECT_EQ("03/07/26", texts[1]);
        EXPECT_EQ(c.text3, texts[2]) << "hour " << c.hour;
        EXPECT_EQ(c.text4, texts[3]) << "hour " << c.hour;
    }
}

struct run_result {
    int exit_code;
    std::string out;
};

run_result run(std::vector<std::string> args) {
    string_output out;
    std::tm t = at(10, 0);
    args.insert(args.begin(), "prog/asm816");
    int code = run_main(args, out, &t);
    return {code, out.str()};
}

const char* banner = "prog/asm816 v 2.0, 65816 cross-assembler and linker by the asm816 developers\n";

TEST(command_line, usage_without_source_or_with_three_paths) {
    const std::string usage = "  Usage : prog/asm816 [-V] <source_file_path> [<macro_folder_path>]\n";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-V"}, {"-q", "-Q"}, {"a", "b", "c"}, {"a", "b", "c", "-V"}}) {
        run_result r = run(args);
        EXPECT_EQ(1, r.exit_code);
        EXPECT_EQ(std::string(banner) + usage, r.out);
    }
}

TEST(command_line, missing_source_is_an_error_line) {
    run_result r = run({"-Q", "no/such/file.s"});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ(std::string(banner) + "      => [Error] Impossible to load Master Source file 'no/such/file.s'.\n", r.out);
}

class run_in_folder : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root / "src"); }
    temp_folder folder{"app"};
    const fs::path& root = folder.root();
};

TEST_F(run_in_folder, stale_error_listing_is_removed) {
    std::ofstream(root / "src" / "error_output.txt") << "old";
    std::ofstream(root / "src" / "prog.s") << " RTS\n";
    run({"-Q", (root / "src" / "prog.s").string()});
    EXPECT_FALSE(fs::exists(root / "src" / "error_output.txt"));

    // The same when the path is written with backslashes.
    std::ofstream(root / "src" / "error_output.txt") << "old";
    run({"-Q", root.string() + "\\src\\prog.s"});
    EXPECT_FALSE(fs::exists(root / "src" / "error_output.txt"));
    EXPECT_TRUE(fs::exists(root / "src" / "prog"));
}

// A run inside a longer process (tests, fuzzing) leaves none of its texts
// behind, for a source named where it is (64 KB or more) as for one copied
// into the text arena; the next run starts on an empty arena and gives the
// same results.
TEST_F(run_in_folder, texts_go_with_the_run) {
    std::string large;
    for (int i = 0; i < 3000; ++i)
        large += "L" + std::to_string(i) + "  LDA #" + std::to_string(i % 256) + "  ; a comment of some length\n";
    ASSERT_GE(large.size(), size_t{65536});
    std::ofstream(root / "src" / "large.s") << large;
    std::ofstream(root / "src" / "small.s") << "START LDA #1\n STA $300\n RTS\n";
    for (const char* name : {"large.s", "small.s"}) {
        const std::string source = (root / "src" / name).string();
        const run_result first = run({"-Q", source});
        EXPECT_EQ(0, first.exit_code) << name;
        EXPECT_EQ(0u, line_texts.reserved()) << name;
        const std::string object = read_file(root / "src" / fs::path(name).stem());
        EXPECT_FALSE(object.empty()) << name;
        const run_result again = run({"-Q", source});
        EXPECT_EQ(first.out, again.out) << name;
        EXPECT_EQ(object, read_file(root / "src" / fs::path(name).stem())) << name;
        EXPECT_EQ(0u, line_texts.reserved()) << name;
    }
}

// The source is found although its folder is written in other letter case;
// the outputs go next to it, into the folder as it is on disk.
TEST_F(run_in_folder, outputs_go_to_the_folder_found_ignoring_case) {
    std::ofstream(root / "src" / "prog.s") << " RTS\n";
    run_result r = run({"-Q", (root / "SRC" / "prog.s").string()});
    EXPECT_EQ(0, r.exit_code) << r.out;
    EXPECT_TRUE(fs::exists(root / "src" / "prog"));
    EXPECT_TRUE(fs::exists(root / "src" / "_FileInformation.txt"));

    std::ofstream(root / "src" / "prog.s") << " LDA NOWHERE\n";
    r = run({"-Q", (root / "SRC" / "prog.s").string()});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_TRUE(fs::exists(root / "src" / "error_output.txt"));
}

std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A master file without extension, or an include named like the object file,
// would be replaced by the object code: the run fails and the source stays.
TEST_F(run_in_folder, object_file_never_replaces_a_source_file) {
    const std::string master = " LDA #1\n RTS\n";
    std::ofstream(root / "src" / "prog") << master;
    run_result r = run({"-Q", (root / "src" / "prog").string()});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_NE(std::string::npos, r.out.find("    Error : Can't create Object file '" + (root / "src" / "prog").string() +
                                            "' over a source file.\n"))
        << r.out;
    EXPECT_EQ(master, content_of(root / "src" / "prog"));

    const std::string include = "K = 1\n";
    std::ofstream(root / "src" / "game") << include;
    std::ofstream(root / "src" / "game.s") << " PUT game\n LDA #K\n";
    r = run({"-Q", (root / "src" / "game.s").string()});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ(include, content_of(root / "src" / "game"));
}

// A file asked for with -M or --symbols that names a file the run has just
// written would replace the object, the listing or the file record: the run
// fails and the file stays as the run wrote it.
TEST_F(run_in_folder, requested_files_never_replace_an_output_of_the_run) {
    const fs::path folder = root / "src";
    std::ofstream(folder / "prog.s") << " ORG $1000\n NOP\n";
    const std::string source = (folder / "prog.s").string();
    struct requested_case {
        std::vector<std::string> options;
        const char* kind;
        const char* over;
    } cases[] = {
        {{"--symbols"}, "Symbol", "prog"},
        {{"-M"}, "Dependency", "prog"},
        {{"-M"}, "Dependency", "_FileInformation.txt"},
        {{"-V", "--symbols"}, "Symbol", "prog_Output.txt"},
    };
    for (const requested_case& c : cases) {
        std::vector<std::string> args = c.options;
        const std::string target = (folder / c.over).string();
        args.push_back(target);
        args.push_back(source);
        run_result r = run(args);
        EXPECT_EQ(1, r.exit_code) << c.over;
        EXPECT_NE(std::string::npos, r.out.find(std::string("    Error : Can't create ") + c.kind + " file '" + target +
                                                "' over an output file.\n"))
            << r.out;
        EXPECT_EQ(std::string("\xEA"), content_of(folder / "prog")) << c.over;
        if (std::string(c.over) == "_FileInformation.txt") {
            EXPECT_NE(std::string::npos, content_of(folder / c.over).find("prog")) << content_of(folder / c.over);
        }
        if (std::string(c.over) == "prog_Output.txt") {
            EXPECT_EQ(std::string::npos, content_of(folder / c.over).find("[labels]"));
        }
    }
}

}  // namespace

// Runs the assembler on every folder of tests/golden that has an expect/
// folder: the case's files are copied into a temporary folder, the program
// runs there with the arguments of the `args` file and a fixed clock, and
// stdout, the exit code and every file the run creates must match expect/;
// a file of the case that the run removes must be listed in expect/removed,
// and any other file of the case must be left as it was.
// A case may take its sources from the repository instead: each line of its
// `copy_from` file names a file or a folder (relative to the repository
// root) whose files are copied in first, so the bundled examples are tested
// as they are.
// A passing case run with -V is run again without it and must give the same
// object bytes. Standard error must match expect/stderr.txt, or be empty when
// there is none. GOLDEN_UPDATE=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_main.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Every regular file below `root`, by path relative to it.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
    return files;
}

struct run_outcome {
    std::string stdout_text;
    std::string stderr_text;
    int exit_code = 0;
    std::map<std::string, std::string> created;  // new or changed files
    std::vector<std::string> removed;             // files of the case the run deleted
};

std::tm fixed_clock() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

// Copies the files and folders named by the lines of `list` (relative to
// the repository root) into `work`; a folder's contents land in `work` itself.
void copy_listed_sources(const fs::path& list, const fs::path& work) {
    const fs::path root = fs::path(ASM816_GOLDEN_DIR).parent_path().parent_path();
    for (const std::string& name : split_words(read_file(list))) {
        const fs::path source = root / name;
        ASSERT_TRUE(fs::exists(source)) << list << " names " << name << ", which does not exist";
        if (fs::is_directory(source))
            fs::copy(source, work, fs::copy_options::recursive);
        else
            fs::copy(source, work / source.filename());
    }
}

run_outcome run_case(const fs::path& case_dir, const std::vector<std::string>& args, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    if (fs::exists(case_dir / "copy_from")) copy_listed_sources(case_dir / "copy_from", work);
    for (const auto& entry : fs::directory_iterator(case_dir)) {
        std::string name = entry.path().filename().string();
        if (name == "expect" || name == "args" || name == "copy_from") continue;
        fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }
    auto before = snapshot(work);
    fs::path previous = fs::current_path();
    fs::current_path(work);
    string_output out;
    string_output err;
    std::vector<std::string> full{"asm816"};
    full.insert(full.end(), args.begin(), args.end());
    std::tm clock = fixed_clock();
    run_outcome outcome;
    outcome.exit_code = run_main(full, out, &clock, &err);
    fs::current_path(previous);
    outcome.stdout_text = out.str();
    outcome.stderr_text = err.str();
    auto after = snapshot(work);
    for (auto& [name, content] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != content) outcome.created[name] = content;
    }
    for (const auto& [name, content] : before)
        if (!after.count(name)) outcome.removed.push_back(name);
    return outcome;
}

std::vector<fs::path> find_cases() {
    std::vector<fs::path> cases;
    fs::path root = ASM816_GOLDEN_DIR;
    if (!fs::exists(root)) return cases;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory() && fs::exists(entry.path() / "args")) cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string case_name(const fs::path& path) {
    std::string name = fs::relative(path, ASM816_GOLDEN_DIR).generic_string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

bool is_listing(const std::string& name) {
    return name.ends_with("_Output.txt") || name == "error_output.txt";
}

class golden : public ::testing::TestWithParam<fs::path> {};

TEST_P(golden, matches_expected_files) {
    const fs::path case_dir = GetParam();
    const fs::path expect = case_dir / "expect";
    const std::vector<std::string> args = split_words(read_file(case_dir / "args"));
    const fs::path work = fs::temp_directory_path() / ("asm816_golden_" + case_name(case_dir) + "_" +
                                                   std::to_string(::getpid()));

    run_outcome outcome = run_case(case_dir, args, work);

    if (std::getenv("GOLDEN_UPDATE")) {
        fs::remove_all(expect);
        write_file(expect / "stdout.txt", outcome.stdout_text);
        write_file(expect / "exit", std::to_string(outcome.exit_code) + "\n");
        if (!outcome.stderr_text.empty()) write_file(expect / "stderr.txt", outcome.stderr_text);
        std::string removed;
        for (const auto& name : outcome.removed) removed += name + "\n";
        if (!removed.empty()) write_file(expect / "removed", removed);
        for (const auto& [name, content] : outcome.created) write_file(expect / name, content);
    }

    ASSERT_TRUE(fs::exists(expect)) << "no expect/ folder in " << case_dir;
    EXPECT_EQ(read_file(expect / "stdout.txt"), outcome.stdout_text);
    const bool has_stderr = fs::exists(expect / "stderr.txt");
    EXPECT_EQ(has_stderr ? read_file(expect / "stderr.txt") : std::string(), outcome.stderr_text);
    int expected_exit = fs::exists(expect / "exit") ? std::stoi(read_file(expect / "exit")) : 0;
    EXPECT_EQ(expected_exit, outcome.exit_code);

    auto expected = snapshot(expect);
    expected.erase("stdout.txt");
    expected.erase("exit");
    expected.erase("stderr.txt");
    expected.erase("removed");
    for (const auto& [name, content] : expected) {
        auto it = outcome.created.find(name);
        if (it == outcome.created.end()) {
            ADD_FAILURE() << "the run did not create " << name;
            continue;
        }
        EXPECT_TRUE(it->second == content) << "file " << name << " differs from expect/" << name;
    }
    for (const auto& [name, content] : outcome.created)
        EXPECT_TRUE(expected.count(name)) << "the run created " << name << ", which expect/ does not hold";
    // A file of the case that the run must remove is listed in expect/removed.
    std::vector<std::string> removed = split_words(read_file(expect / "removed"));
    EXPECT_EQ(removed, outcome.removed) << "files of the case removed by the run";

    // The listing must not change the object bytes.
    bool verbose = std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-V" || a == "-v"; });
    if (verbose && outcome.exit_code == 0) {
        std::vector<std::string> quiet_args;
        for (const auto& a : args)
            if (a != "-V" && a != "-v") quiet_args.push_back(a);
        run_outcome quiet = run_case(case_dir, quiet_args, work);
        EXPECT_EQ(0, quiet.exit_code);
        for (const auto& [name, content] : outcome.created) {
            if (is_listing(name) || name == "_FileInformation.txt") continue;
            EXPECT_TRUE(quiet.created.count(name) && quiet.created[name] == content)
                << name << " differs when assembled without -V";
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(cases, golden, ::testing::ValuesIn(find_cases()),
                         [](const ::testing::TestParamInfo<fs::path>& info) { return case_name(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(golden);

}  // namespace

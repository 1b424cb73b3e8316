// The program as a process writes its console to standard output and its
// diagnostics to standard error: each stream holds exactly what a run in
// process captures, past the output buffer too, and with both streams into
// one file every console line comes before the diagnostic written after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run_main.h"
#include "store/message.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each of 300 unknown lines prints an error line on the console and a
// diagnostic on standard error, some 35 kB in all.
std::string many_errors() {
    std::string text = " ORG $1000\n";
    for (int i = 0; i < 300; ++i) text += str_printf(" BADOP%d 1\n", i);
    return text + " RTS\n";
}

// What the process wrote into out.txt with `redirection`.
std::string run_process(const temp_folder& folder, const std::string& options, const std::string& redirection) {
    const std::string command =
        "cd '" + folder.root().string() + "' && '" + ASM816_PROGRAM + "' " + options + " prog.s " + redirection;
    EXPECT_NE(0, std::system(command.c_str()));
    return read_file(folder.root() / "out.txt");
}

// The console and diagnostics of the same run in process.
void run_in_process(const temp_folder& folder, const std::string& options, string_output& out, string_output* err) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder.root());
    EXPECT_EQ(1, run_main({ASM816_PROGRAM, options, "prog.s"}, out, nullptr, err));
    fs::current_path(previous);
}

// The console with each error line followed by the next diagnostic line.
std::string interleaved(const std::string& console, const std::string& diagnostics) {
    std::string text;
    size_t next = 0;
    for (size_t start = 0, end; start < console.size(); start = end) {
        end = console.find('\n', start) + 1;
        text += console.substr(start, end - start);
        if (console.compare(start, 16, "      => [Error]") != 0) continue;
        const size_t line_end = diagnostics.find('\n', next) + 1;
        text += diagnostics.substr(next, line_end - next);
        next = line_end;
    }
    return text;
}

TEST(standard_streams, hold_what_a_run_in_process_captures_in_the_order_written) {
    temp_folder folder{"standard_streams"};
    folder.write("prog.s", many_errors());
    // Alone, the console fills the output buffer several times over.
    string_output alone;
    run_in_process(folder, "-V", alone, nullptr);
    EXPECT_GT(alone.str().size(), 16384u);
    EXPECT_EQ(alone.str(), run_process(folder, "-V", ">out.txt"));

    const std::string console = run_process(folder, "--diagnostics=gnu", ">out.txt 2>/dev/null");
    const std::string diagnostics = run_process(folder, "--diagnostics=gnu", "2>out.txt >/dev/null");
    const std::string both = run_process(folder, "--diagnostics=gnu", ">out.txt 2>&1");
    string_output out, err;
    run_in_process(folder, "--diagnostics=gnu", out, &err);
    EXPECT_EQ(out.str(), console);
    EXPECT_EQ(err.str(), diagnostics);
    EXPECT_NE(std::string::npos, diagnostics.find("prog.s:301: error: unknown opcode 'BADOP299'\n"));
    EXPECT_EQ(interleaved(console, diagnostics), both);
}

}  // namespace

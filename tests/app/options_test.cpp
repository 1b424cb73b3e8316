/*
 * Checks how command-line arguments are read, at two levels. A table feeds argument lists straight
 * to parse_options and compares the resulting run_options with the expected values, the
 * definitions and boolean flags first folded into short strings so that a row fits on a line. The
 * command_line tests go through run_main instead and compare exit code and captured console text.
 * Both levels put a program path in front of the arguments, which the parser leaves out of the
 * paths and run_main prints in help and banner.
 */
#include <gtest/gtest.h>


#include "app/options.h"
#include "app/run_main.h"

namespace {

// Rows fill these members by position. The last four are all strings, so swapping two of them in a
// row still compiles and only shows as a failed comparison.
struct option_case {
    std::vector<std::string> args;  // after the program path
    int verbosity;
    std::vector<std::string> positional;
    std::string definitions;  // "NAME=VALUE" joined by ","
    std::string dependency_file;
    std::string symbol_file;
    std::string flags;  // letters: h help, v version, t too many paths, g gnu, w -W, u -Wunused
    std::string error;
};

std::string joined(const std::vector<name_definition>& definitions) {
    std::string text;
    for (const auto& d : definitions) text += (text.empty() ? "" : ",") + d.name + "=" + d.value;
    return text;
}

// The letters come in this fixed order, and a row must spell them the same way: GNU diagnostics
// with both warnings is "gwu", never "wgu".
std::string flags_of(const run_options& o) {
    std::string flags;
    if (o.show_help) flags += 'h';
    if (o.show_version) flags += 'v';
    if (o.too_many_paths) flags += 't';
    if (o.diagnostics_gnu) flags += 'g';
    if (o.warnings) flags += 'w';
    if (o.warn_unused) flags += 'u';
    return flags;
}

const std::string bad_d = "Option -D takes NAME or NAME=VALUE, without blanks and with a NAME that is not a local or "
                          "variable label, not ";

TEST(parse_options, reads_every_option_in_any_case_and_place) {
    // Reading stops at help, version, a third path or an error: "--help a b c" keeps no path, and
    // "a b c --help" sets t without h. The last of -V and -Q wins. An option with a value takes
    // the next argument whatever it looks like, so "-m -V" names the file "-V" and leaves
    // verbosity at 0.
    const option_case cases[] = {
        {{}, 0, {}, "", "", "", "", ""},
        {{"p.s"}, 0, {"p.s"}, "", "", "", "", ""},
        {{"-v", "mac", "-Q", "p.s"}, -1, {"mac", "p.s"}, "", "", "", "", ""},
        {{"-q", "p.s", "-V"}, 1, {"p.s"}, "", "", "", "", ""},
        // Arguments that only look like options stay paths.
        {{"-X", "--helpme", "-"}, 0, {"-X", "--helpme", "-"}, "", "", "", "t", ""},
        {{"a", "b", "c", "--help"}, 0, {"a", "b", "c"}, "", "", "", "t", ""},
        {{"--help", "a", "b", "c"}, 0, {}, "", "", "", "h", ""},
        {{"p.s", "-H"}, 0, {"p.s"}, "", "", "", "h", ""},
        {{"--VERSION", "-D"}, 0, {}, "", "", "", "v", ""},
        {{"-D", "DEBUG=1", "-dLEVEL=$10", "-D", "FLAG", "p.s"}, 0, {"p.s"}, "DEBUG=1,LEVEL=$10,FLAG=1", "", "", "", ""},
        {{"-DA=B=C", "p.s"}, 0, {"p.s"}, "A=B=C", "", "", "", ""},
        {{"-M", "p.d", "--symbols", "p.sym", "p.s"}, 0, {"p.s"}, "", "p.d", "p.sym", "", ""},
        {{"-m", "-V", "--Symbols=out/p.sym", "p.s"}, 0, {"p.s"}, "", "-V", "out/p.sym", "", ""},
        {{"--diagnostics=GNU", "-w", "-WUNUSED", "p.s"}, 0, {"p.s"}, "", "", "", "gwu", ""},
        {{"--diagnostics=msvc", "p.s"}, 0, {"--diagnostics=msvc", "p.s"}, "", "", "", "", ""},
        {{"p.s", "-D"}, 0, {"p.s"}, "", "", "", "", "Option -D needs NAME or NAME=VALUE"},
        {{"-D", "=1", "p.s"}, 0, {}, "", "", "", "", bad_d + "'=1'"},
        {{"-D:loop=1"}, 0, {}, "", "", "", "", bad_d + "':loop=1'"},
        {{"-D]v=1"}, 0, {}, "", "", "", "", bad_d + "']v=1'"},
        {{"-DX="}, 0, {}, "", "", "", "", bad_d + "'X='"},
        {{"-D", "X=1 2"}, 0, {}, "", "", "", "", bad_d + "'X=1 2'"},
        {{"p.s", "-M"}, 0, {"p.s"}, "", "", "", "", "Option -M needs a file name"},
        {{"--symbols", "", "p.s"}, 0, {}, "", "", "", "", "Option --symbols needs a file name"},
        {{"--SYMBOLS=", "p.s"}, 0, {}, "", "", "", "", "Option --symbols needs a file name"},
    };
    for (const option_case& c : cases) {
        std::vector<std::string> args{"asm816"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_options o = parse_options(args);
        // Rows have no names, so a failure is identified by its arguments.
        std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(c.verbosity, o.verbosity) << shown;
        EXPECT_EQ(c.positional, o.positional) << shown;
        EXPECT_EQ(c.definitions, joined(o.definitions)) << shown;
        EXPECT_EQ(c.dependency_file, o.dependency_file) << shown;
        EXPECT_EQ(c.symbol_file, o.symbol_file) << shown;
        EXPECT_EQ(c.flags, flags_of(o)) << shown;
        EXPECT_EQ(c.error, o.error) << shown;
    }
}

struct run_result {
    int exit_code;
    std::string out;
};

run_result run(std::vector<std::string> args) {
    string_output out;
    args.insert(args.begin(), "bin/asm816");
    int code = run_main(args, out);
    return {code, out.str()};
}

TEST(command_line, help_and_version_answer_alone_and_succeed) {
    run_result help = run({"-Q", "-h", "no/such/file.s"});
    EXPECT_EQ(0, help.exit_code);
    EXPECT_EQ(help_text("bin/asm816"), help.out);
    // The line break and two blanks tie the match to the start of an entry, and the blank after -W
    // keeps -Wunused from satisfying it.
    for (const char* option : {"-V", "-Q", "-D NAME[=VALUE]", "-M FILE", "--symbols FILE", "-W ", "-Wunused",
                               "--diagnostics=gnu", "-h, --help", "--version"})
        EXPECT_NE(std::string::npos, help.out.find(std::string("\n  ") + option)) << option;

    run_result version = run({"--version"});
    EXPECT_EQ(0, version.exit_code);
    EXPECT_EQ(std::string("asm816 ") + ASM816_VERSION + "\n", version.out);
}

TEST(command_line, misused_option_is_an_error_line) {
    // The parser's error text has no final period; the console line adds it.
    run_result r = run({"prog.s", "-M"});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ("bin/asm816 v " ASM816_VERSION ", 65816 cross-assembler and linker by the asm816 developers\n"
              "      => [Error] Option -M needs a file name.\n",
              r.out);
}

}  // namespace

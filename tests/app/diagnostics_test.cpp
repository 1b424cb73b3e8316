// Whole runs with --diagnostics=gnu, -W and -Wunused: standard output and the
// written files stay those of a run without them, and standard error holds
// one "file:line: error: text" line an editor can read per error.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "app/run_main.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole assembler inside the test process on small sources and compares exit code, both
// output streams and the files left in the folder. run_in takes such a snapshot as a run_output.
// The failure table goes through it twice per case, without and with --diagnostics=gnu, so that
// any difference shows what the option changed. The warning tests share one source that draws five
// warnings, first with the options together and then one at a time, and a last source must draw
// none.
struct run_output {
    int exit_code = 0;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
};

// Runs in `folder` (the working folder of the run), with relative paths as a
// user in a project folder would type them.
run_output run_in(const temp_folder& folder, std::vector<std::string> args) {
    // The runs get the same fixed time, so the clock cannot make two of them differ through it.
    // tm_year counts from 1900, and the day is set because days of the month start at 1, while
    // month 0 is January.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 1;
    string_output out, err;
    // The first argument is the program's name, as in argv.
    args.insert(args.begin(), "asm816");
    // The working folder belongs to the whole process, so it is put back once the run is over; the
    // snapshot below therefore goes through folder.root() and not through relative paths.
    fs::path previous = fs::current_path();
    fs::current_path(folder.root());
    run_output r;
    r.exit_code = run_main(args, out, &t, &err);
    fs::current_path(previous);
    r.out = out.str();
    r.err = err.str();
    // The sources are in the snapshot too, so a run that changed one would be noticed. The keys
    // are relative to the folder, which lets runs in two different folders compare equal.
    for (const auto& entry : fs::recursive_directory_iterator(folder.root()))
        if (entry.is_regular_file())
            r.files[fs::relative(entry.path(), folder.root()).string()] = read_file(entry.path());
    return r;
}

// Checks the shape only: empty text passes, so the callers also compare the exact text.
void expect_editor_lines(const std::string& err) {
    // The file part may hold no colon, which suits the relative paths used here. Line number 0 is
    // accepted.
    static const std::regex gnu("^[^:]+:[0-9]+: (error|warning): .+$");
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, gnu)) << line;
}

struct failure_case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* source;  // the path given on the command line
    // The complete standard error, with the final newline and the errors in the order they are
    // written.
    const char* expected_err;
};

const failure_case failures[] = {
    {"undefined label with a close one",
     {{"prog.s", " ORG $1000\nCOUNTER LDA #1\n LDA COUNTR\n RTS\n"}},
     "prog.s",
     "prog.s:3: error: undefined label 'COUNTR'; did you mean 'COUNTER'?\n"},
    {"undefined label in an include of a folder",
     {{"src/prog.s", " ORG $1000\n PUT lib.s\n RTS\n"}, {"src/lib.s", "* library\n JSR NOWHERE\n"}},
     "src/prog.s",
     "src/lib.s:2: error: undefined label 'NOWHERE'\n"},
    {"unknown mnemonic",
     {{"prog.s", " ORG $1000\n LDX #1\n FOO $12\n RTS\n"}},
     "prog.s",
     "prog.s:3: error: unknown opcode 'FOO'\n"},
    {"unknown words with close ones, a directive and a data directive",
     {{"prog.s", " ORG $1000\n LDX #1\n ANOPP\n HEXX 00\n RTS\n"}},
     "prog.s",
     "prog.s:3: error: unknown opcode 'ANOPP'; did you mean 'ANOP'?\n"
     "prog.s:4: error: unknown opcode 'HEXX'; did you mean 'HEX'?\n"},
    {"unknown word with a close one in the second segment of a link",
     {{"build.s", " DSK prog\n ASM one.s\n ASM two.s\n"}, {"one.s", " RTS\n"}, {"two.s", " ORG $1000\n ANOPP\n"}},
     "build.s",
     "two.s:2: error: unknown opcode 'ANOPP'; did you mean 'ANOP'?\n"},
    {"address mode the mnemonic lacks",
     {{"prog.s", " ORG $1000\n STX $1234,X\n"}},
     "prog.s",
     "prog.s:2: error: 'STX' has no address mode for operand '$1234,X'\n"},
    {"missing include, at the PUT line",
     {{"src/prog.s", " ORG $1000\n LDA #1\n PUT missing.s\n RTS\n"}},
     "src/prog.s",
     "src/prog.s:3: error: include 'missing.s' not found\n"},
    {"missing macro file, at the USE line",
     {{"prog.s", " ORG $1000\n USE lib.Macs\n RTS\n"}},
     "prog.s",
     "prog.s:2: error: macro file 'lib.Macs.s' not found\n"},
    {"missing FIN, at the DO line left open",
     {{"prog.s", " ORG $1000\n DO 1\n LDA #1\n DO 0\n LDA #2\n FIN\n RTS\n"}},
     "prog.s",
     "prog.s:2: error: DO without FIN\n"},
    {"macro parameter the call does not give",
     {{"prog.s", " ORG $1000\nMOVW MAC\n LDA ]1\n STA ]2\n <<<\n MOVW $12\n RTS\n"}},
     "prog.s",
     "prog.s:6: error: macro 'MOVW' uses ]2 but the call gives 1 parameter\n"},
    {"branch out of range",
     {{"prog.s", " ORG $1000\nTOP LDA #1\n DS 200\n BNE TOP\n RTS\n"}},
     "prog.s",
     "prog.s:4: error: branch target 'TOP' out of range (-204 bytes away, reach is -128 to 127)\n"},
    {"duplicate label, at the second definition",
     {{"prog.s", " ORG $1000\nHERE LDA #1\nHERE RTS\n"}},
     "prog.s",
     "prog.s:3: error: duplicate label 'HERE' (first defined at prog.s:2)\n"},
    {"link-file directive out of place",
     {{"build.s", " DSK prog\n KND $1100\n ASM prog.s\n"}, {"prog.s", " RTS\n"}},
     "build.s",
     "build.s:2: error: link-file directive KND needs an ASM line before it\n"
     "build.s:0: error: Impossible to load Link file 'build.s'\n"},
    {"link-file directive with a bad value",
     {{"build.s", " TYP $06\n DSK prog\n ORG $1000000\n ASM prog.s\n"}, {"prog.s", " RTS\n"}},
     "build.s",
     "build.s:3: error: invalid link-file line 'ORG $1000000'\n"
     "build.s:0: error: Impossible to load Link file 'build.s'\n"},
    {"link file without a segment",
     {{"build.s", " TYP $06\n DSK prog\n ORG $1000\n"}},
     "build.s",
     "build.s:0: error: no ASM line names a segment\n"
     "build.s:0: error: Impossible to load Link file 'build.s'\n"},
    {"external label no segment defines",
     {{"build.s", " DSK prog\n ASM one.s\n"}, {"one.s", " REL\n EXT GONE\n JSL GONE\n RTL\n"}},
     "build.s",
     "one.s:2: error: external label 'GONE' is not a global label of any segment\n"},
};

TEST(gnu_diagnostics, every_common_failure_names_its_line_and_leaves_stdout_alone) {
    for (const failure_case& c : failures) {
        SCOPED_TRACE(c.name);
        // Two folders with the same files keep the output of the first run out of the second one's
        // snapshot.
        temp_folder plain_folder("diag_plain"), gnu_folder("diag_gnu");
        for (const auto& [name, text] : c.files) {
            plain_folder.write(name, text);
            gnu_folder.write(name, text);
        }
        run_output plain = run_in(plain_folder, {"-Q", c.source});
        run_output gnu = run_in(gnu_folder, {"-Q", "--diagnostics=gnu", c.source});
        EXPECT_EQ(1, gnu.exit_code);
        EXPECT_EQ(plain.exit_code, gnu.exit_code);
        EXPECT_EQ(plain.out, gnu.out);
        // The option may neither add a file nor change one, also when the run fails.
        EXPECT_EQ(plain.files, gnu.files);
        // Without the option the errors go to standard output alone.
        EXPECT_EQ("", plain.err);
        EXPECT_EQ(c.expected_err, gnu.err);
        expect_editor_lines(gnu.err);
    }
}

// A misused option stops the run before any source is named: the program
// stands for the file.
TEST(gnu_diagnostics, misused_option_is_named_by_the_program) {
    temp_folder folder("diag_option");
    // -D is the last argument, so no name can follow it.
    run_output r = run_in(folder, {"--diagnostics=gnu", "-D"});
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ("asm816:0: error: Option -D needs NAME or NAME=VALUE\n", r.err);
}

const char* const warned_program =
    " ORG $1000\n"
    " MX %11\n"
    "START LDA $E12000\n"
    " LDA #300\n"
    " LDX #-1\n"
    "MOVW MAC\n"
    " LDA ]1\n"
    " <<<\n"
    " MOVW $12;$34\n"
    " LDA END-START\n"
    " LDA #END-START\n"
    "SPARE NOP\n"
    "END RTS\n";

TEST(warnings, console_and_editor_lines_without_changing_the_bytes) {
    temp_folder plain_folder("warn_plain"), warned_folder("warn_on");
    plain_folder.write("prog.s", warned_program);
    warned_folder.write("prog.s", warned_program);
    run_output plain = run_in(plain_folder, {"-Q", "prog.s"});
    // The odd case of -wunused and --DIAGNOSTICS=GNU is part of the test: options are recognised
    // in either case.
    run_output warned = run_in(warned_folder, {"-W", "-Q", "-wunused", "--DIAGNOSTICS=GNU", "prog.s"});

    // Warnings alone do not make the run fail.
    EXPECT_EQ(0, warned.exit_code);
    EXPECT_EQ(plain.files, warned.files);
    EXPECT_EQ("", plain.err);
    EXPECT_EQ(std::string::npos, plain.out.find("[Warning]"));
    // In the first text $E12000 loses its bank $E1 and leaves $2000; in the second 300 is $12C, of
    // which 8 bits keep $2C.
    const std::string lines[] = {
        "absolute addressing drops bank $E1 of operand '$E12000' (assembled as $2000)",
        "immediate value 300 ($12C) is wider than the accumulator in force (8 bits); assembled as $2C",
        "macro 'MOVW' is called with 2 parameters but its body uses only up to ]1",
        "operand 'END-START' has no '#' but is an immediate value, not an address (its labels are even in number)",
        "label 'SPARE' is never used",
    };
    // Line numbers in warned_program, paired by index with the texts above; a line added to the
    // program moves them.
    const int numbers[] = {3, 4, 9, 10, 12};
    std::string err;
    for (size_t i = 0; i < std::size(lines); ++i) {
        // The console text is searched for, so other output may surround it.
        EXPECT_NE(std::string::npos, warned.out.find("    [Warning] " + lines[i] + " (line " +
                                                     std::to_string(numbers[i]) + ", file 'prog.s')\n"))
            << lines[i];
        // Standard error is compared as a whole further down, so here the order of the two arrays
        // matters.
        err += "prog.s:" + std::to_string(numbers[i]) + ": warning: " + lines[i] + "\n";
    }
    EXPECT_EQ(err, warned.err);
    expect_editor_lines(warned.err);
}

TEST(warnings, each_option_alone) {
    temp_folder folder("warn_each");
    folder.write("prog.s", warned_program);
    run_output w = run_in(folder, {"-Q", "-W", "prog.s"});
    // -W by itself writes to the console only; the editor lines need --diagnostics=gnu.
    EXPECT_EQ("", w.err);
    EXPECT_NE(std::string::npos, w.out.find("[Warning] immediate value 300"));
    // -W does not bring the unused labels along, and -Wunused below does not bring the other
    // warnings.
    EXPECT_EQ(std::string::npos, w.out.find("never used"));
    run_output unused = run_in(folder, {"-Q", "-Wunused", "prog.s"});
    EXPECT_NE(std::string::npos, unused.out.find("[Warning] label 'SPARE' is never used"));
    EXPECT_EQ(std::string::npos, unused.out.find("immediate value"));
    // START and END are used (END-START), MOVW is a macro, not a label.
    EXPECT_EQ(std::string::npos, unused.out.find("'START'"));
    EXPECT_EQ(std::string::npos, unused.out.find("'END'"));
}

// Forms that say what they mean draw no warning: byte selectors, signed
// bytes, BRK and COP signatures, a body that reads the count ]0, "!" before
// an address, and an address in the code's own bank.
TEST(warnings, none_for_forms_that_say_what_they_mean) {
    temp_folder folder("warn_none");
    // The second MX matters: with %00 in force the accumulator is 16 bits wide and #$FFFF fits,
    // while under %11 it would be too wide, as 300 is in warned_program. TOP lies in bank $E1 like
    // the code that reads it, so no bank is lost there.
    folder.write("prog.s",
                 " ORG $E12000\n"
                 " MX %11\n"
                 "TOP LDA #<$123456\n"
                 " LDA #>$123456\n"
                 " LDA #^$123456\n"
                 " LDX #-1\n"
                 " BRK $00\n"
                 " COP $01\n"
                 " REP #$30\n"
                 " MX %00\n"
                 " LDA #$FFFF\n"
                 " LDA !$E01000\n"
                 " LDA TOP\n"
                 " JMP TOP\n"
                 "BYTES MAC\n"
                 " DB ]0\n"
                 " <<<\n"
                 " BYTES 1;2;3\n");
    run_output r = run_in(folder, {"-Q", "-W", "--diagnostics=gnu", "prog.s"});
    EXPECT_EQ(0, r.exit_code) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("[Warning]")) << r.out;
    // With the gnu form on, a warning would show up here as well as on the console.
    EXPECT_EQ("", r.err);
}

}  // namespace

// The command line read into one record: the options, the paths, and what a
// misused option did wrong.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

struct run_options {
    int verbosity = 0;                     // -V gives 1, -Q gives -1; the last one wins
    std::vector<std::string> positional;   // [macro folder,] source file
    bool too_many_paths = false;           // a third positional argument was met
    bool show_help = false;                // -h or --help
    bool show_version = false;             // --version
    std::vector<name_definition> definitions;  // -D, in command-line order
    std::string dependency_file;           // -M FILE
    std::string symbol_file;               // --symbols FILE
    bool diagnostics_gnu = false;          // --diagnostics=gnu
    bool warnings = false;                 // -W
    bool warn_unused = false;              // -Wunused
    std::string error;                     // set when an option is misused
};

// Reads args[1..]. Option names are compared without regard to case; any
// other argument, one beginning with "-" included, is a positional argument.
// Reading stops at -h, --help or --version, at a misused option, and at a
// third positional argument.
run_options parse_options(const std::vector<std::string>& args);

// The text printed by -h and --help, naming the program as `program`.
std::string help_text(const std::string& program);

// "asm816 <version>", the line --version prints.
std::string version_line();

// The version text of the banner and of --version.
const char* program_version();

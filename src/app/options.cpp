/*
 * Turns the argument vector into a run_options record and supplies the help and version texts.
 * parse_options walks the arguments once and offers each to read_option, which either takes it,
 * along with its value if it needs one, or declines it, so that it lands among the positional
 * paths. The helpers report misuse by filling options.error and returning false, which read_option
 * turns into its stop flag. Nothing is printed here: the caller finds the outcome in the record.
 */
#include "app/options.h"

#include <strings.h>

#include "store/message.h"

namespace {

bool is_option(const std::string& arg, const char* name) { return strcasecmp(arg.c_str(), name) == 0; }

// `length` must be the length of `name`. The strict comparison demands text after the prefix, so a
// bare "-D" does not match, while "-DLEVEL=2" does.
bool starts_with_option(const std::string& arg, const char* name, size_t length) {
    return arg.size() > length && strncasecmp(arg.c_str(), name, length) == 0;
}

bool has_blank(const std::string& text) { return text.find_first_of(" \t") != std::string::npos; }

// "NAME" or "NAME=VALUE"; NAME may not be a local or variable label, and
// neither part may hold a blank, since a source line could not hold it.
bool read_definition(const std::string& text, run_options& options) {
    // Only the first "=" splits: "A=B=C" gives the name A and the value "B=C". Without one, substr
    // takes the whole text as the name.
    size_t equal = text.find('=');
    name_definition definition;
    definition.name = text.substr(0, equal);
    definition.value = equal == std::string::npos ? "1" : text.substr(equal + 1);
    const std::string& name = definition.name;
    // "NAME=" is refused for its empty value, unlike a plain "NAME", which has already been given
    // 1.
    if (name.empty() || name[0] == ':' || name[0] == ']' || has_blank(name) || definition.value.empty() ||
        has_blank(definition.value)) {
        options.error = str_printf(
            "Option -D takes NAME or NAME=VALUE, without blanks and with a NAME that is not a local or variable "
            "label, not '%s'",
            text.c_str());
        return false;
    }
    // `name` refers into `definition`, so the move has to come after its last use. A repeated NAME
    // is appended again, not merged.
    options.definitions.push_back(std::move(definition));
    return true;
}

// The argument after an option that takes one; false when there is none.
bool take_value(const std::vector<std::string>& args, size_t& i, const char* option, std::string& value,
                run_options& options) {
    // An empty argument counts as a missing one. The value is not compared with the option names,
    // so "-M -V" takes "-V" as the file name.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        options.error = str_printf("Option %s needs a file name", option);
        return false;
    }
    // Leaves i on the value, so that the loop in parse_options steps past it.
    value = args[++i];
    return true;
}

// Reads the option at args[i] (moving i past its value); false when args[i]
// is no option, or when reading must stop.
bool read_option(const std::vector<std::string>& args, size_t& i, run_options& options, bool& stop) {
    const std::string& arg = args[i];
    stop = false;
    if (is_option(arg, "-V")) {
        options.verbosity = 1;
    } else if (is_option(arg, "-Q")) {
        options.verbosity = -1;
    } else if (is_option(arg, "-h") || is_option(arg, "--help")) {
        options.show_help = stop = true;
    } else if (is_option(arg, "--version")) {
        options.show_version = stop = true;
    } else if (is_option(arg, "-D")) {
        // An empty argument after -D gets through here and is refused by read_definition for its
        // empty name.
        if (i + 1 < args.size()) {
            stop = !read_definition(args[++i], options);
        } else {
            options.error = "Option -D needs NAME or NAME=VALUE";
            stop = true;
        }
    } else if (starts_with_option(arg, "-D", 2)) {
        // Reached only when more text follows -D. The prefix matches in either case but the name
        // keeps its own: "-dLevel=2" defines Level as 2.
        stop = !read_definition(arg.substr(2), options);
    } else if (is_option(arg, "-M")) {
        stop = !take_value(args, i, "-M", options.dependency_file, options);
    } else if (is_option(arg, "--symbols")) {
        // Whole-string comparison, so the forms with "=" fall through to the next two branches.
        stop = !take_value(args, i, "--symbols", options.symbol_file, options);
    } else if (is_option(arg, "--symbols=")) {
        // The prefix test below needs at least one character after "=", so without this branch
        // "--symbols=" would be taken for a path.
        options.error = "Option --symbols needs a file name";
        stop = true;
    } else if (starts_with_option(arg, "--symbols=", 10)) {
        options.symbol_file = arg.substr(10);
    } else if (is_option(arg, "-W")) {
        options.warnings = true;
    } else if (is_option(arg, "-Wunused")) {
        options.warn_unused = true;
    } else if (is_option(arg, "--diagnostics=gnu")) {
        options.diagnostics_gnu = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

run_options parse_options(const std::vector<std::string>& args) {
    run_options options;
    for (size_t i = 1; i < args.size(); ++i) {
        bool stop = false;
        if (read_option(args, i, options, stop)) {
            // Arguments after the stopping one stay unread: in "--help -D" the incomplete -D
            // raises no error.
            if (stop) break;
            continue;
        }
        options.positional.push_back(args[i]);
        // The third path has already been stored, so `positional` holds three entries when the
        // flag is set.
        if (options.positional.size() > 2) {
            options.too_many_paths = true;
            break;
        }
    }
    return options;
}

const char* program_version() { return ASM816_VERSION; }

// The std::string comes first because two plain C strings cannot be joined with +.
std::string version_line() { return std::string("asm816 ") + program_version() + "\n"; }

// Only the program name varies. The option list is fixed text, so a change in read_option has to
// be carried over here by hand.
std::string help_text(const std::string& program) {
    return "Usage: " + program +
           " [options] [<macro_folder>] <source_file>\n"
           "\n"
           "Assembles a 65816 source file, or the segments a link file names, and writes\n"
           "the output files into the folder of <source_file>. Macro files named by USE\n"
           "lines are looked for in <macro_folder> first. Options are accepted in any\n"
           "letter case and anywhere on the line.\n"
           "\n"
           "  -V                 verbose: also write the listing <name>_Output.txt of every segment\n"
           "  -Q                 quiet: leave out the stage lines; the last of -V and -Q wins\n"
           "  -D NAME[=VALUE]    give NAME the value VALUE (1 when left out), in place of the\n"
           "                     value of the sources' own EQU or = line for NAME, or as a new\n"
           "                     equate when they have none; also -DNAME[=VALUE]; repeatable;\n"
           "                     applies to every segment of a link file\n"
           "  -M FILE            after a successful run, write FILE for make or ninja: every\n"
           "                     output file depends on the master, the includes, the binary\n"
           "                     includes, the macro files, the sources of a link file and\n"
           "                     an input ROM copied into an output ROM\n"
           "  --symbols FILE     after a successful run, write every global label, equate and\n"
           "                     entry to FILE as a [labels] section of \"BB:AAAA NAME\" lines,\n"
           "                     sorted by address; for an OMF file the addresses are relative\n"
           "                     to the segment, and each segment's lines follow a line\n"
           "                     \"; segment NN NAME\"\n"
           "  -W                 warn about operands that lose their bank byte, immediates\n"
           "                     wider than the register, macro calls with unused parameters,\n"
           "                     and label differences taken as immediates\n"
           "  -Wunused           warn about labels defined and never used (alone or with -W)\n"
           "  --diagnostics=gnu  also write every error and warning to standard error as\n"
           "                     \"file:line: error: text\" or \"file:line: warning: text\"\n"
           "  -h, --help         print this summary and stop\n"
           "  --version          print the version and stop\n"
           "\n"
           "Exit code 0 when every output was written, 1 otherwise.\n";
}

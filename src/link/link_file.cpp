// Recognising a link file and reading it into a project: every directive in
// file order, then the choice of the output mode and its checks.
#include <new>
#include <strings.h>

#include "link/link_file.h"
#include "link/link_file_parse.h"
#include "link/project.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using link_file::outcome;

namespace {

bool is_skipped(const source_line& line) { return line.type == line_type::comment || line.type == line_type::empty; }

// The words whose handlers refuse a line when no segment exists yet. A new directive of that kind
// must be added here too, or its refusal is reported as an unknown directive.
bool needs_segment(const std::string& word) {
    for (const char* name : {"DS", "KND", "ALI", "LNA", "SNA"})
        if (strcasecmp(word.c_str(), name) == 0) return true;
    return false;
}

// A failure of the link file as a whole: line 0 of the link file.
void report_link_error(std::string text) { report_diagnostic(severity::error, diagnostic_of_run(std::move(text))); }

// A refused outcome carries no reason, so the reason is worked out again from the word and from
// whether the project has a segment.
void report_refused(const omf_project& project, const source_line& line) {
    if (project.segments.empty() && needs_segment(line.opcode)) {
        console() << str_printf(
            "     => Error, The directive %s is valid but a previous directive ASM is missing in the Link file.\n",
            line.opcode.c_str());
        report_error_at(line, str_printf("link-file directive %s needs an ASM line before it", line.opcode.c_str()));
    } else {
        console() << str_printf("     => Error, Invalid Link file : Unknown directive found (%s) at line %d.\n",
                                line.opcode.c_str(), line.line_number);
        report_error_at(line, str_printf("unknown link-file directive '%s'", line.opcode.c_str()));
    }
}

// The result is false in every case, so that a check can report the name and fail in one
// expression.
bool report_bad_name(const std::string& name) {
    console() << str_printf(
        "     => Error, Bad Link file name '%s' : Invalid Prodos file name (15 chars max, letters/numbers/. "
        "allowed).\n",
        name.c_str());
    report_link_error(
        str_printf("output file name '%s' is not a ProDOS name (at most 15 letters, digits or dots)", name.c_str()));
    return false;
}

// Named binary files and ROM patches: ProDOS names, an ORG for every file,
// and every segment inside an output file (a segment before the first DSK
// or SEG would have no start address and no output to go to).
bool check_named_binary(const omf_project& p) {
    for (const auto& name : p.file_names)
        if (!is_prodos_name(name)) return report_bad_name(name);
    // A new file starts with an ORG of -1, so a negative value means that no ORG line was read;
    // ORG 0 is valid.
    for (int i = 0; i < p.file_count; ++i)
        if (p.file_orgs[static_cast<size_t>(i)] < 0) {
            console() << str_printf("     => Error, Invalid Link file : Directive ORG is missing for File #%d.\n", i + 1);
            report_link_error(str_printf("output file %d has no ORG", i + 1));
            return false;
        }
    // The index is the number of files declared when the ASM line was read, so 0 means none came
    // before it and 1 means the first file.
    for (const auto& segment : p.segments)
        if (segment->file_index == 0) {
            console() << str_printf(
                "     => Error, Invalid Link file : Segment '%s' is declared before the first DSK or SEG "
                "directive.\n",
                segment->source_path.c_str());
            report_link_error(
                str_printf("segment '%s' comes before the first DSK or SEG line", segment->source_path.c_str()));
            return false;
        }
    return true;
}

bool check_omf(const omf_project& p) {
    if (p.file_count > 1) {
        console() << "     => Error, Invalid Link file : Too many DSK directives (only one for an OMF File).\n";
        report_link_error("more than one DSK line for an OMF file");
        return false;
    }
    if (p.file_count == 0) {
        console() << "     => Error, Invalid Link file : Directive DSK is missing (Target OMF File name).\n";
        report_link_error("no DSK line names the OMF file");
        return false;
    }
    // The two checks above leave exactly one file, which is what makes front() valid here and in
    // the name check below.
    if (p.file_orgs.front() >= 0) {
        console() << "     => Error, Invalid Link file : Directive ORG is not allowed (Target is a Relocatable OMF "
                     "File).\n";
        report_link_error("ORG is not allowed for a relocatable OMF file");
        return false;
    }
    return is_prodos_name(p.file_names.front()) || report_bad_name(p.file_names.front());
}

// Binary when the file type is $06 or a MAP was read, OMF otherwise.
bool choose_output_mode(omf_project& p) {
    // Both tests are needed: a MAP line sets the type to $06 itself, but a later TYP line can
    // change it again, and the sections still call for binary output.
    if (p.file_type == 0x06 || !p.rom_sections.empty()) {
        p.omf_output = 0;
        p.binary_output = 1;
        // Binary output cancels an XPL line, wherever it stood in the file.
        p.express_load = 0;
        // Without a DSK or SEG line the output is binary but not named, and the checks of names,
        // ORGs and file indexes are skipped.
        p.named_binary = p.file_count > 0 ? 1 : 0;
        return !p.named_binary || check_named_binary(p);
    }
    p.omf_output = 1;
    p.binary_output = 0;
    p.named_binary = 0;
    return check_omf(p);
}

// Stops at the first line that is not applied: the report is made while the line is at hand, then
// the project is freed and null returned.
std::unique_ptr<omf_project> read_link_file(const source_file& file) {
    auto project = std::make_unique<omf_project>();
    // The type that stands unless a TYP or MAP line replaces it.
    project->file_type = 0xB3;
    link_file::parse_state state{*project};

    for (const source_line* line = file.first_line; line; line = line->next) {
        if (is_skipped(*line)) continue;
        // Handlers receive only the operand, so those that print a line number take it from the
        // state.
        state.line_number = line->line_number;
        outcome result = link_file::apply_directive(state, *line);
        if (result == outcome::refused) report_refused(*project, *line);
        // The handler has already printed its own message to the console; this adds the diagnostic
        // that carries the line.
        if (result == outcome::failed)
            report_error_at(*line,
                            str_printf("invalid link-file line '%s %s'", line->opcode.c_str(), line->operand.c_str()));
        if (result != outcome::applied) {
            free_project(project);
            return nullptr;
        }
    }

    // The mode depends on TYP, MAP, DSK and ORG lines that may come in any order, so it can be
    // chosen only after the last line.
    if (!choose_output_mode(*project)) {
        free_project(project);
        return nullptr;
    }
    if (project->segments.empty()) {
        console() << "     => Error, Invalid Link file : No Segment defined (use ASM directive).\n";
        report_link_error("no ASM line names a segment");
        free_project(project);
        return nullptr;
    }
    // Later code can then read both names without a null test. This has to wait until all lines
    // are read, because a null name is how set_name knows that none was given yet.
    for (auto& segment : project->segments) {
        if (!segment->load_name) segment->load_name = std::make_unique<std::string>();
        if (!segment->segment_name) segment->segment_name = std::make_unique<std::string>();
    }
    return project;
}

}  // namespace

// One word that is no directive makes the whole file a source. A file of nothing but comments and
// empty lines passes, and parse_link_file then refuses it for its missing DSK line.
bool is_link_file(const source_file& file) {
    if (!file.first_line) return false;
    for (const source_line* line = file.first_line; line; line = line->next)
        if (!is_skipped(*line) && !link_file::is_link_word(line->opcode)) return false;
    return true;
}

// Memory running out while the project is built is reported like any other
// refusal of the link file.
std::unique_ptr<omf_project> parse_link_file(const source_file& file) {
    // Unwinding destroys the half-built project through its unique_ptr before the handler runs, so
    // nothing is left to free there.
    try {
        return read_link_file(file);
    } catch (const std::bad_alloc&) {
        console() << "     => Error, Impossible to allocate memory to process Link file.\n";
        report_link_error("out of memory while reading the link file");
        return nullptr;
    }
}

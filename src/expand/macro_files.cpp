// Macro files: the test that tells a USE of a macro file from a USE of a
// source, and the reading of macro files into tab_macro and tab_equivalence.
#include <new>
#include <strings.h>

#include "expand/expansion.h"
#include "expand/macro_definitions.h"
#include "expand/macros.h"
#include "source/file_lookup.h"
#include "source/source_file.h"
#include "source/text_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

bool ends_with_nocase(const std::string& text, const char* tail) {
    const size_t length = std::char_traits<char>::length(tail);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

// The text after the last folder separator ("/", "\" or ":").
std::string file_part(const std::string& name) {
    const size_t cut = name.find_last_of("/\\:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string with_source_suffix(const std::string& name) {
    return ends_with_nocase(name, ".s") ? name : name + ".s";
}

std::unique_ptr<source_file> load_examined_file(const std::string& path) {
    const std::string found = find_file(path);
    if (found.empty()) return nullptr;
    return load_source_file(found, file_part(found), 0);
}

// A file that loads is a macro file when one of its statement lines is a MAC.
bool holds_mac_line(const source_file& file) {
    for (const source_line* line = file.first_line; line; line = line->next) {
        if (line->type == line_type::comment || line->type == line_type::empty) continue;
        if (opcode_is(*line, "MAC")) return true;
    }
    return false;
}

void add_file_equivalence(const macro_line& fields, omf_segment& segment) {
    std::unique_ptr<equivalence> entry;
    try {
        entry = std::make_unique<equivalence>();
    } catch (const std::bad_alloc&) {
        raise_error("Impossible to allocate memory for structure equivalence");
    }
    try {
        entry->name = fields.label;
        entry->value = fields.operand;
    } catch (const std::bad_alloc&) {
        raise_error("Impossible to allocate memory for 'name' from structure equivalence");
    }
    table_add(segment.tab_equivalence, std::move(entry));
}

// The places a macro file named by a USE line is read from, in order (with
// no macro folder, the first is the working folder). The last two cover a USE operand that names a sub-folder of the source folder,
// where the macro-file test may have found it.
std::vector<std::string> macro_file_paths(const std::string& macro_folder, const std::string& file_name,
                                          const source_line& use_line) {
    const std::string& source_folder = get_parameter().source_folder;
    std::vector<std::string> paths;
    paths.push_back(macro_folder + file_name);
    paths.push_back(source_folder + file_name);
    if (file_part(use_line.operand) != use_line.operand) {
        paths.push_back(source_folder + use_line.operand);
        paths.push_back(source_folder + with_source_suffix(use_line.operand));
    }
    return paths;
}

void read_macro_text(const std::string& text, const std::string& file_name, omf_segment& segment) {
    macro_collector collector;
    size_t start = 0;
    for (int line_number = 1; start <= text.size(); ++line_number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + start, end - start);
        start = end + 1;
        if (raw.empty() || raw[0] == ';' || raw[0] == '*') continue;
        line_fields split = split_line(raw);
        macro_line fields{split.label, split.opcode, split.operand, split.comment};
        if (collect_definition_line(collector, fields, file_name, line_number, segment)) continue;
        const bool is_equate = fields.opcode == "=" || strcasecmp(fields.opcode.c_str(), "EQU") == 0;
        if (is_equate && !fields.label.empty()) add_file_equivalence(fields, segment);
    }
    // A definition still open at the end of the file is dropped with the collector.
}

}  // namespace

bool is_macro_file(const std::string& file_name, const std::string& source_folder, const std::string& macro_folder) {
    if ((file_name.size() > 7 && ends_with_nocase(file_name, ".Macs.s")) ||
        (file_name.size() > 5 && ends_with_nocase(file_name, ".Macs")))
        return true;
    std::unique_ptr<source_file> file = load_examined_file(source_folder + file_name);
    if (!file) file = load_examined_file(source_folder + file_name + ".s");
    // An empty macro folder leaves the bare name: the working folder.
    if (!file) file = load_examined_file(macro_folder + with_source_suffix(file_part(file_name)));
    if (!file || file->text.empty()) return true;
    return holds_mac_line(*file);
}

void load_used_macro_files(const std::string& macro_folder, omf_segment& segment) {
    const std::string& source_folder = get_parameter().source_folder;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (line->type != line_type::unknown || !opcode_is(*line, "USE") || line->operand.empty()) continue;
        if (!is_macro_file(line->operand, source_folder, macro_folder)) continue;
        const std::string name = with_source_suffix(file_part(line->operand));
        console() << str_printf("        - %s\n", name.c_str());
        load_macro_file(macro_folder, name, *line, segment);
    }
}

// The file's text is a local string: a raise while it is read releases it
// on the way out, so it needs no registration with the segment. The macros
// own copies of their texts.
void load_macro_file(const std::string& macro_folder, const std::string& file_name, const source_line& use_line,
                     omf_segment& segment) {
    std::string text;
    bool found = false;
    for (const std::string& path : macro_file_paths(macro_folder, file_name, use_line))
        if ((found = read_text_file(path, text))) break;
    if (!found) {
        const std::string source_name = use_line.file ? use_line.file->name : std::string();
        raise_error(str_printf("Macro file '%s' not found (Source file '%s', line %d : use %s)", file_name.c_str(),
                               source_name.c_str(), use_line.line_number, use_line.operand.c_str()),
                    diagnostic_at(use_line, str_printf("macro file '%s' not found", file_name.c_str())));
    }
    read_macro_text(text, file_name, segment);
}

#include <strings.h>

#include "expand/macros.h"
#include "source/file_lookup.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

std::string display_name_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool ends_with_dot_s(const std::string& name) {
    return name.size() >= 2 && strcasecmp(name.c_str() + name.size() - 2, ".s") == 0;
}

// An include named from the root is used as written; any other is looked
// for in the folder of the segment's source.
std::string include_path_of(const std::string& name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return name;
    return get_parameter().source_folder + name;
}

// Loads the file named by a PUT, USE or PUTBIN line; raises when it cannot.
std::unique_ptr<source_file> load_include(const source_line& line, int number) {
    std::string name = line.operand;
    std::string path = include_path_of(name);
    if (opcode_is(line, "PUTBIN")) {
        console() << str_printf("        - %s\n", name.c_str());
        std::unique_ptr<source_file> file = load_binary_file(path, name, number);
        if (!file)
            raise_error(str_printf("Impossible to open Binary file '%s'", path.c_str()),
                        diagnostic_at(line, str_printf("binary include '%s' not found", name.c_str())));
        return file;
    }
    if (!file_exists(path) && name.size() >= 3 && !ends_with_dot_s(name)) {
        name += ".s";
        path += ".s";
    }
    console() << str_printf("        - %s\n", name.c_str());
    std::unique_ptr<source_file> file = load_source_file(path, name, number);
    if (!file)
        raise_error(str_printf("Impossible to open Source file '%s'", path.c_str()),
                    diagnostic_at(line, str_printf("include '%s' not found", name.c_str())));
    return file;
}

// The word of an include line (PUT, PUTBIN or USE with an operand), or none.
// An opcode that starts with neither P nor U (in either case) is passed
// over without a look-up: that is nearly every line.
op_id include_word(const source_line& line) {
    if (line.operand.empty() || line.opcode.empty()) return op_id::none;
    const char first = static_cast<char>(line.opcode[0] & 0xDF);
    if (first != 'P' && first != 'U') return op_id::none;
    const op_id op = op_of(line.opcode);
    return op == op_id::put || op == op_id::putbin || op == op_id::use ? op : op_id::none;
}

}  // namespace

// Includes do not nest: only the master file's own lines are looked at, and
// the walk steps over the lines it splices in.
void load_segment_sources(const std::string& master_path, const std::string& macro_folder, omf_segment& segment,
                          std::unique_ptr<source_file> loaded_master) {
    std::string master_name = display_name_of(master_path);
    console() << str_printf("        - %s\n", master_name.c_str());
    std::unique_ptr<source_file> loaded = std::move(loaded_master);
    if (!loaded) loaded = load_source_file(master_path, master_name, 1);
    if (!loaded)
        raise_error(str_printf("Impossible to load Source file '%s'", master_path.c_str()),
                    diagnostic_of_run(str_printf("cannot read source file '%s'", master_path.c_str())));
    loaded->number = 1;
    source_file* master = loaded.get();
    set_source_files(segment, std::move(loaded));

    int number = 1;
    for (source_line* line = master->first_line; line;) {
        source_line* following = line->next;
        const op_id include = include_word(*line);
        if (include != op_id::none &&
            !(include == op_id::use && is_macro_file(line->operand, get_parameter().source_folder, macro_folder))) {
            std::unique_ptr<source_file> file = load_include(*line, ++number);
            source_file* included = file.get();
            add_source_file(segment, std::move(file));
            if (included->first_line) insert_lines_after(*line, *included->first_line, *included->last_line);
        }
        line = following;
    }

    int index = 0;
    for (source_line* line = master->first_line; line; line = line->next) line->index = ++index;
}

// The file-information record: one line per output file of the folder, with
// the ProDOS attributes of that file. Linux has no hidden attribute, so the
// record is an ordinary file there; its name and content are the same as
// everywhere.
//
// The record is read when a run first adds a line and written once when the
// run is done with it. In between it is kept as the lines it would hold, with
// a set of those lines and an index by file name, so that each added line
// costs the same however long the record is.
#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "output/binary_file.h"
#include "output/output_file.h"
#include "source/text_file.h"
#include "store/message.h"
#include "store/store.h"

namespace fs = std::filesystem;

namespace {

const char* const record_name = "_FileInformation.txt";

}  // namespace

// The record of one folder while lines are added to it. `kept` are the lines
// written before the newest one, in order (a line dropped since is marked in
// `dropped`); the newest line, `newest`, is written last. Lines are compared
// without regard to case, through `folded`.
struct file_information_hold {
    std::string path;
    bool loaded = false;
    bool remove_first = false;  // the record could not be read: it is replaced
    bool bare_newest = false;   // a record made from nothing holds its line without line end
    bool has_newest = false;
    std::string newest;
    std::vector<std::string> kept;
    std::vector<bool> dropped;
    std::unordered_set<std::string> folded;                             // every kept line
    std::unordered_map<std::string, std::vector<size_t>> by_file_name;  // positions in `kept`
    std::vector<size_t> without_name;                                   // lines without "="
};

namespace {

std::string information_line(const std::string& key, const omf_project& project) {
    const char* folder_info = "000000000000000000000000000000000000";
    return str_printf("%s=Type(%02X),AuxType(%04X),VersionCreate(%02X),MinVersion(%02X),Access(%02X),"
                      "FolderInfo1(%s),FolderInfo2(%s)",
                      key.c_str(), project.file_type, project.aux_type, 0x70, 0xBE, 0xE3, folder_info, folder_info);
}

// A text that two lines share exactly when they are equal without regard to
// case; as with the C comparison, text after a zero byte does not count, but
// the length does.
std::string folded_text(std::string_view text) {
    size_t zero = text.find('\0');
    std::string folded(text.substr(0, zero));
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (zero != std::string_view::npos) folded += '\0' + std::to_string(text.size());
    return folded;
}

// Appends a line as a read of the record takes it in: a repeat (any case)
// of a line already kept is left out.
void keep_line(file_information_hold& hold, std::string line) {
    if (!hold.folded.insert(folded_text(line)).second) return;
    size_t equal = line.find('=');
    size_t position = hold.kept.size();
    if (equal == std::string::npos)
        hold.without_name.push_back(position);
    else
        hold.by_file_name[folded_text(std::string_view(line).substr(0, equal))].push_back(position);
    hold.kept.push_back(std::move(line));
    hold.dropped.push_back(false);
}

// The lines of a record's text: blank lines left out, lines taken whole
// however long; a last line without line end counts from two characters.
void keep_lines_of(file_information_hold& hold, const std::string& text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (next - start > 1) keep_line(hold, text.substr(start, (end == std::string::npos ? next : end) - start));
        start = next;
    }
}

void drop_line(file_information_hold& hold, size_t position) {
    if (hold.dropped[position]) return;
    hold.dropped[position] = true;
    hold.folded.erase(folded_text(hold.kept[position]));
}

// Reads the record as it is on disk; false when it cannot be read.
bool read_record(file_information_hold& hold) {
    std::string content;
    if (!read_whole_file(native_path(hold.path), content)) return false;
    keep_lines_of(hold, content);
    return true;
}

void load_record(file_information_hold& hold) {
    std::string path = hold.path;
    hold = file_information_hold{};
    hold.path = path;
    hold.loaded = true;
    hold.remove_first = !read_record(hold);
}

// The record's text as the newest line left it.
std::string record_text(const file_information_hold& hold) {
    if (hold.bare_newest) return hold.newest;
    std::string text;
    for (size_t i = 0; i < hold.kept.size(); ++i) {
        if (hold.dropped[i]) continue;
        text += hold.kept[i];
        text += '\n';
    }
    if (hold.has_newest) text += hold.newest + '\n';
    return text;
}

// Adds the line of `key`: the record is taken as it was last written, the
// lines without "=" and the old line of that file (key in any case) go.
void add_line(file_information_hold& hold, const std::string& key, std::string line) {
    if (hold.bare_newest)
        keep_lines_of(hold, hold.newest);
    else if (hold.has_newest)
        keep_lines_of(hold, hold.newest + '\n');
    for (size_t position : hold.without_name) drop_line(hold, position);
    hold.without_name.clear();
    auto same_name = hold.by_file_name.find(folded_text(key));
    if (same_name != hold.by_file_name.end()) {
        for (size_t position : same_name->second) drop_line(hold, position);
        hold.by_file_name.erase(same_name);
    }
    hold.bare_newest = hold.remove_first && !hold.has_newest;
    hold.has_newest = true;
    hold.newest = std::move(line);
}

// Writes the record; one that cannot be rewritten is left as it was.
void write_record(const file_information_hold& hold) {
    if (!hold.has_newest) return;
    if (hold.remove_first) {
        std::error_code ignored;
        if (!fs::is_directory(native_path(hold.path), ignored)) std::remove(native_path(hold.path).c_str());
    }
    write_whole_file(hold.path, record_text(hold), true);
}

// True when the record can be opened for writing; the file is made when
// missing, as its first write would have made it, and is otherwise left as
// it is.
bool can_be_written(const std::string& path) {
    std::FILE* file = std::fopen(native_path(path).c_str(), "a");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// True when the output file just written is the record itself.
bool replaces_record(const std::string& output_folder, const std::string& file_name, const std::string& path) {
    if (file_part(file_name) != record_name) return false;
    std::error_code ignored;
    return fs::equivalent(native_path(output_folder + file_name), native_path(path), ignored);
}

}  // namespace

void hold_file_information(omf_project& project) {
    if (!project.held_information) project.held_information = std::make_shared<file_information_hold>();
}

void flush_file_information(omf_project& project) {
    std::shared_ptr<file_information_hold> hold = std::move(project.held_information);
    project.held_information.reset();
    if (hold && hold->loaded) write_record(*hold);
}

// Adds the line of `file_name` to the record of `output_folder`, replacing
// any earlier line of that name; the newest line goes last. An output file
// written over the record replaces what was held.
void write_file_information(const std::string& output_folder, const std::string& file_name, omf_project& project) {
    bool held = project.held_information != nullptr;
    if (!held) hold_file_information(project);
    file_information_hold& hold = *project.held_information;
    std::string path = output_folder + record_name;
    if (hold.loaded && hold.path != path) {
        write_record(hold);
        hold.loaded = false;
    }
    hold.path = path;
    if (!hold.loaded || replaces_record(output_folder, file_name, path)) load_record(hold);
    // The record counts as written from its first line on, before the
    // outputs that follow it, as when each line was written at once.
    if (held && !hold.has_newest && can_be_written(path)) note_file_written(native_path(path));
    std::string key(file_part(file_name));
    add_line(hold, key, information_line(key, project));
    if (!held) flush_file_information(project);
}

// The file-information record: one line per output file of the folder, with
// the ProDOS attributes of that file. Linux has no hidden attribute, so the
// record is an ordinary file there; its name and content are the same as
// everywhere.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "output/binary_file.h"
#include "output/output_file.h"
#include "store/message.h"

namespace {

std::string information_line(const std::string& key, const omf_project& project) {
    const char* folder_info = "000000000000000000000000000000000000";
    return str_printf("%s=Type(%02X),AuxType(%04X),VersionCreate(%02X),MinVersion(%02X),Access(%02X),"
                      "FolderInfo1(%s),FolderInfo2(%s)",
                      key.c_str(), project.file_type, project.aux_type, 0x70, 0xBE, 0xE3, folder_info, folder_info);
}

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The lines of an existing record: blank lines and repeats (any case) left
// out. Lines are read whole, however long.
bool read_record_lines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(native_path(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    std::string text = content.str();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (next - start > 1) {
            std::string line = text.substr(start, (end == std::string::npos ? next : end) - start);
            bool repeated = false;
            for (const auto& earlier : lines) repeated = repeated || same_text(earlier, line);
            if (!repeated) lines.push_back(std::move(line));
        }
        start = next;
    }
    return true;
}

}  // namespace

// Adds the line of `file_name` to the record of `output_folder`, replacing
// any earlier line of that name; the newest line goes last. A record that
// cannot be rewritten is left as it was.
void write_file_information(const std::string& output_folder, const std::string& file_name, omf_project& project) {
    std::string path = output_folder + "_FileInformation.txt";
    std::string key(file_part(file_name));
    std::string new_line = information_line(key, project);

    std::vector<std::string> lines;
    if (!read_record_lines(path, lines)) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(native_path(path), ignored)) std::remove(native_path(path).c_str());
        write_whole_file(path, new_line, true);
        return;
    }
    std::string content;
    for (const auto& line : lines) {
        size_t equal = line.find('=');
        if (equal == std::string::npos) continue;
        if (same_text(std::string_view(line).substr(0, equal), key)) continue;
        content += line;
        content += '\n';
    }
    content += new_line;
    content += '\n';
    write_whole_file(path, content, true);
}

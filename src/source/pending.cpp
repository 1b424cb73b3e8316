// Placeholder bodies until the source loader and line classification land.
#include "source/classify.h"
#include "source/file_lookup.h"
#include "source/source_file.h"
#include "store/store.h"

std::vector<line_token> tokenize_line(std::string_view) { return {}; }
line_fields split_line(std::string_view) { return {}; }
std::string trim_blanks(std::string_view text) { return std::string(text); }
std::unique_ptr<source_file> load_source_file(const std::string&, const std::string&, int) { return nullptr; }
std::unique_ptr<source_file> load_source_text(std::string, const std::string&, const std::string&, int, bool) {
    return nullptr;
}
std::unique_ptr<source_file> load_binary_file(const std::string&, const std::string&, int) { return nullptr; }
void load_segment_sources(const std::string&, const std::string&, omf_segment&) {}
source_line* make_source_line(source_file& owner) {
    owner.owned_lines.push_back(std::make_unique<source_line>());
    source_line* line = owner.owned_lines.back().get();
    line->file = &owner;
    return line;
}
source_line* build_source_line(source_file& file, int, std::string_view) { return make_source_line(file); }
source_line* copy_source_line(const source_line& line) { return make_source_line(*line.file); }
source_line* new_source_line(const std::string&, const source_line& t) { return make_source_line(*t.file); }
std::string new_anonid() { return "anonid_" + std::to_string(anonid_counter()++); }
void reserve_anonid(int64_t number) {
    if (anonid_counter() < number) anonid_counter() = number;
}
std::string find_file(const std::string& path) { return path; }
bool file_exists(const std::string&) { return false; }
void build_vocabulary(omf_segment&) {}
int classify_lines(source_line*, macro*, omf_segment&, omf_project*) { return 0; }
int check_unknown_lines(omf_segment&) { return 0; }

// The directives of a link file: one handler per word, applied to the
// project, to the output file declared last (DSK, SEG) or to the segment
// declared last (ASM).
#include <algorithm>
#include <array>
#include <strings.h>

#include "link/link_file.h"
#include "link/link_file_parse.h"
#include "link/project.h"
#include "store/message.h"
#include "store/store.h"

namespace link_file {

namespace {

// The highest 24-bit address; an ORG or the end of a BSZ range may reach it but not pass it.
constexpr uint32_t max_address = 0xFFFFFF;

// Comparing the lengths first keeps "DS" from matching the start of "DSK", and strncasecmp is
// bounded because a view need not end in a null character.
bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Null until the first ASM line. The handlers that change a segment turn that into a refusal,
// which the caller reports as a missing ASM.
omf_segment* last_segment(parse_state& s) {
    return s.project.segments.empty() ? nullptr : s.project.segments.back().get();
}

bool has_file(const parse_state& s) { return s.project.file_count > 0; }
// Call only when has_file is true: a count of 0 would give -1, which becomes a huge index.
size_t last_file(const parse_state& s) { return static_cast<size_t>(s.project.file_count - 1); }

// Prints only; read_link_file adds the diagnostic with the line when it sees the failed outcome.
outcome print_error(const std::string& message) {
    console() << message;
    return outcome::failed;
}

outcome on_typ(parse_state& s, const std::string& operand) {
    // Only the low 8 bits are kept, so $1B3 is stored as $B3.
    s.project.file_type = static_cast<uint8_t>(read_link_number(operand, 8));
    return outcome::applied;
}

outcome on_aux(parse_state& s, const std::string& operand) {
    s.project.aux_type = static_cast<uint16_t>(read_link_number(operand, 16));
    return outcome::applied;
}

outcome on_xpl(parse_state& s, const std::string&) {
    s.project.express_load = 1;
    return outcome::applied;
}

// DSK and SEG: a new output file, even under a name already used.
outcome on_dsk(parse_state& s, const std::string& operand) {
    omf_project& p = s.project;
    // The four lists and the count must grow together, since one index serves them all. -1 marks
    // an ORG or end that was not given.
    p.file_names.push_back(operand);
    p.file_sections.push_back(nullptr);
    p.file_orgs.push_back(-1);
    p.file_ends.push_back(-1);
    ++p.file_count;
    return outcome::applied;
}

outcome on_org(parse_state& s, const std::string& operand) {
    if (!has_file(s)) return outcome::refused;
    uint32_t value = read_link_number(operand, 32);
    // The value is unsigned, so a negative operand is caught here as well: -1 reads as $FFFFFFFF.
    if (value > max_address) return print_error(str_printf("     => Error, Invalid ORG value : %X.\n", value));
    // A second ORG line for the same file replaces the first.
    s.project.file_orgs[last_file(s)] = static_cast<int32_t>(value);
    return outcome::applied;
}

outcome on_asm(parse_state& s, const std::string& operand) {
    auto segment = new_segment();
    segment->source_path = make_source_path(operand, get_parameter().output_folder);
    // Ties the segment to the output file declared last, counting from 1. The DSK or SEG line
    // therefore has to come before the ASM lines that belong to it.
    segment->file_index = s.project.file_count;
    s.project.segments.push_back(std::move(segment));
    ++s.project.segment_count;
    return outcome::applied;
}

// Takes an optional sign and the digits after it, and stops at the first other character: "12K"
// gives 12, while "$10" gives 0, since the prefixes of read_link_number are not known here.
int plain_decimal(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t value = 0;
    // Clamping after each digit keeps the product within 64 bits however long the text is:
    // 99999999999 ends as 2147483647.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX);
    return static_cast<int>(negative ? -value : value);
}

outcome on_ds(parse_state& s, const std::string& operand) {
    omf_segment* segment = last_segment(s);
    if (!segment) return outcome::refused;
    segment->reserved_space = plain_decimal(operand);
    return outcome::applied;
}

outcome on_knd(parse_state& s, const std::string& operand) {
    omf_segment* segment = last_segment(s);
    if (!segment) return outcome::refused;
    uint16_t kind = static_cast<uint16_t>(read_link_number(operand, 16));
    // Only the low byte must be one of these values; the high byte is stored unchecked. $8001 is
    // accepted because its low byte is $01, and $0003 is refused.
    static constexpr std::array<uint8_t, 7> types = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x12};
    if (std::find(types.begin(), types.end(), kind & 0xFF) == types.end())
        return print_error(str_printf(
            "     => Error, Invalid Link file : Unknown Type value for Directive KND (%04X) at line %d.\n", kind,
            s.line_number));
    segment->kind = kind;
    return outcome::applied;
}

outcome on_ali(parse_state& s, const std::string& operand) {
    omf_segment* segment = last_segment(s);
    if (!segment) return outcome::refused;
    // The operand must be the whole word, in any case; any other text, even an empty one, fails
    // and leaves the alignment as it was.
    if (same_word(operand, "BANK"))
        segment->align = 2;
    else if (same_word(operand, "PAGE"))
        segment->align = 1;
    else if (same_word(operand, "NONE"))
        segment->align = 0;
    else
        return print_error(str_printf("     => Error, Invalid Link file : Unknown value for Directive ALI (%s) at line %d.\n",
                                      operand.c_str(), s.line_number));
    return outcome::applied;
}

// LNA and SNA: a repeated name is accepted when it is the same in any case.
outcome set_name(std::unique_ptr<std::string>& name, const std::string& operand, const omf_segment& segment,
                 const char* directive) {
    // A copy, because strip_quotes edits its argument in place.
    std::string value = operand;
    strip_quotes(value);
    if (!name) {
        name = std::make_unique<std::string>(value);
        return outcome::applied;
    }
    // The first spelling stays: "Main" followed by "MAIN" is accepted and keeps "Main".
    if (same_word(*name, value)) return outcome::applied;
    return print_error(str_printf("     => Error, Invalid Link file : Two %s directives found for Segment '%s'.\n",
                                  directive, segment.source_path.c_str()));
}

outcome on_lna(parse_state& s, const std::string& operand) {
    omf_segment* segment = last_segment(s);
    if (!segment) return outcome::refused;
    return set_name(segment->load_name, operand, *segment, "LNA");
}

outcome on_sna(parse_state& s, const std::string& operand) {
    omf_segment* segment = last_segment(s);
    if (!segment) return outcome::refused;
    return set_name(segment->segment_name, operand, *segment, "SNA");
}

outcome on_bsz(parse_state& s, const std::string& operand) {
    if (!has_file(s)) return outcome::refused;
    int32_t org = s.project.file_orgs[last_file(s)];
    // The end is computed from the ORG at once instead of keeping the size, so the ORG line has to
    // come before BSZ for the same file.
    if (org < 0)
        return print_error(
            "     => Error, The directive BSZ is valid but a previous directive ORG is missing in the Link file.\n");
    uint32_t size = read_link_number(operand, 32);
    // The end is the last address inside the range: ORG $8000 with size $1000 gives $8FFF. The sum
    // is made in 64 bits so that a huge size cannot wrap round and pass the test below.
    int64_t end = int64_t{org} + size - 1;
    if (end > int64_t{max_address}) return print_error(str_printf("     => Error, Invalid BSZ value : %X.\n", size));
    s.project.file_ends[last_file(s)] = static_cast<int32_t>(end);
    return outcome::applied;
}

outcome on_rom(parse_state& s, const std::string& operand) {
    if (!has_file(s)) return outcome::refused;
    // Fills the slot that on_dsk left null for this file; a repeated ROM line replaces the name.
    s.project.file_sections[last_file(s)] = std::make_unique<std::string>(operand);
    return outcome::applied;
}

outcome on_rmi(parse_state& s, const std::string& operand) {
    s.project.rom_input = std::make_unique<std::string>(operand);
    return outcome::applied;
}

outcome on_rmo(parse_state& s, const std::string& operand) {
    s.project.rom_output = std::make_unique<std::string>(operand);
    return outcome::applied;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "name start end": the end is the rest of the operand after the start.
outcome on_map(parse_state& s, const std::string& operand) {
    auto refuse = [] { return print_error("     => Error, Missing parameters for MAP directive.\n"); };
    // For "main $E000 $FFFF" the name ends at 4, the start address spans 5 to 10 and the end
    // address begins at 11. A leading blank puts the name's end at 0 and is refused.
    size_t name_end = operand.find_first_of(" \t");
    if (operand.empty() || name_end == std::string::npos || name_end == 0) return refuse();
    size_t start_at = name_end;
    while (start_at < operand.size() && is_blank(operand[start_at])) ++start_at;
    size_t start_end = start_at;
    while (start_end < operand.size() && !is_blank(operand[start_end])) ++start_end;
    size_t end_at = start_end;
    while (end_at < operand.size() && is_blank(operand[end_at])) ++end_at;
    // Catches both a name followed by blanks alone and a start address with no end after it.
    if (start_end == start_at || end_at >= operand.size()) return refuse();

    rom_section section;
    section.name = operand.substr(0, name_end);
    section.start = read_link_number(operand.substr(start_at, start_end - start_at), 32);
    section.end = read_link_number(operand.substr(end_at), 32);
    // Equal addresses are accepted; only an end below the start fails.
    if (section.end < section.start)
        return print_error(str_printf(
            "     => Error, Invalid MAP directive for section '%s' : end address %X is below start address %X.\n",
            section.name.c_str(), section.end, section.start));
    s.project.rom_sections.push_back(std::move(section));
    // Set only once the section is accepted, and replaces the type of an earlier TYP line.
    s.project.file_type = 0x06;
    return outcome::applied;
}

// Each handler has this one signature, even where it ignores an argument, so that the table can
// hold plain function pointers and two words can share a handler.
struct directive_entry {
    std::string_view name;
    outcome (*apply)(parse_state&, const std::string&);
};

// In the order the words are tested; each word appears once.
constexpr std::array<directive_entry, 17> directives = {{
    {"TYP", on_typ}, {"AUX", on_aux}, {"XPL", on_xpl}, {"DSK", on_dsk}, {"SEG", on_dsk}, {"ORG", on_org},
    {"ASM", on_asm}, {"DS", on_ds},   {"KND", on_knd}, {"ALI", on_ali}, {"LNA", on_lna}, {"SNA", on_sna},
    {"BSZ", on_bsz}, {"ROM", on_rom}, {"RMI", on_rmi}, {"RMO", on_rmo}, {"MAP", on_map},
}};

// The pointer leads into the constant table, so it stays valid and the caller does not own it;
// null means an unknown word.
const directive_entry* find_directive(std::string_view word) {
    for (const auto& entry : directives)
        if (same_word(entry.name, word)) return &entry;
    return nullptr;
}

}  // namespace

// Recognition and execution read the same table, so a word added there also counts when
// is_link_file decides what the master file is.
bool is_link_word(std::string_view word) { return find_directive(word) != nullptr; }

// An unknown word gives the same outcome as a directive that lacks its file or segment; nothing is
// printed here, and the caller reports it.
outcome apply_directive(parse_state& state, const source_line& line) {
    const directive_entry* entry = find_directive(line.opcode);
    if (!entry) return outcome::refused;
    return entry->apply(state, line.operand);
}

}  // namespace link_file

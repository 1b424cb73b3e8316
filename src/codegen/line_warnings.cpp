/*
 * Looks for lines that assemble but probably do not mean what they say, and reports each finding
 * once. warn_about_lines walks the segment and hands each line to line_warnings, which runs the
 * operand checks on Code lines and the parameter check on macro calls; a check returns nullopt
 * when it has nothing to say. The checks read sizes, modes, banks and values, so these must be
 * final before the walk, and the unused labels are sorted by the index that address numbering
 * gives to active lines.
 */
#include "codegen/line_warnings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "codegen/opcode_table.h"
#include "expr/element_cutter.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/unused_labels.h"

namespace {

using am = address_mode;

bool has_mode(const source_line& line, std::initializer_list<am> modes) {
    for (am mode : modes)
        if (line.address_mode == mode_number(mode)) return true;
    return false;
}

bool opcode_in(const source_line& line, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (same_name_folded(line.opcode, name)) return true;
    return false;
}

// "!", "|" and "<" ask for the short form on purpose.
bool forces_short_form(const std::string& operand) {
    size_t start = operand.find_first_not_of("([{");
    return start != std::string::npos && std::string_view("!|<").find(operand[start]) != std::string_view::npos;
}

// A 16-bit address keeps the bank of the code it is in: an operand in
// another bank loses its bank byte.
std::optional<std::string> dropped_bank(const source_line& line, omf_segment&) {
    // Only the modes with a two-byte address can lose a bank; long modes carry it and direct-page
    // modes are left alone.
    if (!has_mode(line, {am::absolute, am::absolute_x, am::absolute_y, am::absolute_indirect,
                         am::absolute_indexed_indirect, am::absolute_indirect_long}))
        return std::nullopt;
    if (line.full_value < 0 || line.external_relocation || forces_short_form(line.operand)) return std::nullopt;
    const int bank = static_cast<int>((line.full_value >> 16) & 0xFF);
    // Bank 0 passes because a plain 16-bit value has no bank byte to lose. With the line in bank
    // 1, $021234 gives bank 2 and is reported as assembled to $1234, while $011234 passes.
    if (bank == 0 || bank == (line.bank & 0xFF)) return std::nullopt;
    return str_printf("absolute addressing drops bank $%02X of operand '%s' (assembled as $%04X)", bank,
                      line.operand.c_str(), static_cast<unsigned>(line.full_value & 0xFFFF));
}

// A value fits its field as an unsigned or as a signed number. "#<", "#>"
// and "#^" pick bytes of a wider value on purpose.
std::optional<std::string> wide_immediate(const source_line& line, omf_segment&) {
    // The size test comes before the width is chosen below: size counts the opcode byte, so 2
    // means an 8-bit field and 3 a 16-bit one.
    if (!has_mode(line, {am::immediate_8, am::immediate_16}) || line.size < 2 || line.external_relocation)
        return std::nullopt;
    // Index 1 is the character after the "#".
    if (line.operand.size() > 1 && std::string_view("<>^").find(line.operand[1]) != std::string_view::npos)
        return std::nullopt;
    const int bits = line.size == 2 ? 8 : 16;
    const int64_t value = line.operand_value;
    // The accepted range is -128 to 255 for 8 bits and -32768 to 65535 for 16 bits.
    if (value < (int64_t{1} << bits) && value >= -(int64_t{1} << (bits - 1))) return std::nullopt;
    const char* what = opcode_in(line, {"REP", "SEP", "COP", "BRK", "WDM"}) ? "the operand byte"
                       : opcode_in(line, {"CPX", "CPY", "LDX", "LDY"})      ? "the index registers"
                                                                            : "the accumulator";
    // The mask shows what is left in the field: 300 in 8 bits becomes $2C, and -129 becomes $7F.
    const uint64_t kept = static_cast<uint64_t>(value) & ((uint64_t{1} << bits) - 1);
    std::string shown =
        value < 0 ? str_printf("%lld", static_cast<long long>(value))
                  : str_printf("%lld ($%llX)", static_cast<long long>(value), static_cast<unsigned long long>(value));
    return str_printf("immediate value %s is wider than %s in force (%d bits); assembled as $%llX", shown.c_str(), what,
                      bits, static_cast<unsigned long long>(kept));
}

// Counts occurrences, so a label used twice counts twice, but a name found in both tables counts
// once. An operand that cannot be cut gives 0, which keeps immediate_without_hash silent.
int label_count(const std::string& operand, omf_segment& segment) {
    std::vector<std::string_view> elements;
    if (!cut_elements(operand, expression_mode, elements)) return 0;
    int count = 0;
    for (std::string_view e : elements)
        if (table_find(segment.tab_label, e) || table_find(segment.tab_external, e)) ++count;
    return count;
}

// Without "#", an operand with an even number of labels is an immediate (a
// difference of two labels is a length, not an address). Mnemonics whose
// only form is immediate (BRK $00) are not meant.
std::optional<std::string> immediate_without_hash(const source_line& line, omf_segment& segment) {
    if (!has_mode(line, {am::immediate_8, am::immediate_16}) || line.size < 2) return std::nullopt;
    if (!line.operand.empty() && line.operand[0] == '#') return std::nullopt;
    const int labels = label_count(line.operand, segment);
    // END-START has two labels and is reported; a lone label or a plain number is not.
    if (labels == 0 || labels % 2 != 0) return std::nullopt;
    return str_printf("operand '%s' has no '#' but is an immediate value, not an address "
                      "(its labels are even in number)",
                      line.operand.c_str());
}

std::optional<std::string> unused_parameters(const source_line& line) {
    // Three parameters given to a body whose highest is ]1 are reported; parameters skipped below
    // the highest are not.
    if (line.type != line_type::macro || !line.macro || line.parameters_given <= line.macro->highest_parameter)
        return std::nullopt;
    const int highest = line.macro->highest_parameter;
    std::string used = highest == 0 ? std::string("uses none") : str_printf("uses only up to ]%d", highest);
    return str_printf("macro '%s' is called with %d parameters but its body %s", line.macro->name.c_str(),
                      line.parameters_given, used.c_str());
}

}  // namespace

std::vector<std::string> line_warnings(const source_line& line, omf_segment& segment) {
    std::vector<std::string> texts;
    if (!line.active) return texts;
    // The list needs one function type for its elements, which is why dropped_bank takes a segment
    // it does not use. The order of the list is the order of the texts.
    if (line.type == line_type::code)
        for (auto check : {dropped_bank, wide_immediate, immediate_without_hash})
            if (std::optional<std::string> text = check(line, segment)) texts.push_back(*text);
    if (std::optional<std::string> text = unused_parameters(line)) texts.push_back(*text);
    return texts;
}

void warn_about_lines(omf_segment& segment) {
    const diagnostic_settings& options = diagnostic_options();
    // A Lup repeats the lines of its body, and with them their warnings.
    std::set<std::tuple<const source_file*, int, std::string>> given;
    auto warn = [&given](const source_line& line, const std::string& text) {
        // emplace yields false in second when the same file, line and text were already given, and
        // the repeat is dropped.
        if (given.emplace(line.file, line.line_number, text).second) report_warning_at(line, text);
    };
    if (options.warnings)
        for (source_line* line = first_line_of(segment); line; line = line->next)
            for (const std::string& text : line_warnings(*line, segment)) warn(*line, text);
    if (!options.warn_unused) return;
    std::vector<const label*> unused = unused_labels(segment);
    // Puts the labels in source order; labels with an equal index keep the order unused_labels
    // returned. Each label's line is dereferenced here, so it must be set.
    std::stable_sort(unused.begin(), unused.end(),
                     [](const label* a, const label* b) { return a->line->index < b->line->index; });
    for (const label* entry : unused) warn(*entry->line, str_printf("label '%s' is never used", entry->name.c_str()));
}

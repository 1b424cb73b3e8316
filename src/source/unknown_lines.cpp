
/*
 * Reports the active lines whose type is still unknown and returns how many there were, each going
 * to the console and to report_error_at. The error text is chosen from the most specific cause to
 * the most general: a missing parameter, an operand without an opcode, a known word misused, and
 * last an unknown opcode with a close name if one is found.
 */
#include "source/classify.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/name_suggestion.h"

namespace {

// ENT, EXT, PMC and >>> are found but carry type unknown, so they count as outside the vocabulary
// and get the unknown-opcode text.
bool is_vocabulary_word(std::string_view name) {
    const word* found = find_word(name);
    return found && found->type != line_type::unknown;
}

}  // namespace

std::string unknown_line_text(const source_line& line, omf_segment& segment) {
    if (std::optional<std::string> text = missing_parameter_text(line)) return *text;
    if (line.opcode.empty()) return str_printf("operand '%s' without an opcode", line.operand.c_str());
    if (is_vocabulary_word(line.opcode))
        return str_printf("'%s' cannot be used this way", line.opcode.c_str());
    // The word tables are made here, for the few lines that need a close
    // word: no other pass reads them.
    if (segment.tab_opcode.entries.empty()) build_vocabulary(segment);
    // These views point at names the tables hold, so the tables must stay unchanged until
    // closest_name returns.
    std::vector<std::string_view> words;
    for (const auto* table : {&segment.tab_opcode, &segment.tab_directive, &segment.tab_data})
        for (const auto& entry : table->entries) words.push_back(entry->name);
    for (const auto& entry : segment.tab_macro.entries) words.push_back(entry->name);
    std::string text = str_printf("unknown opcode '%s'", line.opcode.c_str());
    if (std::optional<std::string> close = closest_name(line.opcode, words))
        text += str_printf("; did you mean '%s'?", close->c_str());
    return text;
}

int check_unknown_lines(omf_segment& segment, std::span<source_line* const> unknowns) {
    int count = 0;
    for (source_line* line : unknowns) {
        // A surveyed line that is inactive or has another type is neither reported nor counted.
        if (!line->active || line->type != line_type::unknown) continue;
        console() << str_printf("      => [Error] Unkown line : '%s  %s  %s' in file '%s' (line %d).\n",
                                line->label.c_str(), line->opcode.c_str(), line->operand.c_str(),
                                file_name_of(*line), line->line_number);
        report_error_at(*line, unknown_line_text(*line, segment));
        ++count;
    }
    return count;
}

int check_unknown_lines(omf_segment& segment) { return check_unknown_lines(segment, survey_lines(segment).unknowns); }

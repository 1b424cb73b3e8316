#include "source/classify.h"

#include <bitset>

#include "source/classify_steps.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// The name a line may call a macro by: its opcode, or for PMC and >>> the
// start of the operand.
std::string_view macro_name_of(const source_line& line) {
    if ((line.op == op_id::pmc || line.op == op_id::pmc_chevrons) && !line.operand.empty())
        return std::string_view(line.operand).substr(0, line.operand.find_first_of(",./-( "));
    return line.opcode.view();
}

// An opcode such as LDA: or LDAX asks for the absolute form of LDA.
bool is_absolute_form(const source_line& line) {
    if (line.opcode.size() != 4) return false;
    const char fourth = folded_letter(line.opcode[3]);
    if (fourth == 'L' || fourth == 'D') return false;
    const word* mnemonic = find_word(line.opcode.view().substr(0, 3));
    return mnemonic && mnemonic->type == line_type::code;
}

// The words a macro may be called by. A line whose opcode is a word outside
// the set calls no macro, so its look-up in tab_macro is skipped: on the
// segment's own chain that is nearly every line. Opcodes that are no word,
// and PMC and >>> (which name the macro in the operand), are always looked up.
struct macro_words {
    std::bitset<vocabulary::words.size() + 1> words;  // by op_id; none is always in

    static macro_words every_word() {
        macro_words all;
        all.words.set();
        return all;
    }
    // The words tab_macro holds a name of, in any case: a macro whose name
    // is exactly the opcode folds to the opcode's word.
    static macro_words of(const omf_segment& segment) {
        macro_words in_use;
        for (op_id always : {op_id::none, op_id::pmc, op_id::pmc_chevrons})
            in_use.words.set(static_cast<size_t>(always));
        for (const auto& entry : segment.tab_macro.entries) in_use.words.set(static_cast<size_t>(op_of(entry->name)));
        return in_use;
    }
    bool may_call(op_id op) const { return words.test(static_cast<size_t>(op)); }
};

// Macros first, so that a macro may take the name of a mnemonic or directive.
// `named` is the word the opcode names, if any.
classify_outcome look_up_opcode(source_line& line, const word* named, const macro_words& callable,
                                omf_segment& segment) {
    const line_type type = named ? named->type : line_type::unknown;
    macro* called = callable.may_call(line.op) ? table_find(segment.tab_macro, macro_name_of(line)) : nullptr;
    if (called) {
        line.type = line_type::macro;
        line.macro = called;
    } else if (type == line_type::code) {
        line.type = line_type::code;
    } else if (is_absolute_form(line)) {
        set_opcode(line, line.opcode.view().substr(0, 3));
        line.type = line_type::code;
        line.no_direct_page = 1;
    } else if (type == line_type::data || type == line_type::directive) {
        line.type = type;
    } else if (type == line_type::equivalence) {
        line.type = line.label.starts_with("]") ? line_type::variable : line_type::equivalence;
    } else {
        return classify_outcome::unknown;
    }
    return classify_outcome::typed;
}

// The opcode is looked up once; the rules compare its id. Only ERR, DAT,
// ENT and EXT lines have rules of their own before the look-up, which
// takes them too when their own rules do not.
classify_outcome classify_line(source_line& line, const macro_words& callable, omf_segment& segment) {
    const word* named = find_word(line.opcode);
    line.op = named ? named->id : op_id::none;
    if (line.opcode.empty()) {
        if (line.label.empty() && !line.operand.empty()) return classify_outcome::unknown;
        line.type = line_type::empty;
        return classify_outcome::typed;
    }
    switch (line.op) {
    case op_id::err:
        if (line.operand.empty()) break;
        line.type = line_type::code;
        return classify_outcome::typed;
    case op_id::dat:
        line.type = line_type::directive;
        if (!line.operand.empty()) insert_date_line(line);
        return classify_outcome::typed;
    case op_id::ent:
        if (!line.label.empty()) {
            line.type = line_type::global;
            return classify_outcome::typed;
        }
        if (!line.operand.empty()) return declare_global_names(line, segment);
        break;
    case op_id::ext:
        if (!line.label.empty()) {
            line.type = line_type::external;
            return classify_outcome::typed;
        }
        if (!line.operand.empty()) return declare_external_names(line);
        break;
    default:
        break;
    }
    return look_up_opcode(line, named, callable, segment);
}

void report_unknown_line(const source_line& line, const macro* expanded, omf_segment& segment) {
    const char* file_name = file_name_of(line);
    if (expanded)
        console() << str_printf(
            "      => [Error] Unknown Macro line '%s' from Macro file '%s' (line %d), inserted in source file '%s' "
            "(line %d).\n",
            line.text.c_str(), expanded->file_name.c_str(), expanded->mac_line, file_name, line.line_number);
    else
        console() << str_printf("      => [Error] Unknown line '%s' in source file '%s' (line %d).\n", line.text.c_str(),
                                file_name, line.line_number);
    report_error_at(line, unknown_line_text(line, segment));
}

}  // namespace

// The lines of a macro expansion only get their types; the segment's own
// chain also goes through the global-name, nesting and early DO phases. An
// expansion has too few lines to be worth sifting the macro names for.
int classify_lines(source_line* first, macro* expanded, omf_segment& segment, omf_project*) {
    int unknown = 0;
    const macro_words callable = expanded ? macro_words::every_word() : macro_words::of(segment);
    for (source_line* line = first; line; line = line->next) {
        if (line->type != line_type::unknown) continue;
        classify_outcome outcome = classify_line(*line, callable, segment);
        if (outcome == classify_outcome::failed) {
            console() << "        => Error : Can't allocate memory to process line.\n";
            return 1;
        }
        if (outcome == classify_outcome::unknown) {
            report_unknown_line(*line, expanded, segment);
            ++unknown;
        }
    }
    if (expanded) return unknown;

    source_file* master = get_source_files(segment);
    define_global_names(master && master->first_line ? master->first_line : first, segment);
    if (check_conditional_nesting(first) != 0) return 1;
    evaluate_early_conditions(first, segment);
    return unknown;
}

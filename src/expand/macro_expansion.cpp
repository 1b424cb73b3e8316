// Macro expansion: every call is followed by a copy of the macro's body with
// its parameters filled in, equivalences substituted, unique labels, and its
// own nested calls expanded.
#include <algorithm>
#include <new>
#include <optional>
#include <strings.h>

#include "expand/expansion.h"
#include "expand/macros.h"
#include "source/classify.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

constexpr int max_parameters = 8;
constexpr size_t max_parameter_length = 255;

struct expansion_context {
    omf_segment& segment;
    omf_project* project;
    line_budget budget;
    std::string scratch;  // the texts of the line being built
};

struct line_chain {
    source_line* first = nullptr;
    source_line* last = nullptr;
};

// The operand text that holds the parameters: all of it for a direct call;
// for PMC and ">>>", what follows the first of " (,-./" (the macro's name
// comes before it).
std::string parameter_text(const source_line& call) {
    if (call.op != op_id::pmc && call.op != op_id::pmc_chevrons) return call.operand;
    const size_t cut = call.operand.find_first_of(" (,-./");
    return cut == std::string::npos ? std::string() : call.operand.substr(cut + 1);
}

// Splits at every ";". Calls with more than 8 parameters or a parameter
// longer than 255 characters are refused: they cannot mean what they say.
macro_parameters split_parameters(const source_line& call) {
    macro_parameters parameters;
    const std::string text = parameter_text(call);
    int count = 0;
    if (!text.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(';', start);
            const size_t length = (end == std::string::npos ? text.size() : end) - start;
            if (++count > max_parameters)
                raise_error(str_printf("Macro '%s' called with more than %d parameters (line %d from file '%s')",
                                       call.macro->name.c_str(), max_parameters, call.line_number, file_name_of(call)),
                            diagnostic_at(call, str_printf("macro '%s' called with more than %d parameters",
                                                           call.macro->name.c_str(), max_parameters)));
            if (length > max_parameter_length)
                raise_error(
                    str_printf("Parameter %d of Macro '%s' is longer than %d characters (line %d from file '%s')",
                               count, call.macro->name.c_str(), static_cast<int>(max_parameter_length),
                               call.line_number, file_name_of(call)),
                    diagnostic_at(call, str_printf("parameter %d of macro '%s' is longer than %d characters", count,
                                                   call.macro->name.c_str(), static_cast<int>(max_parameter_length))));
            parameters[count] = text.substr(start, length);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    parameters[0] = std::to_string(count);
    return parameters;
}

// The raw text shown for an expanded line, as if it had been written,
// composed in `text`.
void compose_line_text(const source_line& line, std::string& text) {
    text.assign(line.label);
    text += ' ';
    text += line.opcode;
    if (!line.operand.empty()) {
        text += ' ';
        text += line.operand;
    }
    if (!line.comment.empty()) {
        text += ' ';
        text += line.comment;
    }
}

void charge_lines(expansion_context& context, const source_line& call, int64_t added) {
    if (charge_budget(context.budget, added)) return;
    raise_error(
        str_printf("Expansion of Macro '%s' at line %d from file '%s' makes the segment exceed %lld lines",
                   call.macro->name.c_str(), call.line_number, file_name_of(call),
                   static_cast<long long>(context.budget.limit)),
        diagnostic_at(call, str_printf("macro '%s' makes the segment longer than %lld lines", call.macro->name.c_str(),
                                       static_cast<long long>(context.budget.limit))));
}

// What a body text asks of the call: the highest n of the ]1 to ]8 it
// refers to (0 for none), and whether it reads the count ]0.
struct parameter_use {
    int highest = 0;
    bool reads_count = false;
};

void note_parameter_use(std::string_view text, parameter_use& use) {
    for (size_t i = text.find(']'); i != std::string_view::npos && i + 1 < text.size(); i = text.find(']', i + 1)) {
        const char digit = text[i + 1];
        if (digit >= '1' && digit <= '8') use.highest = std::max(use.highest, digit - '0');
        if (digit == '0') use.reads_count = true;
    }
}

// Appends `text` to `out` with every ]0 to ]8 replaced by its parameter.
void append_substituted(std::string& out, std::string_view text, const macro_parameters& parameters) {
    size_t from = 0;
    for (size_t i = text.find(']'); i != std::string_view::npos; i = text.find(']', i + 1)) {
        if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '8') continue;
        out.append(text, from, i - from);
        out += parameters[static_cast<size_t>(text[i + 1] - '0')];
        from = i + 2;
        ++i;
    }
    out.append(text, from, std::string_view::npos);
}

// A body text without "]" is taken as it is; the others go through
// `scratch`.
template <class Field>
void assign_substituted(Field& field, std::string_view text, const macro_parameters& parameters,
                        std::string& scratch) {
    if (text.find(']') == std::string_view::npos) {
        field = text;
        return;
    }
    scratch.clear();
    append_substituted(scratch, text, parameters);
    field = std::string_view(scratch);
}

line_chain build_body_lines(source_line& call, const macro_parameters& parameters, expansion_context& context) {
    line_chain chain;
    charge_lines(context, call, static_cast<int64_t>(call.macro->lines.size()));
    call.parameters_given = std::stoi(parameters[0]);
    // Kept on the macro, not on the call: the call line may itself be a body
    // line of an outer macro, whose own ]n use its highest_parameter holds.
    call.macro->highest_parameter = 0;
    std::string& scratch = context.scratch;
    for (const macro_line& body : call.macro->lines) {
        source_line* line = make_source_line(*call.file);
        line->line_number = call.line_number;
        line->from_source = 0;
        line->macro_call = &call;
        parameter_use use;
        note_parameter_use(body.label, use);
        note_parameter_use(body.opcode, use);
        note_parameter_use(body.operand, use);
        line->highest_parameter = static_cast<uint8_t>(use.highest);
        call.macro->highest_parameter = std::max(call.macro->highest_parameter, use.highest);
        // A body that reads the count ]0 is made for any number of parameters.
        if (use.reads_count) call.macro->highest_parameter = max_parameters;
        assign_substituted(line->label, body.label, parameters, scratch);
        assign_substituted(line->opcode, body.opcode, parameters, scratch);
        assign_substituted(line->operand, body.operand, parameters, scratch);
        assign_substituted(line->comment, body.comment, parameters, scratch);
        compose_line_text(*line, scratch);
        line->text = std::string_view(scratch);
        substitute_line_equivalences(*line, context.segment);
        if (chain.last) chain.last->next = line;
        else chain.first = line;
        chain.last = line;
    }
    return chain;
}

// The number of lines from first to the end of its chain.
int64_t chain_length(const source_line* first) {
    int64_t count = 0;
    for (; first; first = first->next) ++count;
    return count;
}

// None when classification of an expansion reported errors.
std::optional<line_chain> expand_call(source_line& call, expansion_context& context, int depth);

// Expands the calls of a fresh expansion, splicing each one's lines after it.
bool expand_nested_calls(line_chain& chain, expansion_context& context, int depth) {
    for (source_line* line = chain.first; line; line = line->next) {
        if (line->type != line_type::macro || !line->active || !line->macro) continue;
        std::optional<line_chain> inner = expand_call(*line, context, depth + 1);
        if (!inner) return false;
        if (!inner->first) continue;
        splice_after(*line, inner->first, inner->last);
        if (chain.last == line) chain.last = inner->last;
        line = inner->last;
    }
    return true;
}

std::optional<line_chain> expand_call(source_line& call, expansion_context& context, int depth) {
    if (depth > max_macro_nesting)
        raise_error(str_printf("Macro '%s' nested more than %d levels deep: a Macro calling itself? (line %d "
                               "from file '%s')",
                               call.macro->name.c_str(), max_macro_nesting, call.line_number, file_name_of(call)),
                    diagnostic_at(call, str_printf("macro '%s' nested more than %d levels deep (does it call itself?)",
                                                   call.macro->name.c_str(), max_macro_nesting)));
    line_chain chain;
    try {
        const macro_parameters parameters = split_parameters(call);
        chain = build_body_lines(call, parameters, context);
    } catch (const std::bad_alloc&) {
        raise_error(
            str_printf("Impossible to allocate memory to replace macro '%s' at line %d from file '%s' "
                       "[Build Line]",
                       call.macro->name.c_str(), call.line_number, file_name_of(call)),
            diagnostic_at(call, str_printf("out of memory while expanding macro '%s'", call.macro->name.c_str())));
    }
    if (!chain.first) return chain;
    try {
        make_labels_unique(chain.first, chain.last);
    } catch (const std::bad_alloc&) {
        raise_error(
            str_printf("Impossible to allocate memory to replace macro '%s' at line %d from file '%s' "
                       "[Update Label]",
                       call.macro->name.c_str(), call.line_number, file_name_of(call)),
            diagnostic_at(call, str_printf("out of memory while expanding macro '%s'", call.macro->name.c_str())));
    }
    const int64_t built = chain_length(chain.first);
    if (classify_lines(chain.first, call.macro, context.segment, context.project) != 0) return std::nullopt;
    // Classification may have inserted lines (DAT, EXT lists).
    const int64_t classified = chain_length(chain.first);
    charge_lines(context, call, classified - built);
    chain.last = last_of_chain(chain.first);
    if (!expand_nested_calls(chain, context, depth)) return std::nullopt;
    return chain;
}

}  // namespace

std::string substitute_parameters(std::string_view text, const macro_parameters& parameters) {
    std::string result;
    result.reserve(text.size());
    append_substituted(result, text, parameters);
    return result;
}

// On its own, a call is held to the line limit by the lines it makes.
source_line* expand_macro_call(source_line& call, omf_segment& segment, omf_project* project) {
    expansion_context context{segment, project, line_budget{}, {}};
    std::optional<line_chain> chain = expand_call(call, context, 1);
    return chain ? chain->first : nullptr;
}

// Each call keeps its place (it makes no code) and is followed by its
// expansion; the walk resumes after the expansion, already complete.
int expand_macros(omf_segment& segment, omf_project* project, int64_t line_limit) {
    expansion_context context{segment, project, segment_budget(segment, line_limit), {}};
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->type != line_type::macro || !line->macro) continue;
        std::optional<line_chain> chain = expand_call(*line, context, 1);
        if (!chain) return 1;
        if (!chain->first) continue;
        splice_after(*line, chain->first, chain->last);
        context.budget.linked = context.budget.added;
        line = chain->last;
    }
    return 0;
}

// Macro expansion: every call is followed by a copy of the macro's body with
// its parameters filled in, equivalences substituted, unique labels, and its
// own nested calls expanded.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <strings.h>
#include <unordered_map>
#include <vector>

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

// What one body line of a macro asks of a call, found once per macro in a
// run: the highest n of the ]1 to ]8 its label, opcode and operand refer to
// (0 for none), whether they read the count ]0, and which of its four
// fields hold a ]0 to ]8 to fill in.
struct body_line_facts {
    uint8_t highest = 0;
    bool reads_count = false;
    uint8_t filled_fields = 0;  // bit 0 label, 1 opcode, 2 operand, 3 comment
};

struct expansion_context {
    omf_segment& segment;
    omf_project* project;
    line_budget budget;
    std::string scratch;  // the texts of the line being built
    std::unordered_map<const macro*, std::vector<body_line_facts>> facts;
};

// The parameters of one call as views of its operand: [0] is the decimal
// count, [1] to [8] the texts.
struct call_parameters {
    std::array<std::string_view, 9> texts;
    int count = 0;
};

// The operand text that holds the parameters: all of it for a direct call;
// for PMC and ">>>", what follows the first of " (,-./" (the macro's name
// comes before it).
std::string_view parameter_text(const source_line& call) {
    const std::string_view operand = call.operand.view();
    if (call.op != op_id::pmc && call.op != op_id::pmc_chevrons) return operand;
    const size_t cut = operand.find_first_of(" (,-./");
    return cut == std::string_view::npos ? std::string_view() : operand.substr(cut + 1);
}

// Splits at every ";". Calls with more than 8 parameters or a parameter
// longer than 255 characters are refused: they cannot mean what they say.
// The views stay valid while the call's operand does not change.
call_parameters split_parameters(const source_line& call) {
    static constexpr std::string_view counts = "012345678";
    call_parameters parameters;
    const std::string_view text = parameter_text(call);
    int count = 0;
    if (!text.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(';', start);
            const size_t length = (end == std::string_view::npos ? text.size() : end) - start;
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
            parameters.texts[static_cast<size_t>(count)] = text.substr(start, length);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    parameters.texts[0] = counts.substr(static_cast<size_t>(count), 1);
    parameters.count = count;
    return parameters;
}

// The raw text shown for an expanded line, as if it had been written: the
// fields joined by blanks, an empty operand or comment left out, made in
// the run's text arena.
source_text compose_line_text(const source_line& line) {
    const size_t size = line.label.size() + 1 + line.opcode.size() +
                        (line.operand.empty() ? 0 : 1 + line.operand.size()) +
                        (line.comment.empty() ? 0 : 1 + line.comment.size());
    // Room for eight bytes written at the last field's start: what lies past
    // the end is never read.
    const text_arena::room made = line_texts.allocate(size + 1 + 8);
    char* at = made.at;
    // Fields are mostly a few characters, held whole in the field's first
    // eight bytes: one store of those costs less than a call or a loop (the
    // bytes past the field are written over by what follows).
    auto put = [&](const compact_string& field) {
        const size_t n = field.size();
        if (n < 8) {
            const uint64_t bytes = field.first_eight_bytes();
            std::memcpy(at, &bytes, sizeof bytes);
        } else {
            std::memcpy(at, field.data(), n);
        }
        at += n;
    };
    put(line.label);
    *at++ = ' ';
    put(line.opcode);
    if (!line.operand.empty()) {
        *at++ = ' ';
        put(line.operand);
    }
    if (!line.comment.empty()) {
        *at++ = ' ';
        put(line.comment);
    }
    *at = '\0';
    return source_text::held_at(made.handle, size);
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

void note_parameter_use(std::string_view text, body_line_facts& facts) {
    for (size_t i = text.find(']'); i != std::string_view::npos && i + 1 < text.size(); i = text.find(']', i + 1)) {
        const char digit = text[i + 1];
        if (digit >= '1' && digit <= '8') facts.highest = std::max(facts.highest, static_cast<uint8_t>(digit - '0'));
        if (digit == '0') facts.reads_count = true;
    }
}

// Whether the text holds a ]0 to ]8, the references substitution fills in.
bool holds_parameter(std::string_view text) {
    for (size_t i = text.find(']'); i != std::string_view::npos && i + 1 < text.size(); i = text.find(']', i + 1))
        if (text[i + 1] >= '0' && text[i + 1] <= '8') return true;
    return false;
}

const std::vector<body_line_facts>& facts_of(const macro& body, expansion_context& context) {
    auto [at, added] = context.facts.try_emplace(&body);
    if (!added) return at->second;
    std::vector<body_line_facts>& facts = at->second;
    facts.reserve(body.lines.size());
    for (const macro_line& line : body.lines) {
        body_line_facts& f = facts.emplace_back();
        note_parameter_use(line.label, f);
        note_parameter_use(line.opcode, f);
        note_parameter_use(line.operand, f);
        const std::string_view fields[] = {line.label, line.opcode, line.operand, line.comment};
        for (size_t i = 0; i < 4; ++i)
            if (holds_parameter(fields[i])) f.filled_fields |= static_cast<uint8_t>(1u << i);
    }
    return facts;
}

// Whether text[i] begins a ]0 to ]8, the references substitution fills in.
inline bool is_parameter_at(std::string_view text, size_t i) {
    return text[i] == ']' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '8';
}

// The size of `text` with every ]0 to ]8 replaced by its parameter.
template <class Parameters>
size_t substituted_size(std::string_view text, const Parameters& parameters) {
    size_t size = text.size();
    for (size_t i = 0; i < text.size(); ++i)
        if (is_parameter_at(text, i)) {
            size = size - 2 + std::string_view(parameters[static_cast<size_t>(text[i + 1] - '0')]).size();
            ++i;
        }
    return size;
}

// Writes `text` with every ]0 to ]8 replaced by its parameter at `at`, which
// has room for substituted_size characters.
template <class Parameters>
void write_substituted(std::string_view text, const Parameters& parameters, char* at) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!is_parameter_at(text, i)) {
            *at++ = text[i];
            continue;
        }
        const std::string_view parameter = parameters[static_cast<size_t>(text[++i] - '0')];
        if (!parameter.empty()) std::memcpy(at, parameter.data(), parameter.size());
        at += parameter.size();
    }
}

// The field made from a body text that holds parameters: its size is found
// first, so that the text is written once.
void fill_parameters(compact_string& field, std::string_view text, const call_parameters& parameters,
                     std::string& scratch) {
    scratch.resize(substituted_size(text, parameters.texts));
    write_substituted(text, parameters.texts, scratch.data());
    field = std::string_view(scratch);
}

// A body text without a parameter is taken as it is (a new field is
// empty already).
inline void assign_field(compact_string& field, std::string_view text, bool filled,
                         const call_parameters& parameters, std::string& scratch) {
    if (filled) fill_parameters(field, text, parameters, scratch);
    else if (!text.empty()) field = text;
}

line_chain build_body_lines(source_line& call, const call_parameters& parameters, expansion_context& context) {
    line_chain chain;
    const macro& body = *call.macro;
    charge_lines(context, call, static_cast<int64_t>(body.lines.size()));
    call.parameters_given = static_cast<uint8_t>(parameters.count);
    // Kept on the macro, not on the call: the call line may itself be a body
    // line of an outer macro, whose own ]n use its highest_parameter holds.
    call.macro->highest_parameter = 0;
    const std::vector<body_line_facts>& facts = facts_of(body, context);
    std::string& scratch = context.scratch;
    for (size_t i = 0; i < body.lines.size(); ++i) {
        const macro_line& text = body.lines[i];
        const body_line_facts& use = facts[i];
        source_line* line = make_source_line(*call.file);
        line->line_number = call.line_number;
        line->from_source = 0;
        line->call_parameters_given = call.parameters_given;
        line->highest_parameter = use.highest;
        if (use.highest > call.parameters_given) call.file->short_calls.emplace_back(line, call.macro);
        call.macro->highest_parameter = std::max<int>(call.macro->highest_parameter, use.highest);
        // A body that reads the count ]0 is made for any number of parameters.
        if (use.reads_count) call.macro->highest_parameter = max_parameters;
        assign_field(line->label, text.label, use.filled_fields & 1, parameters, scratch);
        assign_field(line->opcode, text.opcode, use.filled_fields & 2, parameters, scratch);
        assign_field(line->operand, text.operand, use.filled_fields & 4, parameters, scratch);
        assign_field(line->comment, text.comment, use.filled_fields & 8, parameters, scratch);
        line->text = compose_line_text(*line);
        substitute_line_equivalences(*line, context.segment);
        if (chain.last) chain.last->next = line;
        else chain.first = line;
        chain.last = line;
    }
    return chain;
}

// The number of lines from the chain's first to the end of its links,
// the last of which becomes the chain's last.
int64_t relink_last(line_chain& chain) {
    int64_t count = 0;
    for (source_line* line = chain.first; line; line = line->next) {
        chain.last = line;
        ++count;
    }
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
        insert_lines_after(*line, *inner->first, *inner->last);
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
        const call_parameters parameters = split_parameters(call);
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
    // One line for each body line.
    const int64_t built = static_cast<int64_t>(call.macro->lines.size());
    if (classify_lines(chain.first, call.macro, context.segment, context.project) != 0) return std::nullopt;
    // Classification may have inserted lines (DAT, EXT lists).
    const int64_t classified = relink_last(chain);
    charge_lines(context, call, classified - built);
    if (!expand_nested_calls(chain, context, depth)) return std::nullopt;
    return chain;
}

}  // namespace

std::string substitute_parameters(std::string_view text, const macro_parameters& parameters) {
    std::string result(substituted_size(text, parameters), '\0');
    write_substituted(text, parameters, result.data());
    return result;
}

// On its own, a call is held to the line limit by the lines it makes.
source_line* expand_macro_call(source_line& call, omf_segment& segment, omf_project* project) {
    expansion_context context{segment, project, line_budget{}, {}, {}};
    std::optional<line_chain> chain = expand_call(call, context, 1);
    return chain ? chain->first : nullptr;
}

// Each call keeps its place (it makes no code) and is followed by its
// expansion; the walk resumes after the expansion, already complete.
int expand_macros(omf_segment& segment, omf_project* project, int64_t line_limit) {
    expansion_context context{segment, project, segment_budget(segment, line_limit), {}, {}};
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->type != line_type::macro || !line->macro) continue;
        std::optional<line_chain> chain = expand_call(*line, context, 1);
        if (!chain) return 1;
        if (!chain->first) continue;
        insert_lines_after(*line, *chain->first, *chain->last);
        context.budget.linked = context.budget.added;
        line = chain->last;
    }
    return 0;
}

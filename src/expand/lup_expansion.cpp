// Lup loops: the lines between LUP and "--^" are copied once per iteration,
// with variables read at their current values, "@" in labels replaced by the
// iteration's letter, and unique global labels in every copy.
#include <charconv>
#include <memory>
#include <new>
#include <strings.h>

#include "expand/expansion.h"
#include "expand/lups.h"
#include "expr/expression.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "source/vocabulary.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/local_labels.h"

namespace {

constexpr int64_t max_lup_count = 32768;

void charge_lines(line_budget* budget, const source_line& lup, int64_t added) {
    if (!budget || charge_budget(*budget, added)) return;
    raise_error(str_printf("Expansion of Lup at line %d from file '%s' makes the segment exceed %lld lines",
                           lup.line_number, file_name_of(lup), static_cast<long long>(budget->limit)),
                diagnostic_at(lup, str_printf("Lup makes the segment longer than %lld lines",
                                              static_cast<long long>(budget->limit))));
}

// The display form comes from the operand of the variable's first assignment.
std::string display_form_of(const std::string& operand) {
    if (operand.compare(0, 1, "$") == 0) return "$%X";
    if (operand.compare(0, 2, "#$") == 0) return "#$%X";
    if (operand.compare(0, 1, "#") == 0) return "#%d";
    return "%d";
}

// The low 32 bits of the value in the variable's display form: "$%X" and
// "#$%X" in capital hexadecimal, "#%d" and any other form in signed decimal.
std::string display_value(const variable& entry) {
    const uint32_t low = static_cast<uint32_t>(entry.value);
    const std::string& form = entry.display_form;
    const bool hexadecimal = form == "$%X" || form == "#$%X";
    std::string text = form == "$%X" ? "$" : form == "#$%X" ? "#$" : form == "#%d" ? "#" : "";
    char digits[16];
    const char* end = hexadecimal ? std::to_chars(digits, digits + sizeof digits, low, 16).ptr
                                  : std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(low)).ptr;
    for (const char* c = digits; c != end; ++c) text += *c >= 'a' && *c <= 'f' ? static_cast<char>(*c - 'a' + 'A') : *c;
    return text;
}

// The variable a Variable line assigns. The table was built before macro
// expansion, so a variable that only a macro's lines assign (or only a line
// that was off when the table was built) has no entry yet: it gets one here,
// as the table's next build would give it, instead of stopping a sound
// program.
variable& variable_of(const source_line& line, omf_segment& segment) {
    if (variable* entry = find_line_variable(line, segment)) return *entry;
    auto entry = std::make_unique<variable>();
    entry->name = line.label;
    return *table_add(segment.tab_variable, std::move(entry));
}

// Assigns a Variable line's value now. Lines inside a block report with the
// evaluator's reason; lines outside it with the shorter text.
void assign_variable(source_line& line, omf_segment& segment, bool in_block) {
    variable& entry = variable_of(line, segment);
    expression_result result = evaluate_expression(line.operand, &line, line.size - 1, segment);
    if (!result.message.empty()) {
        diagnostic where = diagnostic_at(line, str_printf("cannot evaluate variable '%s' value '%s': %s",
                                                          line.label.c_str(), line.operand.c_str(),
                                                          result.message.c_str()));
        if (in_block)
            raise_error(str_printf("Impossible to evaluate Variable '%s' value '%s' (line %d from file '%s') : %s",
                                   line.label.c_str(), line.operand.c_str(), line.line_number, file_name_of(line),
                                   result.message.c_str()),
                        std::move(where));
        raise_error(str_printf("Impossible to evaluate Variable '%s' value '%s' (line %d from file '%s')",
                               line.label.c_str(), line.operand.c_str(), line.line_number, file_name_of(line)),
                    std::move(where));
    }
    entry.value = result.value;
    if (entry.display_form.empty()) entry.display_form = display_form_of(line.operand);
}

bool is_variable_name_char(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
    if ((u < 32 && u != '\t') || u >= 127) return true;
    return std::char_traits<char>::find(":?@\\_`~$'\"", 10, c) != nullptr;
}

// The operand with every variable replaced by its value. Quoted text is
// copied as written, and a "]" that starts no name (as in "[$10],Y") is an
// ordinary character.
std::string substitute_lup_variables(const source_line& line, omf_segment& segment) {
    const std::string& operand = line.operand;
    std::string result;
    result.reserve(operand.size());
    size_t i = 0;
    while (i < operand.size()) {
        const char c = operand[i];
        if (c == '\'' || c == '"') {
            const size_t close = operand.find(c, i + 1);
            if (close != std::string::npos) {
                result.append(operand, i, close - i + 1);
                i = close + 1;
                continue;
            }
        }
        if (c == ']' && i + 1 < operand.size() && is_variable_name_char(operand[i + 1])) {
            size_t end = i + 1;
            while (end < operand.size() && is_variable_name_char(operand[end])) ++end;
            const std::string name = operand.substr(i, end - i);
            const variable* entry = table_find(segment.tab_variable, name);
            if (!entry)
                raise_error(str_printf("Impossible to find Lup Variable '%s' declaration (line %d from file '%s')",
                                       name.c_str(), line.line_number, file_name_of(line)),
                            diagnostic_at(line, str_printf("undefined variable '%s'", name.c_str())));
            result += display_value(*entry);
            i = end;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

std::string iteration_label(const source_line& line, int iteration) {
    std::string label = line.label;
    if (label.find('@') == std::string::npos) return label;
    if (iteration > 26)
        raise_error(str_printf("Impossible to update Label '%s' (iter=%d > 26) in Lup at line %d from file '%s'",
                               line.label.c_str(), iteration, line.line_number, file_name_of(line)),
                    diagnostic_at(
                        line, str_printf("label '%s' with @ in a Lup of more than 26 iterations", line.label.c_str())));
    for (char& c : label)
        if (c == '@') c = static_cast<char>('A' + iteration - 1);
    return label;
}

// The "--^" that closes the block opened by `lup`; only active Directive
// lines are looked at, and blocks do not nest.
source_line& find_lup_end(source_line& lup) {
    for (source_line* line = lup.next; line; line = line->next) {
        if (!line->active || line->type != line_type::directive) continue;
        if (opcode_names(*line, op_id::lup_end)) return *line;
        if (opcode_names(*line, op_id::lup)) break;
    }
    raise_error(
        str_printf("Impossible to locate end of Lup '--^', line %d from file '%s'", lup.line_number, file_name_of(lup)),
        diagnostic_at(lup, "LUP without --^"));
}

bool starts_block(const source_line& line) {
    return line.active && line.type == line_type::directive && !line.in_macro_definition && line.op == op_id::lup;
}

bool is_copied(line_type type) {
    return type == line_type::directive || type == line_type::code || type == line_type::data ||
           type == line_type::macro || type == line_type::empty;
}

line_chain copy_iteration(source_line& lup, source_line& end, int iteration, omf_segment& segment,
                          line_budget* budget) {
    line_chain chain;
    for (source_line* line = lup.next; line && line != &end; line = line->next) {
        if (line->in_macro_definition) continue;
        if (line->type == line_type::variable) {
            assign_variable(*line, segment, true);
        } else if (is_copied(line->type)) {
            charge_lines(budget, lup, 1);
            chain.append(copy_lup_line(*line, iteration, segment));
        }
    }
    if (!chain.first) return chain;
    try {
        make_labels_unique(chain.first, chain.last);
    } catch (const std::bad_alloc&) {
        raise_error(str_printf("Impossible to allocate memory to replace Lup at line %d from file '%s' [Update Label]",
                               lup.line_number, file_name_of(lup)),
                    diagnostic_at(lup, "out of memory while expanding the Lup"));
    }
    return chain;
}

source_line* label_line(const std::string& label, const source_line& template_line, const source_line& owner) {
    try {
        return new_source_line(label, template_line);
    } catch (const std::bad_alloc&) {
        raise_error(str_printf("Impossible to allocate memory to process line (line %d from file '%s')",
                               owner.line_number, file_name_of(owner)),
                    diagnostic_at(owner, "out of memory while expanding the Lup"));
    }
}

// With no copies, the labels of the LUP and "--^" lines stay defined by
// lines of their own.
line_chain label_lines_only(source_line& lup, source_line& end, line_budget* budget) {
    line_chain chain;
    int64_t added = 0;
    if (!lup.label.empty()) {
        chain.append(label_line(lup.label, lup, lup));
        ++added;
    }
    if (!end.label.empty()) {
        chain.append(label_line(end.label, end, end));
        ++added;
    }
    charge_lines(budget, lup, added);
    return chain;
}

// The labels of the LUP and "--^" lines go to the first and last copies,
// or to lines of their own when those copies are labelled already.
void attach_block_labels(line_chain& chain, source_line& lup, source_line& end, line_budget* budget) {
    if (!lup.label.empty()) {
        if (chain.first->label.empty()) {
            chain.first->label = lup.label;
        } else {
            charge_lines(budget, lup, 1);
            chain.prepend(label_line(lup.label, *chain.first, lup));
        }
    }
    if (!end.label.empty()) {
        if (chain.last->label.empty()) {
            chain.last->label = end.label;
        } else {
            charge_lines(budget, lup, 1);
            chain.append(label_line(end.label, *chain.last, end));
        }
    }
}

line_chain expand_block(source_line& lup, source_line& end, omf_segment& segment, line_budget* budget) {
    int64_t count = 0;
    if (!lup.operand.empty()) {
        expression_result result = evaluate_expression(lup.operand, &lup, lup.size - 1, segment);
        if (!result.message.empty())
            raise_error(str_printf("Impossible to get Lup value '%s' (line %d from file '%s') : %s",
                                   lup.operand.c_str(), lup.line_number, file_name_of(lup), result.message.c_str()),
                        diagnostic_at(lup, str_printf("cannot evaluate Lup count '%s': %s", lup.operand.c_str(),
                                                      result.message.c_str())));
        count = result.value;
    }
    if (count < 1 || count > max_lup_count) return label_lines_only(lup, end, budget);
    line_chain chain;
    try {
        for (int iteration = 1; iteration <= count; ++iteration) {
            line_chain copies = copy_iteration(lup, end, iteration, segment, budget);
            if (!copies.first) break;
            if (chain.last) chain.last->next = copies.first;
            else chain.first = copies.first;
            chain.last = copies.last;
        }
    } catch (const std::bad_alloc&) {
        raise_error(str_printf("Impossible to allocate memory to process Lup at line %d from file '%s'",
                               lup.line_number, file_name_of(lup)),
                    diagnostic_at(lup, "out of memory while expanding the Lup"));
    }
    if (!chain.first) return label_lines_only(lup, end, budget);
    attach_block_labels(chain, lup, end, budget);
    return chain;
}

}  // namespace

source_line* copy_lup_line(const source_line& line, int iteration, omf_segment& segment) {
    source_line* copy = make_source_line(*line.file);
    copy->line_number = line.line_number;
    copy->type = line.type;
    copy->no_direct_page = line.no_direct_page;
    if (line.type == line_type::macro) copy->macro = line.macro;  // other kinds keep another reference there
    copy->from_source = 0;
    copy->label = iteration_label(line, iteration);
    copy->opcode = line.opcode;
    copy->op = line.op;
    copy->comment = line.comment;
    copy->operand = substitute_lup_variables(line, segment);
    return copy;
}

source_line* expand_lup_iteration(source_line& lup, source_line& end, int iteration, omf_segment& segment) {
    return copy_iteration(lup, end, iteration, segment, nullptr).first;
}

source_line* expand_lup(source_line& lup, source_line& end, omf_segment& segment) {
    return expand_block(lup, end, segment, nullptr).first;
}

namespace {

// Surveys the lines from `first` to `last`, both included, when asked to.
void survey_run(source_line* first, const source_line* last, line_survey* survey) {
    if (!survey) return;
    for (source_line* line = first;; line = line->next) {
        survey_line(*line, *survey);
        if (line == last) return;
    }
}

// Variables outside blocks are assigned as the walk meets them, so a block
// sees the values its preceding lines gave. Copies are spliced after "--^"
// and not walked again. With a survey, every line of the final chain is
// added to it in chain order: the walk's own lines as it meets them, a
// block's lines (which it steps over) and the copies once spliced. No line
// surveyed changes afterwards in what the survey reads.
void walk_lups(omf_segment& segment, int64_t line_limit, line_survey* survey) {
    line_budget budget = segment_budget(segment, line_limit);
    // Room for the lines the segment's files hold and an eighth more for the
    // copies of its Lups, which is seldom exceeded: the list is then made
    // in one piece, where growing it step by step copies it again and again.
    const size_t records = static_cast<size_t>(budget.before);
    if (survey) survey->chain.reserve(records + records / 8);
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        prefetch_neighbour(line);
        if (survey) survey_line(*line, *survey);
        if (!line->active) continue;
        if (line->type == line_type::variable) {
            assign_variable(*line, segment, false);
            continue;
        }
        if (!starts_block(*line)) continue;
        source_line& end = find_lup_end(*line);
        survey_run(line->next, &end, survey);
        line_chain chain = expand_block(*line, end, segment, &budget);
        line = &end;
        if (!chain.first) continue;
        insert_lines_after(end, *chain.first, *chain.last);
        budget.linked = budget.added;
        survey_run(chain.first, chain.last, survey);
        line = chain.last;
    }
}

}  // namespace

void expand_lups(omf_segment& segment, int64_t line_limit) { walk_lups(segment, line_limit, nullptr); }

line_survey expand_lups_surveyed(omf_segment& segment, int64_t line_limit) {
    line_survey survey;
    walk_lups(segment, line_limit, &survey);
    return survey;
}

// The blocks themselves leave assembly once conditional assembly is done;
// their copies stay. A LUP line inside a block goes with the block, as the
// walk over the block passes it.
void switch_off_lup_blocks(std::span<source_line* const> lup_starts) {
    for (size_t next = 0; next < lup_starts.size();) {
        source_line* line = lup_starts[next++];
        if (!starts_block(*line)) continue;
        source_line& end = find_lup_end(*line);
        for (source_line* inside = line; inside != &end; inside = inside->next) {
            inside->active = 0;
            if (next < lup_starts.size() && lup_starts[next] == inside) ++next;
        }
        end.active = 0;
    }
}

void switch_off_lup_blocks(omf_segment& segment) { switch_off_lup_blocks(survey_lines(segment).lup_starts); }

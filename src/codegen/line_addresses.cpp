
#include <cstdint>

#include "codegen/addresses.h"
#include "codegen/data_directives.h"
#include "codegen/operand_problem.h"
#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using namespace layout;

namespace {

// The counters of one walk: assembly address and bank, object position and
// bank, the org_active value, and the DUM counter.
struct walk_state {
    int64_t address = 0;
    int bank = 0;
    int64_t object_address = 0;
    int object_bank = 0;
    int org_active = 0;
    bool first_org = true;
    int64_t dum_address = 0;
    int dum_bank = 0;
};

int bank_of(int64_t value) { return static_cast<int>(value >> 16); }

// A line's record of its object position: the position itself up to 2^31,
// past it a number with the same low 16 bits that no address equals, as a
// line's users only compare it with the address and take its low 16 bits.
[[gnu::cold, gnu::noinline]] int32_t far_object_position(int64_t position) {
    return static_cast<int32_t>(0x40000000 | (position & 0xFFFF));
}

int32_t object_position(int64_t position) {
    return position > INT32_MAX ? far_object_position(position) : static_cast<int32_t>(position);
}

walk_state starting_state(omf_segment& segment, const omf_project& project) {
    walk_state s;
    if (project.omf_output) {
        segment.is_relocatable = 1;
    } else if (project.named_binary) {
        s.address = segment.fixed_org & 0xFFFF;
        s.bank = static_cast<int>(segment.fixed_org >> 16);
    } else {
        s.address = 0x8000;
        s.org_active = 1;
    }
    s.object_address = s.address;
    s.object_bank = s.bank;
    return s;
}

void number_active_lines(omf_segment& segment) {
    int index = 0;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (line->active) line->index = ++index;
}

// A single source becomes relocatable when REL comes before any include and
// any labelled line; a REL further down is refused.
void find_rel(omf_segment& segment, omf_project& project, walk_state& s) {
    bool seen = false;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active) continue;
        if (line->type == line_type::directive && is_directive(*line, "REL")) {
            if (seen)
                raise_error(
                    str_printf(
                        "Error : The REL directive should be located at the top of the file (line %d, file '%s')",
                        line->line_number, file_name_of(*line)),
                    diagnostic_at(*line, "REL must come before any include and any labelled line"));
            segment.is_relocatable = 1;
            project.omf_output = 1;
            s = walk_state{};
            return;
        }
        if (line->type == line_type::directive &&
            (is_directive(*line, "USE") || is_directive(*line, "PUT") || is_directive(*line, "PUTBIN")))
            seen = true;
        switch (line->type) {
            case line_type::code:
            case line_type::data:
            case line_type::macro:
            case line_type::empty:
            case line_type::global:
                if (!line->label.empty()) seen = true;
                break;
            default: break;
        }
    }
}

int64_t evaluate_address(source_line& line, omf_segment& segment, const char* format) {
    expression_result result = evaluate_expression(line.operand, &line, 2, segment);
    if (!result.message.empty())
        raise_error(
            str_printf(format, line.operand.c_str(), line.line_number, file_name_of(line), result.message.c_str()),
            diagnostic_at(line, line_problem_text(line, segment,
                                                  str_printf("cannot evaluate address '%s': %s", line.operand.c_str(),
                                                             result.message.c_str()))));
    return result.value;
}

bool is_ds(const source_line& line) {
    return line.type == line_type::data && line.op == op_id::ds;
}

// The size of a DS line at `counter`: "\" fills to the next page; a count is
// evaluated here, with the addresses of the lines above already given in
// this walk, so that it never uses the addresses of an earlier pass.
void size_ds_line(source_line& line, int64_t counter, omf_segment& segment) {
    if (is_page_fill(line.operand)) {
        line.size = 256 - (counter & 0xFF);
        return;
    }
    std::string count = ds_count_text(line.operand);
    expression_result result = evaluate_expression(count, &line, 3, segment);
    if (!result.message.empty())
        raise_error(str_printf("Error : Impossible to evaluate DS data size : '%s' (line %d, file '%s') : %s",
                               count.c_str(), line.line_number, file_name_of(line), result.message.c_str()),
                    diagnostic_at(line, line_problem_text(line, segment,
                                                          str_printf("cannot evaluate DS size '%s': %s", count.c_str(),
                                                                     result.message.c_str()))));
    if (result.value < 0)
        raise_error(
            str_printf(
                "Error : Evaluation of DS data size ends up as negative value (%lld) : '%s' (line %d, file '%s')",
                static_cast<long long>(result.value), count.c_str(), line.line_number, file_name_of(line)),
            diagnostic_at(line, str_printf("DS size '%s' is negative (%lld)", count.c_str(),
                                           static_cast<long long>(result.value))));
    line.size = result.value;
}

// Moves a counter past the line; false when it would pass the end of the bank.
bool advance(int64_t& counter, int64_t size) {
    if (size <= 0) return true;
    if (size > 0x10000) return false;
    counter += size;
    return counter <= 0x10000;
}

// Gives the line its address fields and moves the counters past it.
void place_line(source_line& line, walk_state& s, omf_segment& segment) {
    line.org_active = s.org_active;
    line.object_address = object_position(s.object_address);
    bool ds = is_ds(line);
    if (line.in_dum) {
        line.bank = static_cast<int16_t>(s.dum_bank);
        line.address = s.dum_address;
        if (ds) size_ds_line(line, s.dum_address, segment);
        if (!advance(s.dum_address, line.size))
            raise_error(str_printf("Error : DUM Object code size > 64 KB (line %d, file '%s')", line.line_number,
                                   file_name_of(line)),
                        diagnostic_at(line, "DUM block passes the end of its 64 KB bank"));
    } else {
        line.bank = static_cast<int16_t>(s.bank);
        line.address = s.address;
        if (ds) size_ds_line(line, s.address, segment);
        if (!advance(s.address, line.size))
            raise_error(str_printf("Error : Object code size > 64 KB (line %d, file '%s')", line.line_number,
                                   file_name_of(line)),
                        diagnostic_at(line, "code passes the end of its 64 KB bank"));
        if (line.size > 0) s.object_address += line.size;
    }
    if (ds) allocate_object(line, static_cast<size_t>(line.size) + 1);
}

// ORG with an operand moves the assembly address; the first one also moves
// the object position of a plain binary. The ORG line keeps the state before it.
void apply_org(source_line& line, walk_state& s, const omf_project& project, omf_segment& segment) {
    int64_t value = evaluate_address(line, segment,
                                     "Error : Impossible to evaluate ORG Address : '%s' (line %d, file '%s') : %s");
    line.bank = static_cast<int16_t>(s.bank);
    line.address = s.address;
    line.org_active = s.org_active;
    line.object_address = object_position(s.object_address);
    s.bank = bank_of(value);
    s.address = value & 0xFFFF;
    if (s.first_org && !project.omf_output && !project.named_binary) {
        s.object_bank = s.bank;
        s.object_address = s.address;
        s.first_org = false;
    }
    s.org_active = 1;
}

// Gives one active line its address, or moves the counters for ORG and DUM.
void walk_line(source_line& line, walk_state& s, omf_project& project, omf_segment& segment) {
    const bool directive = line.type == line_type::directive;  // the name tests only for these
    if (directive && is_directive(line, "ORG")) {
        if (!line.operand.empty()) {
            apply_org(line, s, project, segment);
            return;
        }
        s.address = s.object_address;
        s.bank = s.object_bank;
        if (project.omf_output || project.named_binary) s.org_active = 0;
    } else if (directive && is_directive(line, "DUM")) {
        int64_t value = evaluate_address(line, segment,
                                         "Error : Impossible to evaluate DUM Address : '%s' (line %d, file '%s') : %s");
        s.dum_bank = bank_of(value);
        s.dum_address = value & 0xFFFF;
    }
    place_line(line, s, segment);
}

}  // namespace

// The active lines are numbered in the first pass; no pass changes which
// lines are active, so the numbers hold for the others. Nothing the walk
// evaluates reads them, so the walk numbers each line as it comes, and a
// line that stops it numbers the rest before the error goes on; only when
// the REL search may stop the pass first are they numbered ahead of it.
void compute_line_addresses(omf_segment& segment, omf_project& project, bool first_pass, bool rel_possible) {
    walk_state s = starting_state(segment, project);
    const bool search_rel =
        first_pass && rel_possible && !project.omf_output && !project.binary_output && !project.named_binary;
    if (search_rel) {
        number_active_lines(segment);
        find_rel(segment, project, s);
    }
    const bool number = first_pass && !search_rel;
    int index = 0;
    for (source_line* line : ordered_lines<line_parts::head_and_tail>(segment)) {
        if (!line->active) continue;
        if (number) line->index = ++index;
        try {
            walk_line(*line, s, project, segment);
        } catch (...) {
            if (number)
                for (source_line* rest = line->next; rest; rest = rest->next)
                    if (rest->active) rest->index = ++index;
            throw;
        }
    }
}

#include "app/pipeline.h"

#include <new>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "codegen/addresses.h"
#include "codegen/data.h"
#include "codegen/encode.h"
#include "codegen/instruction.h"
#include "codegen/line_warnings.h"
#include "codegen/operand_form.h"
#include "codegen/widths.h"
#include "expand/conditionals.h"
#include "expand/lups.h"
#include "expand/macros.h"
#include "expr/current_address.h"
#include "source/classify.h"
#include "source/line_survey.h"
#include "source/source_file.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/local_labels.h"
#include "symbols/name_definitions.h"
#include "symbols/symbol_tables.h"

namespace {

void stage(const char* text) {
    if (get_verbosity() != -1) console() << text;
}

// What the layout passes keep from one pass to the next: the operand forms,
// the unsettled Code lines and the DS lines, gathered in the first pass,
// the lines whose decoding inputs the last walk changed, and the lines
// whose direct-page operand lies past page 0, listed by compaction.
struct layout_state {
    operand_forms forms;
    code_sizing code;
    data_sizing sizing;
    std::vector<source_line*> remarked;  // by the last pass's walk
    std::vector<source_line*> outside_page;
    bool rel_possible = true;  // the segment holds a REL Directive line
};

// One pass of the size, address, encoding and compaction stages.
pass_report run_layout_pass(omf_project& project, omf_segment& segment, layout_state& state, bool first) {
    if (first) stage("    o Compute Operand Code size...\n");
    compute_code_sizes(segment, state.forms, state.code, state.remarked);
    if (first) stage("    o Compute Operand Data size...\n");
    compute_data_sizes(segment, state.sizing);
    if (first) stage("    o Compute Line address...\n");
    compute_line_addresses(segment, project, first, state.rel_possible);
    if (first) stage("    o Build Code Line...\n");
    pass_report report = first ? build_and_compact_code_lines(segment, state.forms, state.outside_page)
                               : build_and_compact_code_lines(segment, state.forms, state.outside_page,
                                                              state.code.decoded);
    state.remarked = std::move(report.remarked);
    // Compaction went along with the encoding: the stage line keeps its place.
    if (first) stage("    o Compact Code for Direct Page Lines...\n");
    return report;
}

// The passes, repeated until compaction changes nothing. A branch that
// misses its target is only an error when it still misses once the lines
// stop moving. Compaction only ever marks more lines, and each line once,
// so the loop ends. The lines of the last pass whose direct-page operand
// lies past page 0 are returned, for the direct-page check.
std::vector<source_line*> run_size_and_address_passes(omf_project& project, omf_segment& segment,
                                                      const line_survey& survey) {
    layout_state state;
    state.rel_possible = survey.holds_rel;
    state.sizing.data_lines = survey.data_lines;
    for (bool first = true;; first = false) {
        pass_report report = run_layout_pass(project, segment, state, first);
        if (report.changed) {
            segment.relocations.clear();
            segment.relocation_count = 0;
            continue;
        }
        if (report.branch_error) raise_error(report.branch_error->message, report.branch_error->place);
        return std::move(state.outside_page);
    }
}

// Segment and load names default to the output name.
int name_segment(omf_segment& segment) {
    if (!segment.segment_name) segment.segment_name = std::make_unique<std::string>(segment.output_name);
    if (!segment.load_name) segment.load_name = std::make_unique<std::string>(segment.output_name);
    return 0;
}

// Holds the segment's lines in chain order while it is assembled, and lets
// them go however its assembly ends.
struct line_order_held {
    omf_segment& segment;
    line_order_held(omf_segment& held, std::vector<source_line*> chain) : segment(held) {
        segment.line_order = std::move(chain);
    }
    line_order_held(const line_order_held&) = delete;
    line_order_held& operator=(const line_order_held&) = delete;
    ~line_order_held() { std::vector<source_line*>().swap(segment.line_order); }
};

void set_binary_org(omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (line->size > 0) {
            segment.org = static_cast<uint32_t>(line->address);
            return;
        }
}

}  // namespace

int assemble_segment(omf_project& project, omf_segment& segment, const std::string& macro_folder,
                     std::unique_ptr<source_file> loaded_master) {
    parameter& param = get_parameter();
    table_free(segment.tab_equivalence);
    size_t cut = segment.source_path.find_last_of("/\\");
    param.source_folder = cut == std::string::npos ? std::string() : segment.source_path.substr(0, cut + 1);

    stage("    o Loading Sources files...\n");
    load_segment_sources(segment.source_path, macro_folder, segment, std::move(loaded_master));
    apply_name_definitions(segment);
    stage("    o Loading Macro files...\n");
    load_used_macro_files(macro_folder, segment);
    collect_source_macros(segment);
    table_sort(segment.tab_macro);
    stage("    o Check for duplicated Macros...\n");
    warn_duplicate_macros(segment);
    stage("    o Decoding lines types...\n");
    if (classify_lines(first_line_of(segment), nullptr, segment, &project) != 0) return 1;
    stage("    o Process local/variable Labels...\n");
    if (rename_local_labels(segment) != 0) return 1;
    if (rename_variable_labels(segment) != 0) return 1;
    stage("    o Process Asterisk lines...\n");
    if (replace_asterisk_lines(segment) != 0) return 1;
    const symbol_lines symbol_sources = gather_symbol_lines(segment);
    stage("    o Build External table...\n");
    build_external_table(segment, symbol_sources.externals);
    stage("    o Build Equivalence table...\n");
    build_equivalence_table(segment, symbol_sources.equivalences);
    stage("    o Build Variable table...\n");
    build_variable_table(segment, symbol_sources.variables);
    stage("    o Process Equivalence values...\n");
    // The second run takes what this one found: the expansions in between
    // leave the operands of the lines already there as they are.
    substitution_memo substituted;
    substitute_equivalences(segment, substituted);
    stage("    o Replace Macros with Code...\n");
    if (expand_macros(segment, &project) != 0) return 1;
    stage("    o Replace Lup with code...\n");
    // The chain of lines is final once Lups are expanded: the stages from
    // here on that look for a few kinds of lines walk the lists of those
    // lines gathered on the way, and the others walk the whole chain from
    // its list (`ordered_lines`).
    line_survey survey = expand_lups_surveyed(segment);
    const line_order_held order(segment, std::move(survey.chain));
    build_equivalence_table(segment, survey.equivalences);
    build_variable_table(segment, survey.variables);
    substitute_equivalences(segment, substituted);
    stage("    o Process MX directives...\n");
    process_widths(segment);
    stage("    o Process Conditional directives...\n");
    process_conditionals(segment, survey.conditionals, survey.lup_starts);
    stage("    o Build Label table...\n");
    build_label_table(segment);
    stage("    o Check for duplicated Labels...\n");
    if (check_duplicate_symbols(segment) != 0) return 1;
    stage("    o Check for unknown Source lines...\n");
    if (check_unknown_lines(segment, survey.unknowns) != 0) return 1;
    stage("    o Check for Dum lines...\n");
    if (check_dum_lines(survey.dum_starts) != 0) return 1;

    const std::vector<source_line*> outside_page = run_size_and_address_passes(project, segment, survey);
    warn_about_lines(segment);

    stage("    o Check for Err lines...\n");
    if (check_err_lines(segment, survey.err_lines) != 0) return 1;
    stage("    o Check for Direct Page Lines...\n");
    if (check_direct_page(outside_page) != 0) return 1;
    stage("    o Build Data Line...\n");
    build_data_lines(segment, survey.data_lines);
    stage("    o Build Object Code...\n");
    if (build_object_code(segment) != 0)
        raise_error("Impossible to allocate memory for the object code of the segment");
    retype_label_directives(segment, survey.labelled_directives);

    name_segment(segment);
    if (project.binary_output) set_binary_org(segment);
    return 0;
}

namespace {

bool counts_for_object(const source_line& line) {
    return line.active && !line.in_dum && !made_by_expansion_only(line);
}

}  // namespace

// One walk over the lines: the buffer grows as the bytes come, and only a
// complete buffer replaces the segment's object code.
int build_object_code(omf_segment& segment) {
    std::vector<uint8_t> code;
    // CHK stores the exclusive-or of every byte before it, kept as we go.
    uint8_t checksum = 0;
    auto append = [&](uint8_t byte) {
        code.push_back(byte);
        checksum ^= byte;
    };
    try {
        for (source_line* line : ordered_lines<line_parts::first>(segment)) {
            if (!counts_for_object(*line) || line->size <= 0) continue;
            if (line->type == line_type::code) {
                append(line->opcode_byte);
                for (int64_t i = 0; i + 1 < line->size && i < 4; ++i) append(line->operand_bytes[i]);
            } else if (line->type == line_type::data && line->op == op_id::chk) {
                append(checksum);
            } else if (line->type == line_type::data) {
                for (int64_t i = 0; i < line->size; ++i)
                    append(i < static_cast<int64_t>(line->object.size()) ? line->object[i] : 0);
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    segment.object_length = static_cast<int64_t>(code.size());
    segment.object_code = std::move(code);
    return 0;
}

// Only when some of the lines are active labelled Directive lines is the
// `full_value` of every active line looked for among their addresses.
int retype_label_directives(omf_segment& segment, std::span<source_line* const> lines) {
    std::vector<source_line*> candidates;
    for (source_line* line : lines)
        if (line->active && line->type == line_type::directive && !line->label.empty() && !line->hide_label)
            candidates.push_back(line);
    if (candidates.empty()) return 0;
    std::unordered_set<int64_t> wanted;  // the candidates' addresses
    for (const source_line* line : candidates) wanted.insert(line->address);
    std::unordered_set<int64_t> referenced;
    for (source_line* line : ordered_lines(segment))
        if (line->active && wanted.count(line->full_value)) referenced.insert(line->full_value);
    for (source_line* line : candidates)
        if (referenced.count(line->address)) line->type = line_type::empty;
    return 0;
}

/*
 * Computes the byte size of each data line and gives the line a zeroed object to match. The
 * per-directive functions set line.size on success or fill a message on failure, and the
 * line-level code turns that message into a raised error. Sizing can be repeated: the first call
 * with a data_sizing record sizes all the data lines and gathers the DS lines, and later calls
 * size only those again.
 */
#include <cctype>

#include "codegen/data.h"
#include "codegen/data_directives.h"
#include "codegen/operand_problem.h"
#include "expr/element.h"
#include "expr/expression.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

using namespace layout;

namespace {

// DA DW DDB DFB DB ADR ADRL: one value per list element, none of them empty.
void size_values(source_line& line, int width, std::string& message) {
    // The views point into line.operand, so that string must not change while they are in use.
    std::vector<std::string_view> elements;  // views of the operand, which stays as it is here
    if (!split_operand_views(line.operand, list_mode, &line, elements)) {
        message = str_printf("Impossible to decode Operand '%s' as element table", line.operand.c_str());
        return;
    }
    // Values and commas must alternate, starting and ending with a value; a
    // missing or blank value is an empty one.
    int64_t values = 0;
    // True while a value is due. A comma arriving then, as in "1,,2", or a value arriving when a
    // comma is due, ends the scan with an error.
    bool want_value = true;
    for (std::string_view element : elements) {
        bool comma = element == ",";
        if (want_value == comma || (!comma && trim_element(element).empty())) {
            message = str_printf("Empty Data in Operand '%s'", line.operand.c_str());
            return;
        }
        if (!comma) ++values;
        want_value = comma;
    }
    // Still true after the loop means the list was empty or ended with a comma.
    if (want_value) {
        message = str_printf("Empty Data in Operand '%s'", line.operand.c_str());
        return;
    }
    // For example DA with "1,2,3" has three values of width 2, so 6 bytes.
    line.size = values * width;
}

// HEX: digit pairs, commas only between whole pairs.
void size_hex(source_line& line, std::string& message) {
    int64_t pairs = 0;
    // True between the two digits of a pair. A pair counts at its second digit, so "A9,00" gives
    // 2, while "A,9" fails at the comma.
    bool odd = false;
    for (char c : line.operand) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            if (odd) ++pairs;
            odd = !odd;
        } else if (c != ',' || odd) {
            message = str_printf("Wrong Hex Format Data in Operand '%s'", line.operand.c_str());
            return;
        }
    }
    if (odd) {
        message = str_printf("Wrong Hex Format Data in Operand '%s'", line.operand.c_str());
        return;
    }
    line.size = pairs;
}

// DS: "count" or "count,fill". Counts the walk must finish get a marker.
void size_ds(source_line& line, omf_segment& segment, std::string& message) {
    const char* operand = line.operand.c_str();
    auto elements = split_operand(line.operand, list_mode, &line);
    if (!elements) {
        message = str_printf("Impossible to decode Operand '%s' as element table", operand);
        return;
    }
    const tab_element& e = *elements;
    // Accepts one element, or three with the comma in the middle; "5," has two elements and is
    // refused.
    bool shaped = (e.size() == 1 && e[0] != ",") || (e.size() == 3 && e[0] != "," && e[1] == "," && e[2] != ",");
    if (!shaped) {
        message = str_printf("Wrong DS Format Data in Operand '%s'", operand);
        return;
    }
    std::string count(trim_element(e[0]));
    // Tested before evaluation because the backslash is a marker for the address walk, not an
    // expression.
    if (count == "\\") {
        line.size = ds_page_fill;
        return;
    }
    // A failure shows in the message, not in the value, so the message is looked at first.
    expression_result result = evaluate_expression(count, &line, 1, segment);
    if (result.message.empty()) {
        if (result.value < 0) {
            message = str_printf("Wrong DS Value in Operand '%s' : Negative value (%lld)", operand,
                                 static_cast<long long>(result.value));
            return;
        }
        line.size = result.value;
    } else if (result.value == 0xFFFF) {
        // An evaluation that fails with value 0xFFFF is not an error yet: the size becomes a
        // marker and the walk resolves it later.
        line.size = ds_deferred;
    } else {
        message = str_printf("Wrong DS Format Data in Operand '%s' (%s)", operand, result.message.c_str());
    }
}

// ASC DCI INV FLS STR STRL.
void size_string(source_line& line, data_directive directive, std::string& message) {
    size_t count = 0;
    // Passing no byte vector makes the scanner count only, so nothing is stored and characters
    // aren't checked against the set.
    message = scan_string_operand(line.operand, line.opcode, charset_of(directive), nullptr, count);
    if (!message.empty()) return;
    // The length prefix of STR is a single byte, which can't hold more than 255.
    if (directive == data_directive::str && count > 255) {
        message = str_printf("STR String is too long in Operand '%s'", line.operand.c_str());
        return;
    }
    // The prefix adds to the text: 'ABC' takes 4 bytes under STR, 5 under STRL and 3 under the
    // others.
    int64_t prefix = directive == data_directive::str ? 1 : directive == data_directive::strl ? 2 : 0;
    line.size = static_cast<int64_t>(count) + prefix;
}

// REV: one quoted text, nothing around it.
void size_rev(source_line& line, std::string& message) {
    const std::string& n = line.operand;
    // The length test comes first, so a lone quote can't serve as both the opening and the closing
    // one. The pair '' passes with size 0.
    if (n.size() < 2 || (n[0] != '\'' && n[0] != '"') || n.back() != n[0]) {
        message = str_printf("Wrong Data String format in Operand '%s'", n.c_str());
        return;
    }
    if (n.size() - 2 > string_data_limit) {
        message = str_printf("String Data is longer than %zu bytes in Operand '%s'", string_data_limit, n.c_str());
        return;
    }
    line.size = static_cast<int64_t>(n.size()) - 2;
}

// The object a sized line gets: `size` + 1 zero bytes. DS sizes are final
// only after the address walk, which gives the line its object then.
void allocate_sized_object(source_line& line, data_directive directive) {
    // The markers aren't real lengths, and a count above 0x10000 is held back in the same way;
    // such lines get a one-byte object for now. An ordinary DS 10 gets 11 bytes.
    bool deferred = directive == data_directive::ds &&
                    (line.size == ds_page_fill || line.size == ds_deferred || line.size > 0x10000);
    allocate_object(line, deferred ? 1 : static_cast<size_t>(line.size) + 1);
}

}  // namespace

// Leaves message untouched on success, so the caller must pass it in empty. Directives with a
// fixed width are settled first; the rest are chosen by the switch.
void data_size(source_line& line, omf_segment& segment, std::string& message) {
    data_directive directive = data_directive_of(line.op);
    int width = value_width(directive);
    if (width > 0) return size_values(line, width, message);
    switch (directive) {
        case data_directive::hex: return size_hex(line, message);
        case data_directive::ds: return size_ds(line, segment, message);
        case data_directive::asc:
        case data_directive::dci:
        case data_directive::inv:
        case data_directive::fls:
        case data_directive::str:
        case data_directive::strl: return size_string(line, directive, message);
        case data_directive::rev: return size_rev(line, message);
        case data_directive::chk: line.size = 1; return;
        // Reached by DC and DE, which have width 0 and no case of their own, and by ops that are
        // no data directive. It raises at once instead of filling the message.
        default:
            raise_error(str_printf("Impossible to decode Data mode for instruction '%s  %s' (line %d, file '%s')",
                                   line.opcode.c_str(), line.operand.c_str(), line.line_number, file_name_of(line)),
                        diagnostic_at(line, str_printf("unknown data directive '%s'", line.opcode.c_str())));
    }
}

namespace {

// The object is allocated only after the size is known. Running this again on a line replaces its
// object with a fresh zeroed one.
void size_data_line(source_line& line, omf_segment& segment) {
    std::string message;
    data_size(line, segment, message);
    if (!message.empty())
        raise_error(str_printf("Impossible to decode Data format for instruction '%s  %s' (line %d, file '%s') : %s",
                               line.opcode.c_str(), line.operand.c_str(), line.line_number, file_name_of(line),
                               message.c_str()),
                    data_problem(line, segment, message));
    allocate_sized_object(line, data_directive_of(line.op));
}

// An inactive line of any type gets size 0, while an active line that isn't data keeps its size,
// which is set elsewhere. DS lines are gathered only when the caller passes a list.
void size_one_line(source_line& line, omf_segment& segment, std::vector<source_line*>* ds_lines) {
    if (!line.active) {
        line.size = 0;
        return;
    }
    if (line.type != line_type::data) return;
    size_data_line(line, segment);
    if (ds_lines && line.op == op_id::ds) ds_lines->push_back(&line);
}

void size_every_line(omf_segment& segment, std::vector<source_line*>* ds_lines) {
    for (source_line* line : ordered_lines(segment)) size_one_line(*line, segment, ds_lines);
}

}  // namespace

// Sizes the whole segment afresh and keeps nothing for a later call.
void compute_data_sizes(omf_segment& segment) { size_every_line(segment, nullptr); }

void compute_data_sizes(omf_segment& segment, data_sizing& sizing) {
    // The first call does the full work, over the caller's list of data lines if there is one and
    // otherwise over the whole segment.
    if (!sizing.gathered) {
        sizing.ds_lines.clear();
        if (sizing.data_lines)
            for (source_line* line : *sizing.data_lines) size_one_line(*line, segment, &sizing.ds_lines);
        else
            size_every_line(segment, &sizing.ds_lines);
        // Set only after the loop, so an exception raised while sizing leaves the record
        // ungathered and the next call starts over with a cleared list.
        sizing.gathered = true;
        return;
    }
    // Non-DS sizes come from the operand text alone, so only DS counts, which go through the
    // evaluator, can change between calls.
    for (source_line* line : sizing.ds_lines) size_data_line(*line, segment);
}

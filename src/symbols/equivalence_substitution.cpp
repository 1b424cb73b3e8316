// Replacing equivalence names in the operands of the segment's lines.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expr/element.h"
#include "expr/element_cutter.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "symbols/symbol_tables.h"

namespace {

bool has_code_or_data_label(const source_line& line) {
    return (line.type == line_type::code || line.type == line_type::data) && !line.label.empty();
}

bool takes_substitution(const source_line& line) {
    if (!line.active || line.operand.empty()) return false;
    if (line.type == line_type::comment || line.type == line_type::empty || line.type == line_type::global)
        return false;
    return !(line.type == line_type::data && opcode_is(line, "HEX"));
}

// The characters that need a closer look in a text that may name an
// equivalence: quotes and the blank (cutting may report or drop something),
// and the first characters of the names, one bit each (bit c % 64 of word
// c / 64). A table that is not sorted is looked at closely everywhere,
// unless it is empty: it then names nothing.
struct name_starts {
    std::array<uint64_t, 4> marked{};
    bool every_text = false;

    static name_starts of(const store_table<equivalence>& table) {
        name_starts starts;
        starts.every_text = !table.sorted && !table.entries.empty();
        if (table.sorted) starts.marked = table.index.first_characters();
        for (unsigned char c : {'\'', '"', ' '}) starts.marked[c >> 6] |= uint64_t{1} << (c & 63);
        return starts;
    }
    bool marks(unsigned char c) const { return (marked[c >> 6] >> (c & 63)) & 1; }
};

// The same as a byte per character, for a run over many lines: one load
// a character instead of a shift and a mask.
struct name_start_table {
    std::array<bool, 256> marked{};
    bool every_text = false;

    explicit name_start_table(const name_starts& starts) : every_text(starts.every_text) {
        for (size_t c = 0; c < marked.size(); ++c) marked[c] = starts.marks(static_cast<unsigned char>(c));
    }
    bool marks(unsigned char c) const { return marked[c]; }
};

// False when no element of `text`, cut in name_mode, can be a name that
// `starts` stands for and cutting it would drop nothing.
template <class Starts>
bool may_name(std::string_view text, const Starts& starts) {
    if (starts.every_text) return true;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!starts.marks(c)) continue;
        if (c == '\'' || c == '"' || c == ' ') return true;
        // An element begins at the start of the text, at a separator and after one.
        if (i == 0 || is_separator(text[i], name_mode) || is_separator(text[i - 1], name_mode)) return true;
    }
    return false;
}

// What one run over lines shares: the Code and Data labels, gathered the
// first time a ]NAME needs them (they do not change while operands are
// rewritten).
struct line_context {
    std::optional<code_data_labels> labels;
};

// ]NAME stays as written when it is a variable or a variable label, even
// when NAME is also an equivalence.
bool keeps_variable(std::string_view name, omf_segment& segment, line_context& context) {
    std::string variable_name = "]";
    variable_name += name;
    if (table_find(segment.tab_variable, variable_name)) return true;
    if (!context.labels) context.labels = collect_code_data_labels(segment);
    return is_code_or_data_label(variable_name, *context.labels) != 0;
}

[[noreturn]] void refuse_long_operand(const source_line& line) {
    raise_error(str_printf("Operand '%s' is longer than %zu characters once its equivalences are replaced "
                           "(line %d, file '%s')",
                           line.operand.c_str(), max_substituted_length, line.line_number, file_name_of(line)),
                diagnostic_at(line, str_printf("operand longer than %zu characters once its equivalences "
                                               "are replaced",
                                               max_substituted_length)));
}

// Cutting the operand reports the string it leaves open; the run stops.
[[noreturn]] void refuse_operand_cut(const source_line& line) {
    std::vector<std::string_view> elements;
    split_operand_views(line.operand, name_mode, &line, elements);
    raise_error("Impossible to decode Operand as element table",
                diagnostic_at(line, str_printf("cannot cut operand '%s' into elements", line.operand.c_str())));
}

// Appends views to a text; views that lie next to each other in memory
// (elements with nothing dropped between them) go in as one piece.
struct run_appender {
    std::string& text;
    const char* start = nullptr;
    size_t length = 0;

    void add(std::string_view piece) {
        if (length && piece.data() == start + length) {
            length += piece.size();
            return;
        }
        flush();
        start = piece.data();
        length = piece.size();
    }
    void flush() {
        if (length) text.append(start, length);
        length = 0;
    }
};

// The operand rebuilt from its elements, each equivalence name written as
// "{" + value + "}". The text is built only from the first name on, or when
// blanks between elements are dropped; otherwise the operand stays as it is.
// `found` holds the entry each element names, or none. `text` is scratch
// room, kept from line to line.
int rebuild_operand(source_line& line, omf_segment& segment, std::span<const std::string_view> elements,
                    std::span<equivalence* const> found, line_context& context, std::string& text) {
    text.clear();
    run_appender plain{text};
    bool building = false;
    size_t kept = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::string_view element = elements[i];
        kept += element.size();
        const equivalence* named = found[i];
        if (named && i > 0 && elements[i - 1] == "]" && keeps_variable(element, segment, context)) named = nullptr;
        if (!named) {
            if (building) plain.add(element);
            continue;
        }
        if (!building) {
            building = true;
            text.reserve(line.operand.size() + named->value.size() + 2);
            for (size_t before = 0; before < i; ++before) plain.add(elements[before]);
        }
        plain.flush();
        text += '{';
        text += named->value;
        text += '}';
        if (text.size() > max_substituted_length) refuse_long_operand(line);
    }
    if (!building) {
        if (kept == line.operand.size()) return 0;  // no blank dropped: the elements are the operand
        for (std::string_view element : elements) plain.add(element);
    }
    plain.flush();
    if (text == line.operand) return 0;
    line.operand = text;
    return 1;
}

struct line_scratch {
    std::vector<std::string_view> elements;
    std::vector<equivalence*> found;
    std::vector<uint32_t> hashes;
    std::string text;
};

// The entries the elements name, all looked up together.
void find_named(const store_table<equivalence>& table, std::span<const std::string_view> elements,
                line_scratch& scratch) {
    scratch.found.resize(elements.size());
    if (table.sorted) {
        table.index.find_all(elements, scratch.found, scratch.hashes);
        return;
    }
    for (size_t i = 0; i < elements.size(); ++i) scratch.found[i] = table_find(table, elements[i]);
}

int substitute_line(source_line& line, omf_segment& segment, line_context& context, line_scratch& scratch) {
    if (!may_name(line.operand, name_starts::of(segment.tab_equivalence))) return 0;
    scratch.elements.clear();
    if (!cut_elements(std::string_view(line.operand), name_mode, scratch.elements)) refuse_operand_cut(line);
    find_named(segment.tab_equivalence, scratch.elements, scratch);
    return rebuild_operand(line, segment, scratch.elements, scratch.found, context, scratch.text);
}

// A run of lines that take substitution, cut into elements together and
// their names looked up together before any line is rebuilt, so that the
// look-ups of many lines overlap in memory.
struct line_batch {
    static constexpr size_t capacity = 16;
    struct member {
        source_line* line;
        size_t first;  // of its elements in `elements`
        size_t count;
        bool cut;  // false: a string is left open (cut again at its turn, which reports it)
    };
    std::vector<member> members;
    line_scratch scratch;
};

void add_to_batch(line_batch& batch, source_line& line) {
    std::vector<std::string_view>& elements = batch.scratch.elements;
    const size_t first = elements.size();
    const bool cut = cut_elements(std::string_view(line.operand), name_mode, elements);
    if (!cut) elements.resize(first);
    batch.members.push_back({&line, first, elements.size() - first, cut});
}

void substitute_batch(line_batch& batch, omf_segment& segment, line_context& context) {
    find_named(segment.tab_equivalence, batch.scratch.elements, batch.scratch);
    const std::span<const std::string_view> elements(batch.scratch.elements);
    const std::span<equivalence* const> found(batch.scratch.found);
    for (const line_batch::member& m : batch.members) {
        if (!m.cut) refuse_operand_cut(*m.line);
        rebuild_operand(*m.line, segment, elements.subspan(m.first, m.count), found.subspan(m.first, m.count),
                        context, batch.scratch.text);
    }
    batch.members.clear();
    batch.scratch.elements.clear();
}

}  // namespace

bool may_name_equivalence(std::string_view text, const store_table<equivalence>& table) {
    return may_name(text, name_starts::of(table));
}

code_data_labels collect_code_data_labels(omf_segment& segment) {
    code_data_labels labels;
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (has_code_or_data_label(*line)) labels.names.insert(line->label);
    return labels;
}

int is_code_or_data_label(const std::string& name, omf_segment& segment) {
    for (source_line* line = first_line_of(segment); line; line = line->next)
        if (has_code_or_data_label(*line) && line->label == name) return 1;
    return 0;
}

int is_code_or_data_label(const std::string& name, const code_data_labels& labels) {
    return labels.names.count(name) ? 1 : 0;
}

int substitute_line_equivalences(source_line& line, omf_segment& segment) {
    line_context context;
    line_scratch scratch;
    return substitute_line(line, segment, context, scratch);
}

// Lines go through in batches (see line_batch).
void substitute_equivalences(omf_segment& segment) {
    line_context context;
    line_batch batch;
    const name_start_table starts(name_starts::of(segment.tab_equivalence));
    for_each_line(segment, [&](source_line& line) {
        if (!takes_substitution(line) || !may_name(line.operand, starts)) return;
        add_to_batch(batch, line);
        if (batch.members.size() == line_batch::capacity) substitute_batch(batch, segment, context);
    });
    substitute_batch(batch, segment, context);
}

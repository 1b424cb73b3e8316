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
[[gnu::always_inline]] inline bool may_name(std::string_view text, const Starts& starts) {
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

// Takes the elements of one operand as the cut makes them and rebuilds the
// operand on the way, each equivalence name written as "{" + value + "}".
// Elements with nothing dropped between them are copied as one piece, and
// only where the text must differ from the operand: an operand that names
// nothing and loses no blank is never copied. A text grown past the limit
// is only noted, so that a string left open later in the operand is still
// what the run stops on.
struct operand_rebuild {
    using value_type = std::string_view;

    omf_segment& segment;
    line_context& context;
    std::string& text;
    run_appender plain{text};
    std::string_view last = {};  // the element before, for "]"
    size_t count = 0;
    size_t kept = 0;  // characters of the elements
    bool building = false;
    bool too_long = false;
    bool named_any = false;  // some element is an equivalence name

    void push_back(std::string_view element) {
        const equivalence* named = find_name(element);
        const bool after_bracket = last.size() == 1 && last[0] == ']';
        last = element;
        ++count;
        kept += element.size();
        if (too_long) return;
        if (named) {
            named_any = true;
            add_named(element, *named, after_bracket);
            return;
        }
        plain.add(element);
    }
    // Most elements (separators, registers, numbers) are told apart from
    // every name by their first character or length, without a look-up.
    const equivalence* find_name(std::string_view element) const {
        const store_table<equivalence>& table = segment.tab_equivalence;
        if (!table.sorted) return table_find(table, element);
        return table.index.may_hold(element) ? table.index.find(element) : nullptr;
    }
    // ]NAME stays as written when it is a variable (see keeps_variable).
    [[gnu::noinline]] void add_named(std::string_view element, const equivalence& named, bool after_bracket) {
        if (after_bracket && keeps_variable(element, segment, context)) {
            plain.add(element);
            return;
        }
        building = true;
        plain.flush();
        text += '{';
        text += named.value;
        text += '}';
        too_long = text.size() > max_substituted_length;
    }
    size_t size() const { return count; }
    std::string_view back() const { return last; }
};

// What substitution made of each operand text met: a new text, or none
// when the operand stays as it is. Keys and outcomes are the lines' own
// texts (handles into the text arena, which never change while the run
// lasts), so an entry copies no characters and an outcome is given to a
// line by its handle. A text the loader shared between lines (a short one)
// is found again by where it lies, before any hashing.
class operand_outcomes {
public:
    // The entry of a text: found, or where a new one would go.
    struct place {
        size_t slot;
        uint32_t hash;
        uint32_t entry;
        bool found;
    };
    // Where operands seldom repeat (a fresh name on every line), the table
    // costs more than it saves: after a first run of texts that found few
    // outcomes, it is no longer used.
    bool in_use() const { return in_use_; }
    place find(std::string_view text) {
        if (++looked_up_ == trial_texts) in_use_ = found_ * 4 >= looked_up_;
        seen& met = seen_[seen_slot(text.data())];
        if (met.text == text.data()) {
            ++found_;
            return {0, 0, met.entry, true};
        }
        const uint32_t hash = hash_of(text);
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i].hash; i = (i + 1) & mask)
            if (slots_[i].hash == hash && entries_[slots_[i].entry].key == text) {
                ++found_;
                met = seen{text.data(), slots_[i].entry};
                return {i, hash, slots_[i].entry, true};
            }
        return {i, hash, 0, false};
    }
    // Whether the operand a found entry leaves (its outcome, or the text
    // itself) names no equivalence and loses nothing to the cut.
    bool clean(const place& at) const { return entries_[at.entry].clean; }
    // The new text of a found entry, or none.
    const compact_string* outcome(const place& at) const {
        const entry& e = entries_[at.entry];
        return e.changed ? &e.outcome : nullptr;
    }
    // A text not found, with its outcome (`key` itself when unchanged), at
    // the place `find` gave.
    void add(const place& at, const compact_string& key, const compact_string& outcome, bool changed, bool clean) {
        const uint32_t index = static_cast<uint32_t>(entries_.size());
        entries_.push_back(entry{key, outcome, changed, clean});
        slots_[at.slot] = slot{at.hash, index};
        seen_[seen_slot(key.data())] = seen{key.data(), index};
        if (++used_ * 2 > slots_.size()) grow();
    }

private:
    static constexpr size_t trial_texts = 256;
    static constexpr unsigned seen_bits = 9;
    struct entry {
        compact_string key, outcome;
        bool changed = false;
        bool clean = false;
    };
    struct slot {
        uint32_t hash = 0;  // 0: an empty slot
        uint32_t entry = 0;
    };
    struct seen {
        const char* text = nullptr;
        uint32_t entry = 0;
    };
    static uint32_t hash_of(std::string_view text) {
        const uint64_t hash = exact_name_hash(text);
        const uint32_t folded = static_cast<uint32_t>(hash) ^ static_cast<uint32_t>(hash >> 32);
        return folded ? folded : 1;
    }
    static size_t seen_slot(const char* text) {
        return (reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15ull) >> (64 - seen_bits);
    }
    void grow() {
        std::vector<slot> old(slots_.size() * 2);
        old.swap(slots_);
        place_slots_again(old, slots_);
    }
    std::vector<slot> slots_ = std::vector<slot>(16);
    std::vector<entry> entries_;
    std::array<seen, size_t{1} << seen_bits> seen_{};
    size_t used_ = 0;
    size_t looked_up_ = 0;
    size_t found_ = 0;
    bool in_use_ = true;
};

// The operand's equivalence names replaced (see operand_rebuild); 1 when
// the operand changed. `text` is scratch room, kept from line to line.
// `clean`, when given, tells whether the operand as it was names no
// equivalence and loses nothing to the cut: whatever the values, it stays
// as it is.
int substitute_line(source_line& line, omf_segment& segment, line_context& context, std::string& text,
                    bool* clean = nullptr) {
    text.clear();
    operand_rebuild rebuild{segment, context, text};
    if (!cut_elements(std::string_view(line.operand), name_mode, rebuild)) refuse_operand_cut(line);
    if (rebuild.too_long) refuse_long_operand(line);
    if (clean) *clean = !rebuild.named_any && rebuild.kept == line.operand.size();
    if (!rebuild.building && rebuild.kept == line.operand.size()) return 0;  // the elements are the operand
    rebuild.plain.flush();
    if (text == line.operand) return 0;
    line.operand = text;
    return 1;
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
    if (!may_name(line.operand, name_starts::of(segment.tab_equivalence))) return 0;
    line_context context;
    std::string text;
    return substitute_line(line, segment, context, text);
}

namespace {

// The memo's side of a run: in a first run, the clean lines noted (those
// whose operand, as the run leaves it, names no equivalence and loses
// nothing to the cut); in a later one, the clean lines stepped over, met in
// the order noted.
class memo_walk {
public:
    memo_walk(substitution_memo* memo, const omf_segment& segment) : memo_(memo) {
        if (!memo) return;
        const store_table<equivalence>& table = segment.tab_equivalence;
        recording_ = !memo->recorded;
        if (recording_) {
            memo->recorded = true;
            memo->sorted = table.sorted;
            memo->names.clear();
            memo->clean_lines.clear();
            // Room for every line loaded: the run meets them all, most of them clean.
            size_t loaded = 0;
            for (const auto& file : segment.source_files) loaded += static_cast<size_t>(file->line_count);
            memo->clean_lines.reserve(loaded);
            for (const auto& e : table.entries) memo->names.push_back(e->name);
            return;
        }
        reusing_ = memo->sorted == table.sorted && memo->names.size() == table.entries.size();
        for (size_t i = 0; reusing_ && i < table.entries.size(); ++i)
            reusing_ = memo->names[i] == table.entries[i]->name;
    }
    // True for a line the earlier run found clean (stepped over now).
    bool known_clean(const source_line& line) {
        if (!reusing_ || next_ == memo_->clean_lines.size() || memo_->clean_lines[next_] != &line) return false;
        ++next_;
        return true;
    }
    void note(const source_line& line, bool clean) {
        if (recording_ && clean) memo_->clean_lines.push_back(&line);
    }

private:
    substitution_memo* memo_;
    bool recording_ = false;
    bool reusing_ = false;
    size_t next_ = 0;
};

// The lines' operands go through one at a time. While the run lasts the
// outcome depends on the operand's text alone (the tables and the labels do
// not change), and a program repeats a few operands many times: each text
// is rewritten once, and its outcome given to every later line that has it.
struct substitution_run {
    omf_segment& segment;
    const name_start_table& starts;
    memo_walk remembered;
    line_context context;
    std::string text;
    operand_outcomes outcomes;

    // Most lines are told apart here, in the walk itself.
    void visit(source_line& line) {
        if (remembered.known_clean(line) || !takes_substitution(line)) return;
        if (!may_name(line.operand, starts)) return remembered.note(line, true);
        rewrite(line);
    }
    // An operand that may name an equivalence.
    [[gnu::noinline]] void rewrite(source_line& line) {
        bool clean = false;
        if (!outcomes.in_use()) {
            if (substitute_line(line, segment, context, text, &clean)) clean = !may_name(text, starts);
            return remembered.note(line, clean);
        }
        const operand_outcomes::place known = outcomes.find(line.operand.view());
        if (known.found) {
            remembered.note(line, outcomes.clean(known));
            if (const compact_string* outcome = outcomes.outcome(known)) line.operand = *outcome;
            return;
        }
        const compact_string key = line.operand;
        const bool changed = substitute_line(line, segment, context, text, &clean) != 0;
        if (changed) clean = !may_name(text, starts);
        outcomes.add(known, key, line.operand, changed, clean);
        remembered.note(line, clean);
    }
};

void substitute_lines(omf_segment& segment, substitution_memo* memo) {
    const name_start_table starts(name_starts::of(segment.tab_equivalence));
    substitution_run run{segment, starts, memo_walk(memo, segment), {}, {}, {}};
    for_each_line(segment, [&](source_line& line) { run.visit(line); });
}

}  // namespace

void substitute_equivalences(omf_segment& segment) { substitute_lines(segment, nullptr); }

void substitute_equivalences(omf_segment& segment, substitution_memo& memo) { substitute_lines(segment, &memo); }

// Reading an operand's form: its shape, the values the mode decoding sizes
// and the values the encoding evaluates.
#include "codegen/operand_form.h"

#include "source/source_file.h"
#include "store/store.h"

namespace {

using fk = form_kind;

bool ends_with_index(std::string_view t, char letter) {
    if (t.size() <= 2 || t[t.size() - 2] != ',') return false;
    char c = t.back();
    return c == letter || c == letter - 'A' + 'a';
}

bool enclosed(std::string_view t, char open, char close) {
    return t.size() > 2 && t.front() == open && t.back() == close;
}

// u ends with ",S)" and starts with "(": the (e,S) part of (e,S),Y.
bool stack_enclosed(std::string_view u) {
    size_t m = u.size();
    return m > 4 && u[0] == '(' && u[m - 3] == ',' && (u[m - 2] == 'S' || u[m - 2] == 's') && u[m - 1] == ')';
}

std::string_view inside(std::string_view u) { return u.substr(1, u.size() - 2); }
std::string_view before_index(std::string_view u) { return u.substr(0, u.size() - 2); }

// The shape of the operand without braces, and the text of its value(s).
fk read_shape(std::string_view t, std::string_view& value, std::string_view& second) {
    if (t.empty() || t == "A" || t == "a") return fk::implied;
    if (ends_with_index(t, 'X')) return value = before_index(t), fk::indexed_x;
    if (ends_with_index(t, 'Y')) {
        std::string_view u = before_index(t);
        if (enclosed(u, '[', ']')) return value = inside(u), fk::long_indirect_indexed;
        if (stack_enclosed(u)) return value = u.substr(1, u.size() - 4), fk::stack_indirect_indexed;
        if (enclosed(u, '(', ')')) return value = inside(u), fk::indirect_indexed;
        return value = u, fk::indexed_y;
    }
    if (ends_with_index(t, 'S')) return value = before_index(t), fk::stack;
    if (enclosed(t, '(', ')')) {
        std::string_view u = inside(t);
        if (ends_with_index(u, 'X')) return value = before_index(u), fk::indexed_indirect;
        return value = u, fk::indirect;
    }
    if (enclosed(t, '[', ']')) return value = inside(t), fk::long_indirect;
    if (size_t comma = t.find(','); comma != std::string_view::npos) {
        value = t.substr(0, comma);
        second = t.substr(comma + 1);
        return fk::block_move;
    }
    return value = t, fk::plain;
}

bool strip_index(std::string_view& t, char letter) {
    if (!ends_with_index(t, letter)) return false;
    t = before_index(t);
    return true;
}

bool strip_enclosing(std::string_view& t, char open, char close) {
    if (!enclosed(t, open, close)) return false;
    t = inside(t);
    return true;
}

// (e,S),Y and (e,X) both become e: index suffixes and brackets go, braces
// stay because they belong to the expression.
std::string_view reduce_operand(std::string_view t) {
    for (bool changed = true; changed;) {
        changed = false;
        changed |= strip_index(t, 'X');
        changed |= strip_index(t, 'Y');
        changed |= strip_index(t, 'S');
        changed |= strip_enclosing(t, '(', ')');
        changed |= strip_enclosing(t, '[', ']');
    }
    return t;
}

bool has_brace(std::string_view text) {
    for (char c : text)
        if (c == '{' || c == '}') return true;
    return false;
}

// The operand without its braces. Braces that only wrap it (what an
// equivalence's substituted value looks like) leave a piece of the operand
// itself; others leave a copy, kept in `copies`.
std::string_view without_braces(std::string_view operand, std::deque<std::string>& copies) {
    std::string_view inner = operand;
    while (!inner.empty() && inner.front() == '{') inner.remove_prefix(1);
    while (!inner.empty() && inner.back() == '}') inner.remove_suffix(1);
    if (!has_brace(inner)) return inner;
    std::string& copy = copies.emplace_back();
    copy.reserve(operand.size());
    for (char c : operand)
        if (c != '{' && c != '}') copy += c;
    return copy;
}

// The reading of a form depends on the operand text, the mnemonic (its
// sizes, PEA, MVN and MVP, BRK, COP and WDM) and the register widths (the
// immediate sizes, the MX element): lines alike in these read alike. Lines
// of the same text are found together; the mnemonic and the widths tell
// them apart.
bool same_text(const source_line& a, const source_line& b) {
    return a.type == b.type && same_exact_name(a.operand.view(), b.operand.view());
}

bool same_mnemonic_and_widths(const source_line& a, const source_line& b) {
    return a.op == b.op && a.m_flag == b.m_flag && a.x_flag == b.x_flag;
}

// A line can share a form when its mnemonic is known by its id. A line
// without an operand reads its form faster than it would find another's.
bool may_share(const source_line& line) {
    return line.op != op_id::none && line.type == line_type::code && !line.operand.empty();
}

// A reading of the same text under a mnemonic and widths whose values are
// prepared as for this line's: its shape, estimate and first value are
// this line's too (the shape and the estimate read the text alone). A
// block move splits its operand: it reads its own.
const operand_reading* values_model(const operand_reading& text_readings, const source_line& line) {
    if (is_block_move(line)) return nullptr;
    const bool widths_count = preparing_reads_widths(line.operand.view());
    for (const operand_reading* model = &text_readings; model; model = model->next_same_text)
        if (prepares_alike(*model->line, line, widths_count)) return model;
    return nullptr;
}

// The hash of what `same_text` compares: the operand read a word at a
// time, whose low bits, mixed with the high ones, pick the slot.
uint32_t reading_hash(const source_line& line) {
    const auto hash = static_cast<uint32_t>(exact_name_hash(line.operand.view()));
    return hash ? hash : 1;
}

}  // namespace

// The forms were made in walk order, so their lines lie one after another
// in the chain but apart in memory: on a segment too large for the cache,
// the line `line_lookahead` forms ahead is asked for while one is cleared.
operand_forms::~operand_forms() {
    auto forget = [this](size_t i) {
        operand_form& form = forms_[i];
        source_line* line = form_line(form);
        if (line->form == &form) line->form = nullptr;
    };
    size_t i = 0;
    if (forms_.size() >= lines_worth_asking_ahead) {
        for (; i + line_lookahead < forms_.size(); ++i) {
            const size_t ahead = i + line_lookahead;
            __builtin_prefetch(form_line(forms_[ahead]), 1);
            forget(i);
        }
    }
    for (; i < forms_.size(); ++i) forget(i);
}

operand_form& operand_forms::read(source_line& line, omf_segment& segment) {
    operand_form& form = forms_.add();
    line.form = &form;
    form.line_and_decoding = reinterpret_cast<uintptr_t>(&line);
    if (line.op == op_id::err) {
        form.reading = &add_reading(line);  // never read: the line is not decoded
        return form;
    }
    const bool shared = may_share(line);
    const uint32_t hash = shared ? reading_hash(line) : 0;
    operand_reading* text_readings = nullptr;
    if (shared) {
        if (operand_reading* known = find_known(line, hash, text_readings)) {
            form.reading = known;
            return form;
        }
    }
    const auto number = static_cast<uint32_t>(readings_.size());
    operand_reading& fresh = add_reading(line);
    form.reading = &fresh;
    const operand_reading* model = text_readings ? values_model(*text_readings, line) : nullptr;
    if (model)
        read_from(line, fresh, *model);
    else
        read_fresh(line, fresh, segment);
    if (!shared || fresh.second) return form;  // block moves are few: each reads its own
    if (text_readings) {
        fresh.next_same_text = text_readings->next_same_text;
        text_readings->next_same_text = &fresh;
    } else {
        remember(hash, number);
    }
    return form;
}

operand_reading& operand_forms::add_reading(const source_line& line) {
    operand_reading& reading = readings_.add();
    reading.line = &line;
    return reading;
}

// Inlined: every line with an operand asks, and most find.
[[gnu::always_inline]] inline operand_reading* operand_forms::find_known(const source_line& line, uint32_t hash,
                                                                    operand_reading*& text_readings) {
    if (known_.empty()) return nullptr;
    const size_t mask = known_.size() - 1;
    for (size_t i = hash & mask; known_[i].hash; i = (i + 1) & mask) {
        if (known_[i].hash != hash) continue;
        operand_reading& first = readings_[known_[i].number];
        if (!same_text(*first.line, line)) continue;
        if (same_mnemonic_and_widths(*first.line, line)) return &first;
        for (operand_reading *before = &first, *model = first.next_same_text; model;
             before = model, model = model->next_same_text) {
            if (!same_mnemonic_and_widths(*model->line, line)) continue;
            // Alike lines come together (a macro's, a loop's): the one
            // found goes next to the first, to be found at once again.
            if (before != &first) {
                before->next_same_text = model->next_same_text;
                model->next_same_text = first.next_same_text;
                first.next_same_text = model;
            }
            return model;
        }
        text_readings = &first;
        return nullptr;
    }
    return nullptr;
}

void operand_forms::remember(uint32_t hash, uint32_t number) {
    if ((known_count_ + 1) * 2 > known_.size()) {
        std::vector<known_reading> old = std::move(known_);
        known_.assign(old.empty() ? 1024 : old.size() * 2, known_reading{});
        for (const known_reading& k : old)
            if (k.hash) {
                size_t i = k.hash & (known_.size() - 1);
                while (known_[i].hash) i = (i + 1) & (known_.size() - 1);
                known_[i] = k;
            }
    }
    size_t i = hash & (known_.size() - 1);
    while (known_[i].hash) i = (i + 1) & (known_.size() - 1);
    known_[i] = known_reading{hash, number};
    ++known_count_;
}

void operand_forms::read_fresh(source_line& line, operand_reading& reading, omf_segment& segment) {
    std::string_view operand = line.operand;
    if (has_brace(operand)) operand = without_braces(operand, unbraced_);
    reading.encoded = reduce_operand(line.operand);
    size_t comma = reading.encoded.find(',');
    if (comma != std::string_view::npos && is_block_move(line)) {
        reading.split_block = true;
        reading.second = std::make_unique<second_value>();
        reading.second->encoded = reading.encoded.substr(comma + 1);
        reading.encoded = reading.encoded.substr(0, comma);
    }

    std::string_view value, second;
    reading.kind = read_shape(operand, value, second);
    if (reading.kind == fk::implied) return;  // nothing to size
    reading.facts = read_mnemonic_facts(line);
    // Nearly every such line is encoded: its values are prepared now, and
    // the estimates take their cut when they read the same text.
    reading.value = estimate_operand(value, segment, scratch_, &first_value(reading, segment), &tokens);
    if (reading.kind == fk::block_move) {
        if (!reading.second) reading.second = std::make_unique<second_value>();
        reading.second->estimate = estimate_operand(
            second, segment, scratch_, reading.split_block ? &destination_value(reading, segment) : nullptr, &tokens);
    }
}

// What `read_fresh` finds for the line, taken from a model that
// `values_model` gave: only the mnemonic's facts are the line's own.
void operand_forms::read_from(source_line& line, operand_reading& reading, const operand_reading& model) {
    reading.encoded = model.encoded;
    reading.kind = model.kind;
    if (reading.kind == fk::implied) return;  // nothing to size
    reading.facts = read_mnemonic_facts(line);
    reading.value = model.value;
    if (model.first_prepared) {
        share_prepared(reading.first_value, model.first_value);
        reading.first_prepared = true;
    }
}

prepared_expression& operand_forms::prepare_first_value(operand_reading& reading, omf_segment& segment) {
    prepare_expression(reading.first_value, tokens, reading.encoded, reading.line, segment);
    reading.first_prepared = true;
    return reading.first_value;
}

prepared_expression& operand_forms::destination_value(operand_reading& reading, omf_segment& segment) {
    second_value& destination = *reading.second;  // there when the reading is split
    if (!destination.prepared) {
        prepare_expression(destination.value, tokens, destination.encoded, reading.line, segment);
        destination.prepared = true;
    }
    return destination.value;
}

// The expression evaluators.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <forward_list>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expr/operator_pass.h"
#include "store/records.h"

// The value of an operand and how a relocation record for it must be shaped.
struct expression_result {
    int64_t value = 0;             // after the byte selection of the prefixes
    std::string message;           // empty on success
    int relocatable = 0;           // 1 when one relocatable label or external counts
    uint8_t byte_count = 0;        // bytes a relocation record covers
    int8_t shift = 0;              // 0, -8 or -16
    uint16_t value16 = 0;          // low 16 bits before byte selection
    int64_t value24 = -1;          // low 24 bits before byte selection; -1 when stopped early
    external* external_ref = nullptr;
};

// The full evaluator, once the symbol tables exist: externals, labels and
// variables come from the segment's tables. Failures are messages in the
// result, never raised. `field_size` (bytes of the field the value goes to)
// only shapes `byte_count`.
expression_result evaluate_expression(std::string_view operand, source_line* line, int64_t field_size,
                                      omf_segment& segment);

// What the prefix and the line say about the bytes a value selects and the
// relocation record it needs. Bits: every prepared expression keeps them.
struct operand_facts {
    bool hash : 1 = false, high : 1 = false, bank : 1 = false, pea : 1 = false, block_move : 1 = false;
    bool code : 1 = false, data : 1 = false;
};

// Where the value of one value token comes from, found once: a number, or
// the variable, external or label `from` names.
struct token_source {
    enum class kind : uint8_t { number, variable, external, label };
    kind from = kind::number;
    bool low_byte = false;  // the token opens a group under "<": only its low byte counts
    union {
        int64_t number = 0;
        variable* variable_ref;
        external* external_ref;
        label* label_ref;
    };
};

// The tokens of prepared expressions and where their values come from,
// kept side by side: a prepared expression owns a range of both, numbered
// from its first. Tokens are placed in blocks that never move, each
// expression's in one block, so that the pool takes about what its tokens
// need, without the copies and the spare half of a growing array.
class token_pool {
public:
    explicit token_pool(std::pmr::memory_resource* memory = std::pmr::get_default_resource());
    ~token_pool();
    token_pool(const token_pool&) = delete;
    token_pool& operator=(const token_pool&) = delete;

    // Places the `placed` tokens side by side, their sources empty; gives the number
    // of the first.
    uint32_t place(std::span<const expr_token> placed) {
        const auto count = static_cast<uint32_t>(placed.size());
        if (end_ - next_ < count) add_block(count);
        const uint32_t first = next_;
        if (count == 0) return first;
        const slot& at = slots_[first / slot_tokens];
        std::uninitialized_copy_n(placed.data(), count, at.tokens + first % slot_tokens);
        std::uninitialized_value_construct_n(at.sources + first % slot_tokens, count);
        next_ = first + count;
        return first;
    }
    // The tokens and sources from the number `first` on: `count` of them,
    // as placed together (none when `count` is 0).
    std::span<expr_token> tokens(uint32_t first, uint32_t count) {
        return count ? std::span<expr_token>(slots_[first / slot_tokens].tokens + first % slot_tokens, count)
                     : std::span<expr_token>();
    }
    token_source* sources(uint32_t first, uint32_t count) {
        return count ? slots_[first / slot_tokens].sources + first % slot_tokens : nullptr;
    }
    std::span<const expr_token> tokens(uint32_t first, uint32_t count) const {
        return const_cast<token_pool&>(*this).tokens(first, count);
    }
    const token_source* sources(uint32_t first, uint32_t count) const {
        return const_cast<token_pool&>(*this).sources(first, count);
    }
    // Both at once, for `count` of at least 1.
    void find(uint32_t first, uint32_t count, std::span<expr_token>& tokens, token_source*& sources) {
        const slot& at = slots_[first / slot_tokens];
        tokens = std::span<expr_token>(at.tokens + first % slot_tokens, count);
        sources = at.sources + first % slot_tokens;
    }

    std::pmr::vector<expr_token> cut;      // where an operand is cut before its tokens are placed
    std::forward_list<std::string> texts;  // operands less their braces, where tokens view them

private:
    // The numbers are handed out by slots of `slot_tokens`; a block takes
    // one slot or more, in a row.
    static constexpr uint32_t slot_tokens = 16;
    static constexpr uint32_t first_block = 64;      // tokens
    static constexpr uint32_t largest_block = 1024;  // tokens; an expression longer has a block of its own
    struct slot {
        expr_token* tokens;
        token_source* sources;
    };
    struct block {
        void* memory;
        size_t bytes;
    };
    void add_block(uint32_t count);
    std::pmr::memory_resource* memory_;
    std::pmr::vector<slot> slots_;
    std::pmr::vector<block> blocks_;
    uint32_t next_ = 0;  // the number of the next token placed
    uint32_t end_ = 0;   // the end of the last block's numbers
};

// An operand cut into tokens once, with its names looked up once, for
// evaluations that differ only in label addresses, variable values and the
// line's address: the symbol tables and the line's opcode, type and widths
// must not change while it is in use. Its tokens view the operand text,
// which must outlive it, or a text of the pool. `share_prepared` copies
// every member: a new one goes there too.
struct prepared_expression {
    std::string_view rest;  // the operand after its prefix, as the tokens cut it
    uint32_t first = 0;     // its tokens in the pool
    uint32_t count = 0;
    uint32_t failed_at = UINT32_MAX;  // the first value token that names nothing, if any
    bool cut = false;                 // false: an unterminated string, reported at every evaluation
    bool allows_empty = false;        // BRK, COP and WDM may go without an operand
    operand_facts facts;
    // A variable or a "*" among the tokens: the value may change while the
    // labels stay where they are.
    bool varies = false;
    // A label, an external or a variable among the tokens: without one, and
    // without a "*", the value is the same at every evaluation.
    bool named = false;

    prepared_expression() = default;
    prepared_expression(const prepared_expression&) = delete;
    prepared_expression& operator=(const prepared_expression&) = delete;
};

// Cuts `operand` into tokens appended to `pool` and looks up their names.
void prepare_expression(prepared_expression& prepared, token_pool& pool, std::string_view operand,
                        const source_line* line, omf_segment& segment);

// Whether what preparing reads of a line (its type, widths and the opcodes
// the evaluator treats apart) is the same for `a` and `b`: the same text
// prepares alike for both. Without `widths_count`, the widths are not
// compared: for a text that `preparing_reads_widths` says reads none.
bool prepares_alike(const source_line& a, const source_line& b, bool widths_count = true);
// Whether preparing `operand` may read the widths of its line: only an MX
// element does, so a text without the two letters side by side reads none.
bool preparing_reads_widths(std::string_view operand);
// Makes `to` what `from` is, over the same tokens of the pool: for a line
// that prepares alike from the same text. An evaluation leaves nothing in
// the tokens that the next one reads, so both may be evaluated in turn.
void share_prepared(prepared_expression& to, const prepared_expression& from);

// What `evaluate_expression` gives for the prepared operand, printing the
// same messages.
expression_result evaluate_prepared(prepared_expression& prepared, token_pool& pool, source_line* line,
                                    int64_t field_size, omf_segment& segment);

struct early_result {
    int outcome = 2;  // 0 zero, 1 not zero, 2 failed
    int64_t value = 0;
};

// A line the early evaluator can name: an active line with a label, and
// its number among the active lines of the chain.
struct early_definition {
    const source_line* line = nullptr;
    int64_t number = 0;
};

// What the early evaluator knows of the lines above the line it evaluates:
// the labels of the active lines, indexed in chain order as a walk passes
// them, and the values of the defining lines it has already evaluated. The
// lines indexed must not change while the index is in use.
struct early_index {
    struct known_value {
        early_result result;
        int height = 0;      // how deep its equivalences go
        bool exact = false;  // false: only known to go deeper than `height`
    };
    // The definitions of one name in chain order: most names have one, so
    // the later ones, if any, are kept apart.
    struct named_lines {
        std::string_view name;
        early_definition first;
        std::vector<early_definition> more;
    };
    std::deque<named_lines> names;  // never moved: the index points at them
    name_index<named_lines> labels;
    std::unordered_map<const source_line*, known_value> values;
    int64_t active_lines = 0;
};

// Adds the next line of the chain to the index.
void add_early_line(early_index& index, const source_line& line);
// Adds the lines of the chain from `from` up to `to` (not included) or its
// end; returns where it stopped.
const source_line* add_early_lines(early_index& index, const source_line* from, const source_line* to);

// The evaluator of line classification: evaluates the line's operand with
// names resolved from the active lines above it in the segment's chain (an
// ordinary label counts as twice its line number there). `index` holds
// exactly the lines above `line`.
early_result evaluate_early(source_line* line, early_index& index);

// The same with an index made of the lines above `line`, for one call.
early_result evaluate_early(source_line* line, omf_segment& segment);

// The decimal text of a value.
std::string value_txt(int64_t value);

// The expression evaluators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
expression_result evaluate_expression(const std::string& operand, source_line* line, int64_t field_size,
                                      omf_segment& segment);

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
    std::unordered_map<std::string_view, std::vector<early_definition>> labels;
    std::unordered_map<const source_line*, known_value> values;
    int64_t active_lines = 0;
};

// Adds the next line of the chain to the index.
void add_early_line(early_index& index, const source_line& line);

// The evaluator of line classification: evaluates the line's operand with
// names resolved from the active lines above it in the segment's chain (an
// ordinary label counts as twice its line number there). `index` holds
// exactly the lines above `line`.
early_result evaluate_early(source_line* line, early_index& index);

// The same with an index made of the lines above `line`, for one call.
early_result evaluate_early(source_line* line, omf_segment& segment);

// The decimal text of a value.
std::string value_txt(int64_t value);

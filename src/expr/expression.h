// The expression evaluators.
#pragma once

#include <cstdint>
#include <string>

#include "store/records.h"

struct expression_result {
    int64_t value = 0;
    std::string message;  // empty on success
    int relocatable = 0;
    uint8_t byte_count = 0;
    int8_t shift = 0;
    uint16_t value16 = 0;
    int64_t value24 = -1;
    external* external_ref = nullptr;
};

expression_result evaluate_expression(const std::string& operand, source_line* line, int64_t field_size,
                                      omf_segment& segment);

struct early_result {
    int outcome = 2;  // 0 zero, 1 not zero, 2 failed
    int64_t value = 0;
};

early_result evaluate_early(source_line* line, omf_segment& segment);

// The decimal text of a value.
std::string value_txt(int64_t value);

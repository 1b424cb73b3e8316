// The shared machinery of both evaluators: the operand prefix, the element
// tokens, the structure checks, the left-to-right pass and braced groups.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

enum class token_kind : uint8_t { value, operation, open, close };

// One element of the operand; value tokens get their number before the pass.
struct expr_token {
    std::string_view text;
    token_kind kind = token_kind::value;
    int64_t value = 0;
};

// The prefix of an operand: a leading "#", then one of "<", ">", "^", "|",
// "!". `rest` is the text after it (braces removed when it holds no
// operator), pointing into the operand or into `unbraced`.
struct operand_prefix {
    bool hash = false;
    char mark = 0;
    bool single = false;  // `rest` is one element: no separator, no quote
    std::string_view rest;
    std::string unbraced;
};

// Fills `prefix` (which must outlive the views made from it).
void read_prefix(std::string_view operand, operand_prefix& prefix);

// Cuts the text in expression mode into tokens; false after the
// unterminated-string message.
bool split_tokens(std::string_view text, const source_line* line, std::vector<expr_token>& tokens);
// The same cut without the message: false on an unterminated string.
bool cut_tokens(std::string_view text, std::vector<expr_token>& tokens);
// The same cut appended after the tokens already in `tokens`; on an
// unterminated string `tokens` is left as it was and the result is false.
bool append_tokens(std::string_view text, std::vector<expr_token>& tokens);
bool append_tokens(std::string_view text, std::pmr::vector<expr_token>& tokens);

// The structure checks, then the strictly left-to-right pass with braced
// groups evaluated by precedence. `address` is what "*" in a value position
// inside braces stands for. False with the reason in `message`.
bool run_operator_pass(std::span<const expr_token> tokens, int64_t address, int64_t& result,
                       std::string& message);

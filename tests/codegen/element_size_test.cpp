// Element recognisers and register widths: sizes from the written form.
#include <gtest/gtest.h>

#include "codegen/instruction.h"
#include "store/store.h"

namespace {

using recogniser = std::optional<int> (*)(std::string_view);

// A row pairs a recogniser with a written element and the size it must report. The recognisers
// share one function type, so a single loop can drive the decimal, hexadecimal, binary and
// character forms.
struct size_case {
    recogniser recognise;
    const char* element;
    int size;  // 0: not of that form
};

TEST(ElementSize, WrittenFormDecidesTheSize) {
    // Decimal goes by value: "255" takes 1 byte, "256" takes 2 and "16777216" is refused. Unsigned
    // hexadecimal goes by digits, so "$0012" takes 2 bytes though its value fits in one, while
    // "$-0001" takes 1. Binary counts digits without the underscores: the nine digits of
    // "%000000001" take 2 bytes, and 25 digits are refused.
    const size_case cases[] = {
        {decimal_element_size, "18", 1},          {decimal_element_size, "255", 1},
        {decimal_element_size, "256", 2},         {decimal_element_size, "300", 2},
        {decimal_element_size, "65535", 2},       {decimal_element_size, "65536", 3},
        {decimal_element_size, "16777215", 3},    {decimal_element_size, "16777216", 0},
        {decimal_element_size, "-70000", 1},      {decimal_element_size, "99999999999999999999999", 0},
        {decimal_element_size, "-", 0},           {decimal_element_size, "12a", 0},
        {hexadecimal_element_size, "$12", 1},     {hexadecimal_element_size, "$0012", 2},
        {hexadecimal_element_size, "$123", 2},    {hexadecimal_element_size, "$FFFFFF", 3},
        {hexadecimal_element_size, "$1234567", 4}, {hexadecimal_element_size, "$123456789", 0},
        {hexadecimal_element_size, "$-1F", 1},    {hexadecimal_element_size, "$-0001", 1},
        {hexadecimal_element_size, "$-123", 2},   {hexadecimal_element_size, "$-10000000000000000", 0},   {hexadecimal_element_size, "$abcd", 2},
        {hexadecimal_element_size, "$", 0},       {hexadecimal_element_size, "$12G", 0},
        {binary_element_size, "%1", 1},           {binary_element_size, "%0000_0001", 1},
        {binary_element_size, "%000000001", 2},   {binary_element_size, "%1111111111111111", 2},
        {binary_element_size, "%1_0000_0000_0000_0000_0000_0000", 0},
        {binary_element_size, "%___", 0},         {binary_element_size, "%102", 0},
        {character_element_size, "'A'", 1},       {character_element_size, "\"AB\"", 2},
        {character_element_size, "'ABC'", 0},     {character_element_size, "'A\"", 0},
        {character_element_size, "''", 0},
    };
    for (const size_case& c : cases) {
        std::optional<int> size = c.recognise(c.element);
        // An empty optional becomes 0 here, so a recogniser that returned a real 0 would look the
        // same as a refusal.
        EXPECT_EQ(size.value_or(0), c.size) << c.element;
    }
}

TEST(ElementSize, VariablesAreSizedByTheirValue) {
    omf_segment segment;
    // The explicit int64_t gives the three pairs one type, which the braced list needs. A negative
    // value counts as one byte here, as "-70000" does in the decimal rows.
    for (auto [name, value] : {std::pair{"]small", int64_t{-5}}, std::pair{"]word", int64_t{300}},
                               std::pair{"]big", int64_t{70000}}}) {
        auto v = std::make_unique<variable>();
        v->name = name;
        v->value = value;
        table_add(segment.tab_variable, std::move(v));
    }
    EXPECT_EQ(variable_element_size("]small", segment).value_or(0), 1);
    EXPECT_EQ(variable_element_size("]word", segment).value_or(0), 2);
    EXPECT_EQ(variable_element_size("]big", segment).value_or(0), 3);
    // An unknown name and a bare "]" must both give an empty optional; the test asks for that
    // directly, not through a default of 0.
    EXPECT_FALSE(variable_element_size("]other", segment));
    EXPECT_FALSE(variable_element_size("]", segment));
}

TEST(RegisterWidth, IndexMnemonicsFollowTheIndexFlag) {
    struct width_case {
        const char* opcode;
        char m, x;
        int width;
    };
    // The same flags, m=1 and x=0, give LDA 8 bits and LDX 16. A '?' in the flag that decides
    // gives 0, even when the other flag is known. REP is tried only with both flags at '1', so its
    // row does not tell which one it follows.
    const width_case cases[] = {
        {"LDA", '1', '0', 8}, {"LDA", '0', '1', 16}, {"LDA", '?', '1', 0}, {"ldx", '1', '0', 16},
        {"CPY", '0', '1', 8}, {"cpx", '0', '?', 0},  {"BIT", '0', '1', 16}, {"REP", '1', '1', 8},
    };
    for (const width_case& c : cases) {
        source_line line;
        line.opcode = c.opcode;
        line.m_flag = c.m;
        line.x_flag = c.x;
        EXPECT_EQ(register_width(line), c.width) << c.opcode << " m=" << c.m << " x=" << c.x;
    }
}

}  // namespace

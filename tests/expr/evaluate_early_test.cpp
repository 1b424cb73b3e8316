#include "expr/expression.h"
#include "segment_fixture.h"

namespace {

// Names are found in the lines above the DO line; nothing below it counts.
class early_fixture : public segment_fixture {
protected:
    void SetUp() override {
        segment_fixture::SetUp();
        add_line("FLAG", "EQU", "1", line_type::equivalence);  // line 0
        add_line("ZERO", "=", "0", line_type::equivalence);    // 1
        add_line("START", "LDA", "#1");                        // 2
        add_line("]V", "=", "5", line_type::variable);         // 3
        add_line("]V", "=", "9", line_type::variable);         // 4
        add_line("NEST", "equ", "{FLAG+2}*2", line_type::equivalence);
        add_line("HIDDEN", "EQU", "4", line_type::equivalence)->active = 0;
        add_line("TWICE", "EQU", "1", line_type::equivalence);  // 6
        add_line("TWICE", "EQU", "2", line_type::equivalence);  // 7
        add_line("]L", "LDA", "#2");                            // 8
        add_line("BAD", "EQU", "1/0", line_type::equivalence);  // 9
        add_line("LOW", "=", "<$07FE", line_type::equivalence);
        do_line = add_line("", "DO", "", line_type::directive);
        add_line("LATE", "EQU", "7", line_type::equivalence);
    }
    early_result early(const std::string& operand) {
        do_line->operand = operand;
        return evaluate_early(do_line, segment);
    }
    source_line* do_line = nullptr;
};

struct early_case {
    const char* operand;
    int outcome;
    int64_t value;
};

void PrintTo(const early_case& c, std::ostream* os) { *os << c.operand; }

class early_cases : public early_fixture, public ::testing::WithParamInterface<early_case> {};

TEST_P(early_cases, outcome_and_value) {
    early_result r = early(GetParam().operand);
    EXPECT_EQ(GetParam().outcome, r.outcome) << GetParam().operand;
    if (r.outcome != 2) {
        EXPECT_EQ(GetParam().value, r.value) << GetParam().operand;
    }
}

INSTANTIATE_TEST_SUITE_P(
    operands, early_cases,
    ::testing::Values(early_case{"0", 0, 0}, early_case{"1", 1, 1}, early_case{"FLAG", 1, 1},
                      early_case{"ZERO", 0, 0}, early_case{"FLAG-1", 0, 0}, early_case{"#FLAG", 1, 1},
                      early_case{"START", 1, 4}, early_case{"]V", 1, 5}, early_case{"NEST", 1, 6},
                      early_case{"TWICE", 1, 2}, early_case{"]L", 1, 16}, early_case{"FLAG=1", 1, 1},
                      early_case{"{FLAG+ZERO}*3", 1, 3}, early_case{"'A'", 1, 65}, early_case{"12", 1, 12},
                      early_case{"$-1", 1, -1}, early_case{"1+2*3", 1, 9}, early_case{"HIDDEN", 2, 0},
                      early_case{"LATE", 2, 0}, early_case{"BAD", 2, 0}, early_case{"]W", 2, 0},
                      early_case{"MX", 2, 0}, early_case{"", 2, 0}, early_case{"%2", 2, 0},
                      early_case{"5/0", 2, 0}, early_case{"{1+2", 2, 0}, early_case{"'A", 2, 0},
                      early_case{"LOW", 1, 0xFE}, early_case{"LOW+1", 1, 0xFF}, early_case{"<$07FE", 1, 0x7FE}));

TEST_F(segment_fixture, early_chains_of_equivalences_resolve_upwards) {
    add_line("E0", "EQU", "3", line_type::equivalence);
    for (int i = 1; i <= 100; ++i)
        add_line("E" + std::to_string(i), "EQU", "E" + std::to_string(i - 1) + "+1", line_type::equivalence);
    source_line* line = add_line("", "DO", "E100", line_type::directive);
    early_result r = evaluate_early(line, segment);
    EXPECT_EQ(1, r.outcome);
    EXPECT_EQ(103, r.value);
}

// Each equivalence names the one above it twice: the names reach the top by
// 2^62 paths, yet every defining line is evaluated once.
TEST_F(segment_fixture, early_equivalences_reached_by_many_paths_are_evaluated_once) {
    add_line("D0", "EQU", "1", line_type::equivalence);
    for (int i = 1; i <= 62; ++i) {
        std::string below = "D" + std::to_string(i - 1);
        add_line("D" + std::to_string(i), "EQU", below + "+" + below, line_type::equivalence);
    }
    source_line* line = add_line("", "DO", "D62", line_type::directive);
    early_result r = evaluate_early(line, segment);
    EXPECT_EQ(1, r.outcome);
    EXPECT_EQ(int64_t{1} << 62, r.value);
}

// A name defined again below a line that reads it: each reader takes the
// nearest definition above itself, the first, a later one or the last
// (operators go left to right).
TEST_F(segment_fixture, early_names_defined_again_give_each_reader_the_definition_above_it) {
    add_line("A", "EQU", "1", line_type::equivalence);
    add_line("FIRST", "EQU", "A", line_type::equivalence);
    add_line("A", "EQU", "2", line_type::equivalence);
    add_line("SECOND", "EQU", "A", line_type::equivalence);
    add_line("A", "EQU", "3", line_type::equivalence);
    add_line("THIRD", "EQU", "A", line_type::equivalence);
    add_line("A", "EQU", "4", line_type::equivalence);
    source_line* line = add_line("", "DO", "", line_type::directive);
    const struct {
        const char* operand;
        int64_t value;
    } cases[] = {{"FIRST", 1}, {"SECOND", 2}, {"THIRD", 3}, {"A", 4}, {"FIRST+SECOND*THIRD", 9}};
    for (const auto& c : cases) {
        line->operand = c.operand;
        early_result r = evaluate_early(line, segment);
        EXPECT_EQ(1, r.outcome) << c.operand;
        EXPECT_EQ(c.value, r.value) << c.operand;
    }
}

TEST_F(segment_fixture, early_name_defined_only_by_itself_is_not_found) {
    // The line's own label is not above it.
    source_line* line = add_line("SELF", "EQU", "SELF", line_type::equivalence);
    EXPECT_EQ(2, evaluate_early(line, segment).outcome);
}

}  // namespace

namespace {

// Q0 EQU 1 and Q<k> EQU Q<k-1>+1 below it. Equivalences are followed 256
// deep below the DO line. Past that, what is found depends on the order the
// names are met in: a name already resolved higher up is known when a longer
// chain reaches it again. The values kept in the index for later DO lines
// must change neither answer.
TEST_F(segment_fixture, early_chains_deeper_than_the_limit_depend_on_the_order_of_names) {
    early_index index;
    add_early_line(index, *add_line("Q0", "EQU", "1", line_type::equivalence));
    for (int k = 1; k <= 320; ++k)
        add_early_line(index, *add_line("Q" + std::to_string(k), "EQU", "Q" + std::to_string(k - 1) + "+1",
                                        line_type::equivalence));
    const struct {
        const char* operand;
        int outcome;
        int64_t value;
    } cases[] = {{"Q255", 1, 256}, {"Q256", 2, 0},       {"Q100+Q300", 1, 402}, {"Q300+Q100", 2, 0},
                 {"Q255", 1, 256}, {"Q10+Q260", 1, 272}, {"Q300-Q300", 2, 0},   {"Q256", 2, 0}};
    for (const auto& c : cases) {
        source_line* line = add_line("", "DO", c.operand, line_type::directive);
        early_result shared = evaluate_early(line, index);
        early_result alone = evaluate_early(line, segment);
        EXPECT_EQ(c.outcome, shared.outcome) << c.operand;
        EXPECT_EQ(c.outcome, alone.outcome) << c.operand;
        if (c.outcome != 2) {
            EXPECT_EQ(c.value, shared.value) << c.operand;
        }
        line->active = 0;
        add_early_line(index, *line);
    }
}

}  // namespace

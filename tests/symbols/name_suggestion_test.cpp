#include <gtest/gtest.h>

#include "symbols/name_suggestion.h"

namespace {

TEST(name_distance, counts_edits_swaps_and_case) {
    struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"COUNTER", "COUNTER", 0}, {"COUNTR", "COUNTER", 1},  {"COUNTERS", "COUNTER", 1}, {"CUONTER", "COUNTER", 1},
        {"COUNTEX", "COUNTER", 1}, {"counter", "COUNTER", 1}, {"CNTR", "COUNTER", 3},     {"", "ABC", 3},
        {"LOOP", "", 4},           {"ABCD", "BADC", 2},       {"Loop1", "loop2", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.distance, name_distance(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.distance, name_distance(c.b, c.a)) << c.b << " / " << c.a;
    }
}

TEST(closest_name, only_one_close_candidate_is_suggested) {
    const std::vector<std::string_view> labels{"COUNTER", "START", "LOOP", "LOOP2", "PTR", "MAIN_LOOP"};
    struct {
        const char* name;
        std::optional<std::string> suggested;
    } cases[] = {
        {"COUNTR", "COUNTER"},    // one letter missing
        {"CUONTER", "COUNTER"},   // two letters swapped
        {"start", "START"},       // letter case only
        {"LOOP3", std::nullopt},  // LOOP and LOOP2 are both one edit away
        {"MAIN_LOPP", "MAIN_LOOP"},
        {"CNTR", std::nullopt},  // three edits: too far for a short name
        {"PTX", "PTR"},
        {"QQQ", std::nullopt},
        {"COUNTER", std::nullopt},  // the name itself is no suggestion
    };
    for (const auto& c : cases) EXPECT_EQ(c.suggested, closest_name(c.name, labels)) << c.name;
    EXPECT_EQ(std::nullopt, closest_name("COUNTR", {}));
    // The same name twice in the candidates is still one candidate.
    EXPECT_EQ(std::optional<std::string>("COUNTER"), closest_name("COUNTR", {"COUNTER", "COUNTER"}));
}

TEST(closest_name, reach_grows_with_the_name) {
    // BUFFER is 2 edits away from both: too far for 5 letters, near enough for 6.
    EXPECT_EQ(std::nullopt, closest_name("BUFEX", {"BUFFER"}));
    EXPECT_EQ(std::optional<std::string>("BUFFER"), closest_name("BUFEXR", {"BUFFER"}));
    // 3 edits reach a name of 10 letters.
    EXPECT_EQ(std::optional<std::string>("SCREEN_BUFFER"), closest_name("SCRN_BUFER", {"SCREEN_BUFFER"}));
    EXPECT_EQ(std::nullopt, closest_name("SCRN_BUF", {"SCREEN_BUFFER"}));
}

}  // namespace

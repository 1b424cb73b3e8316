// The rewriting of equivalence values in passes: values written without
// blanks are followed on outlines, values with blanks on their texts; both
// must end alike, raise alike and name the same entry.
#include <random>
#include <string>
#include <vector>

#include "chain_fixture.h"
#include "store/message.h"
#include "symbols/symbol_tables.h"

namespace {

using definitions = std::vector<std::pair<std::string, std::string>>;

// Every value in table order, or the message and the place of the error.
struct outcome {
    std::vector<std::string> values;
    std::string error;
    int error_line = 0;
    std::string error_text;
    bool operator==(const outcome&) const = default;
};

class equivalence_passes : public chain_fixture {
protected:
    // Builds the table from `defs`; `blank_value` adds one more entry whose
    // value has a blank, which takes the whole table through the text passes
    // (its own value is left out of the outcome).
    outcome build(const definitions& defs, bool blank_value) {
        table_free(segment.tab_equivalence);
        restart_chain();
        for (const auto& [name, value] : defs) add(name, "EQU", value, line_type::equivalence);
        if (blank_value) add("ZBLANK", "EQU", "1 + 2", line_type::equivalence);
        outcome result;
        try {
            build_equivalence_table(segment);
        } catch (const assembly_error& error) {
            result.error = error.what();
            if (error.where) {
                result.error_line = error.where->line;
                result.error_text = error.where->text;
            }
            return result;
        }
        for (const auto& entry : segment.tab_equivalence.entries)
            if (entry->name != "ZBLANK") result.values.push_back(entry->name + "=" + entry->value);
        return result;
    }

    void expect_both_ways_alike(const definitions& defs) {
        const outcome outlined = build(defs, false);
        const outcome texts = build(defs, true);
        EXPECT_EQ(outlined, texts) << "outlined: " << outlined.error << " " << outlined.error_text
                                   << "\ntexts: " << texts.error << " " << texts.error_text;
    }
};

// A chain E0000 -> E0001 -> ... in table order: each pass reads values one
// pass old, so a pass doubles the depth it covers and 11 changing passes
// reach depth 1024.
definitions chain(int depth) {
    definitions defs;
    for (int i = 0; i < depth; ++i)
        defs.emplace_back(str_printf("E%04d", i), i + 1 < depth ? str_printf("E%04d+1", i + 1) : "1");
    return defs;
}

std::string resolved_chain_value(int levels) {
    std::string value(static_cast<size_t>(levels), '{');
    value += '1';
    for (int i = 0; i < levels; ++i) value += "}+1";
    return value;
}

TEST_F(equivalence_passes, a_chain_resolves_up_to_the_depth_the_passes_reach) {
    const outcome deepest = build(chain(1024), false);
    ASSERT_EQ("", deepest.error);
    EXPECT_EQ("E0000=" + resolved_chain_value(1023), deepest.values.front());
    EXPECT_EQ("E1023=1", deepest.values.back());

    const outcome deeper = build(chain(1025), false);
    EXPECT_EQ("Recursivity detected in Equivalence replacement", deeper.error);
    EXPECT_EQ(1, deeper.error_line);
    EXPECT_EQ("equivalence 'E0000' is defined through itself", deeper.error_text);

    expect_both_ways_alike(chain(1024));
    expect_both_ways_alike(chain(1025));
}

TEST_F(equivalence_passes, the_same_values_and_errors_as_the_text_passes) {
    const std::vector<definitions> cases{
        {{"A", "B+1"}, {"B", "2*C"}, {"C", "3"}},
        {{"Z", "Y+1"}, {"Y", "X+1"}, {"X", "W"}, {"W", "7"}},  // each reads a value rebuilt in the same pass
        {{"X", "Y"}, {"Y", "X"}},
        {{"SELF", "SELF+1"}},
        {{"X", "Y+Y+Y+Y+Y+Y+Y+Y"}, {"Y", "X+X+X+X+X+X+X+X"}},  // too long
        {{"A", "B*B*B*B"}, {"B", "C*C*C*C"}, {"C", "D*D*D*D"}, {"D", "E*E*E*E"}, {"E", "F*F*F*F"},
         {"F", "G*G*G*G"}, {"G", "H*H*H*H"}, {"H", "I*I*I*I"}, {"I", "1234567"}},
        {{"Q", "'A+B'+B"}, {"B", "\"it's\"+C"}, {"C", "]D+(E)"}, {"E", "<$10"}},
        {{"P", "+"}, {"+", "1"}, {"R", "P+P"}},  // a separator is never looked up in a value
        {{"D", "1"}, {"D", "D+1"}, {"U", "D*2"}},  // the first of two entries of a name is the one found
        {{"A", "B"}, {"B", "C"}, {"C", "'open"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expect_both_ways_alike(cases[i]);
    }
}

// D takes A, which takes B, which takes C twice: D reaches the length limit
// in one pass or the next, or not at all, as its padding grows. C0, before D
// in table order, reaches it only in the second pass.
TEST_F(equivalence_passes, the_length_limit_is_met_at_the_same_replacement) {
    for (size_t padding = 65500; padding <= 65530; ++padding) {
        SCOPED_TRACE(padding);
        expect_both_ways_alike({{"A", "9999999999+B"},
                                {"B", "C+C"},
                                {"C", "1"},
                                {"C0", std::string(65515, '7') + "+A"},
                                {"D", std::string(padding, '8') + "+A"}});
    }
}

// Random tables of names that are defined, undefined or defined twice, with
// chains, cycles and repeated names, compared both ways.
TEST_F(equivalence_passes, random_tables_end_alike_both_ways) {
    std::mt19937 random(2024);
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    const std::vector<std::string> pieces{"+", "-", "*", "/", "!", "&", ".", "(", ")", "<", "]", "$1F", "'a'", "7"};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const size_t count = 1 + pick(12);
        std::vector<std::string> names;
        for (size_t i = 0; i < count; ++i) names.push_back("N" + std::to_string(pick(count + 3)));
        definitions defs;
        for (size_t i = 0; i < count; ++i) {
            std::string value;
            const size_t length = 1 + pick(6);
            for (size_t k = 0; k < length; ++k) {
                // Names only of later entries most of the time: chains that end.
                const bool later = pick(4) != 0;
                if (pick(2) == 0)
                    value += pieces[pick(pieces.size())];
                else
                    value += later && i + 1 < count ? names[i + 1 + pick(count - i - 1)] : names[pick(count)];
            }
            defs.emplace_back(names[i], value);
        }
        expect_both_ways_alike(defs);
    }
}

}  // namespace

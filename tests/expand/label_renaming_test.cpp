#include "expand/expansion.h"
#include "expand_fixture.h"

namespace {

struct labelled_operand {
    const char* label;
    const char* operand;
};

class label_renaming_test : public expand_fixture {
protected:
    // Appends the rows and then 20 more labelled lines, so that the
    // expansion holds enough labels for the single pass to be taken.
    std::pair<source_line*, source_line*> add_expansion(const std::vector<labelled_operand>& rows) {
        source_line* first = nullptr;
        source_line* last = nullptr;
        auto add = [&](const std::string& label, const std::string& operand) {
            last = &append_line(line_type::code, label, "LDA", operand);
            if (!first) first = last;
        };
        for (const labelled_operand& row : rows) add(row.label, row.operand);
        for (int n = 0; n < 20; ++n) add("PAD" + std::to_string(n), "PAD" + std::to_string(n) + "+1");
        return {first, last};
    }
};

// The single pass gives what the line-by-line walk gives, fresh names and
// their order included, on the cases where the two could part.
TEST_F(label_renaming_test, the_single_pass_renames_as_the_walk_does) {
    const std::vector<std::vector<labelled_operand>> cases = {
        // names that are prefixes of one another
        {{"A", "A+AB"}, {"AB", "ABC-A"}, {"ABC", "(AB),Y"}, {"", "#<ABC"}, {"", "A*2+AB/3"}},
        // a label met twice: the operands follow its first line
        {{"LOOP", "LOOP+1"}, {"", "LOOP"}, {"LOOP", "#>LOOP"}},
        // names inside quotes stay
        {{"X", "'X'"}, {"Y", "\"X\",X"}, {"", "'X Y',Y"}, {"", "#'X'+X"}, {"", "X'Y'"}},
        // braces and brackets
        {{"X", "{X+Y}*2"}, {"Y", "X{Y}"}, {"", "[X],Y"}, {"", "]X+[Y]"}},
        // local and variable labels keep their names
        {{":LOOP", ":LOOP"}, {"]V", "]V+X"}, {"X", "X"}},
        // blanks: the first rebuild drops them and may join elements
        {{"FOO", "FO O,X"}, {"X", "X Y"}, {"FOO", "FOO X"}, {"Y", "A B"}},
        // labels spelled like the names the renaming gives
        {{"anonid_2", "anonid_2+Q+anonid_1"}, {"Q", "anonid_3"}, {"anonid_1", "Q"}, {"anonid_2", "anonid_4"}},
        {{"anonid_3", "anonid_3 Q"}, {"Q", "anonid_2,Q"}, {"anonid_3", "anonid_1"}},
        // an operand with an open quote stops the renaming with an error
        {{"ABC", "ABC"}, {"DEF", "'ABC"}, {"", "\"DEF"}},
        {{"ABC", "ABC"}, {"", "'X"}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<std::string> results[2];
        for (int single_pass = 0; single_pass < 2; ++single_pass) {
            start_again();
            const auto [first, last] = add_expansion(cases[c]);
            const std::string raised_text = raised([&] {
                if (single_pass) make_labels_unique(first, last);
                else make_labels_unique_by_walk(first, last);
            });
            // labels and operands, then what was raised and printed
            results[single_pass] = texts(first);
            results[single_pass].push_back("raised: " + raised_text);
            results[single_pass].push_back("console: " + out.str());
        }
        EXPECT_EQ(results[0], results[1]) << "case " << c;
    }
}

TEST_F(label_renaming_test, whole_elements_take_the_fresh_names) {
    const auto [first, last] = add_expansion({{"A", "A+AB"}, {"AB", "'A',AB"}, {"A", "A"}, {"", "PAD0"}});
    make_labels_unique(first, last);
    std::vector<std::string> renamed = texts(first);
    renamed.resize(4);
    EXPECT_EQ((std::vector<std::string>{"anonid_1|LDA|anonid_1+anonid_2", "anonid_2|LDA|'A',anonid_2",
                                        "anonid_3|LDA|anonid_1", "|LDA|anonid_4"}),
              renamed);
}

}  // namespace

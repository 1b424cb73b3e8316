/*
 * Checks how operand text is cut into elements, and what is built on that cutting. split_operand
 * is run in its four modes and compared with the expected pieces, and append_tokens must cut as
 * split_operand_views does even behind tokens already present. is_separator is checked character
 * by character for each mode, and replace_element for swapping whole elements only. A string
 * without its closing delimiter is followed through these calls: split_operand returns no table,
 * append_tokens returns false and replace_element throws.
 */
#include <gtest/gtest.h>

#include "expr/element.h"
#include "expr/operator_pass.h"
#include "store/message.h"
#include "store/store.h"
#include "support/segment_fixture.h"

namespace {

// Joins the elements with "|", so that one string comparison checks both the pieces and the places
// of the cuts. An operand that contains "|" itself would make the result ambiguous, so the cases
// avoid it.
std::string joined(const tab_element& elements) {
    std::string text;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i) text += "|";
        text += elements[i];
    }
    return text;
}

struct split_case {
    int mode;
    const char* operand;
    const char* elements;  // joined with "|"
};

void PrintTo(const split_case& c, std::ostream* os) { *os << c.mode << ":" << c.operand; }

class split_operand_cases : public ::testing::TestWithParam<split_case> {};

TEST_P(split_operand_cases, cuts_as_expected) {
    const split_case& c = GetParam();
    auto elements = split_operand(c.operand, c.mode, nullptr);
    // This has to be an ASSERT, because the next line reads the optional and must not be reached
    // when it is empty.
    ASSERT_TRUE(elements.has_value());
    EXPECT_EQ(c.elements, joined(*elements)) << c.operand;
    // Every element is a piece of the text, and none is empty.
    for (const std::string& e : *elements) EXPECT_FALSE(e.empty());
}

// In expression mode "<" is an operator after a value ("A<B") but belongs to the value where one
// is due ("1+<2"). A "-" stays joined to "#" or "$" only if a hexadecimal digit follows: "#-F" is
// one element, "#-X" is three. Quotes protect blanks and commas even in the middle of an element.
// Blanks vanish in name and expression mode but are kept in list mode, and an unknown mode such as
// 99 leaves the text uncut.
INSTANTIATE_TEST_SUITE_P(
    elements, split_operand_cases,
    ::testing::Values(split_case{expression_mode, "LABEL+2", "LABEL|+|2"},
                      split_case{expression_mode, "#<LABEL+1", "#<LABEL|+|1"},
                      split_case{expression_mode, "<LABEL", "<LABEL"},
                      split_case{expression_mode, "A<B", "A|<|B"},
                      split_case{expression_mode, "5-3", "5|-|3"},
                      split_case{expression_mode, "-3", "-|3"},
                      split_case{expression_mode, "#-3", "#-3"},
                      split_case{expression_mode, "$-1F", "$-1F"},
                      split_case{expression_mode, "1+#2", "1|+|#2"},
                      split_case{expression_mode, "'A'+1", "'A'|+|1"},
                      split_case{expression_mode, "{1+2}*3", "{|1|+|2|}|*|3"},
                      split_case{expression_mode, "^LABEL", "^LABEL"},
                      split_case{expression_mode, "A B", "A|B"},
                      split_case{name_mode, "]COUNT+1", "]|COUNT|+|1"},
                      split_case{variable_mode, "]COUNT+1", "]COUNT|+|1"},
                      split_case{list_mode, "1, 'a,b',3", "1|,| 'a,b'|,|3"},
                      // edge cases
                      split_case{expression_mode, "x'y z'w", "x'y z'w"},
                      split_case{expression_mode, "1++2", "1|+|+|2"},
                      split_case{expression_mode, "1+<2", "1|+|<2"},
                      split_case{expression_mode, "#>#", "#>|#"},
                      split_case{expression_mode, "#-X", "#|-|X"},
                      split_case{expression_mode, "#-F", "#-F"},
                      split_case{expression_mode, "$1-$-2", "$1|-|$-2"},
                      split_case{expression_mode, "A\tB\nC", "A|B|C"},
                      split_case{expression_mode, "'\"'+\"'\"", "'\"'|+|\"'\""},
                      split_case{expression_mode, "(ZP),Y", "(ZP),Y"},
                      split_case{expression_mode, "A=<B", "A|=|<B"},
                      split_case{expression_mode, "A<<B", "A|<|<B"},
                      split_case{name_mode, "P + Q", "P|+|Q"},
                      split_case{name_mode, "(ZP),Y", "(|ZP|)|,|Y"},
                      split_case{name_mode, "A\tB", "A\tB"},
                      split_case{name_mode, "[X]", "[|X|]"},
                      split_case{variable_mode, "[X]", "[|X]"},
                      split_case{list_mode, "A B", "A B"},
                      split_case{list_mode, ",,", ",|,"},
                      split_case{99, "A+B", "A+B"}));

// Empty text gives a table without elements, which callers must keep apart from the missing table
// that stands for a failed cut.
TEST(split_operand, empty_text_gives_no_elements) {
    auto elements = split_operand("", expression_mode, nullptr);
    ASSERT_TRUE(elements.has_value());
    EXPECT_TRUE(elements->empty());
}

TEST(split_operand, long_elements_are_kept_whole) {
    std::string name(5000, 'A');
    auto elements = split_operand(name + "+1", expression_mode, nullptr);
    ASSERT_TRUE(elements.has_value());
    ASSERT_EQ(3u, elements->size());
    EXPECT_EQ(name, (*elements)[0]);
}

// The evaluator's tokens cut exactly as the element table does, also when
// they are appended after the tokens of another expression: a "<" or "#"
// that opens the text begins a value whatever the pool ended with.
TEST(append_tokens, cuts_as_the_element_table_after_other_tokens) {
    for (const char* text : {"$12", "LABEL", "<LABEL", "#<LABEL", ">LABEL+1", "-1", "'A'", "\"A B\"+1",
                             "{LABEL+2}*3", "]VAR", "*-2", "A B"}) {
        std::vector<std::string_view> elements;
        ASSERT_TRUE(split_operand_views(text, expression_mode, nullptr, elements)) << text;
        std::vector<expr_token> tokens;
        // These tokens end in a value, after which "<" would normally be an operator. Appending
        // "<LABEL" must still add one token, not "<" and "LABEL".
        ASSERT_TRUE(append_tokens("LABEL", tokens));
        ASSERT_TRUE(append_tokens(text, tokens)) << text;
        // One more than the element table because of the "LABEL" token in front. The loop below
        // indexes by this count, so a mismatch has to end the test here.
        ASSERT_EQ(elements.size() + 1, tokens.size()) << text;
        EXPECT_EQ("LABEL", tokens[0].text);
        for (size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(elements[i], tokens[i + 1].text) << text;
    }
}

// "B" and "+" are cut before the open quote is noticed, so a failed call has to take them back and
// leave only the three tokens of "A+1".
TEST(append_tokens, unterminated_string_leaves_the_tokens_as_they_were) {
    std::vector<expr_token> tokens;
    ASSERT_TRUE(append_tokens("A+1", tokens));
    EXPECT_FALSE(append_tokens("B+'C", tokens));
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ("1", tokens[2].text);
}

class split_messages : public ::testing::Test, protected captured_console {};

// With a line given, the message names its file and line number and quotes the operand in full,
// not just the part from the open quote.
TEST_F(split_messages, unterminated_string_prints_the_file_form) {
    source_file file;
    file.name = "prog.s";
    source_line line;
    line.file = &file;
    line.line_number = 12;
    EXPECT_FALSE(split_operand("'AB+1", expression_mode, &line).has_value());
    EXPECT_EQ("    Error : Wrong format for ''AB+1' : Missing String delimiter (File 'prog.s', Line 12).\n",
              out.str());
}

// A null line is allowed and means there is no place in a file to name, so the message ends in
// "(Macro)".
TEST_F(split_messages, unterminated_string_without_line_prints_the_macro_form) {
    EXPECT_FALSE(split_operand("1,\"x", list_mode, nullptr).has_value());
    EXPECT_EQ("    Error : Wrong format for '1,\"x' : Missing String delimiter (Macro).\n", out.str());
}

TEST(is_separator, character_classes_per_mode) {
    // The separators found come out in the order of this string, so the expected strings below
    // must list them in the same order.
    const std::string all = " \t\n!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~AZaz09";
    auto separators = [&](int mode) {
        std::string found;
        for (char c : all)
            if (is_separator(c, mode)) found += c;
        return found;
    };
    EXPECT_EQ(" !#%&()*+,-./;<=>[]^{|}", separators(name_mode));
    // Differs from name mode only in leaving out "]", which is what keeps "]COUNT" in one piece as
    // a variable name.
    EXPECT_EQ(" !#%&()*+,-./;<=>[^{|}", separators(variable_mode));
    EXPECT_EQ(" \t\n!#&*+-./<=>{}", separators(expression_mode));
    EXPECT_EQ(",", separators(list_mode));
    EXPECT_EQ("", separators(4));
    // Tested apart from the others because a string built from a literal ends at its first NUL and
    // can't carry it into the loop.
    EXPECT_FALSE(is_separator('\0', name_mode));
}

struct replace_case {
    const char* text;
    const char* name;
    const char* replacement;
    int mode;
    const char* expected;
    bool changed;
};

void PrintTo(const replace_case& c, std::ostream* os) { *os << c.text << "/" << c.name; }

class replace_element_cases : public ::testing::TestWithParam<replace_case> {};

TEST_P(replace_element_cases, replaces_whole_elements) {
    const replace_case& c = GetParam();
    // Starts with the opposite of the expected flag, so the test also fails if replace_element
    // never writes it.
    bool changed = !c.changed;
    EXPECT_EQ(c.expected, replace_element(c.text, c.name, c.replacement, c.mode, nullptr, &changed));
    EXPECT_EQ(c.changed, changed);
}

// The result is put together again from the elements, so blanks between them are lost: "P + Q"
// becomes "P+R". That alone counts as a change, as "LOOP2 + 1" shows: no element equals LOOP, yet
// the text comes back as "LOOP2+1" with the flag set. The mode must keep the name whole: "]C" is
// found in variable mode, but name mode cuts it into "]" and "C" and finds nothing.
INSTANTIATE_TEST_SUITE_P(
    replacements, replace_element_cases,
    ::testing::Values(replace_case{"LOOP2+LOOP", "LOOP", "X", name_mode, "LOOP2+X", true},
                      replace_case{"P + Q", "Q", "R", name_mode, "P+R", true},
                      replace_case{"AB", "X", "Y", name_mode, "AB", false},
                      replace_case{"LOOP2", "LOOP", "X", name_mode, "LOOP2", false},
                      replace_case{"LOOP2 + 1", "LOOP", "X", name_mode, "LOOP2+1", true},
                      replace_case{"A", "AB", "X", name_mode, "A", false},
                      replace_case{"", "A", "X", name_mode, "", false},
                      replace_case{"A", "", "X", name_mode, "A", false},
                      replace_case{"]C+]C*2", "]C", "5", variable_mode, "5+5*2", true},
                      replace_case{"]C+]C", "]C", "5", name_mode, "]C+]C", false},
                      replace_case{"'Q'+Q", "Q", "R", name_mode, "'Q'+R", true},
                      replace_case{":L,X", ":L", "anonid_3", name_mode, "anonid_3,X", true},
                      replace_case{"A,B", "B", "C", list_mode, "A,C", true}));

TEST(replace_element, returns_the_very_input_when_nothing_occurs) {
    const std::string text = "LDA+1";
    std::string result = replace_element(text, "X", "Y", name_mode, nullptr);
    EXPECT_EQ(text, result);
}

TEST(replace_element, unterminated_string_raises) {
    // Must exist before the call, since the message is printed before the exception leaves
    // replace_element and is read from here afterwards.
    captured_console console;
    EXPECT_THROW(replace_element("A+'B", "A", "X", name_mode, nullptr), assembly_error);
    EXPECT_NE(std::string::npos, console.out.str().find("Missing String delimiter (Macro)"));
}

}  // namespace

/*
 * Checks how a source line is cut into label, opcode, operand and comment, from single tokens up
 * to whole texts. The cut exists in a general form, which handles quotes and joins operand words,
 * and in a quick form for plain lines, which declines what it cannot do. The tests hold the two
 * against each other: where the quick cut yields fields, they must equal those of the general one.
 * cut_read_line is in turn compared with the quick cut of each line on its own.
 */
#include <gtest/gtest.h>

#include "source/source_file.h"
#include "store/message.h"

namespace {

// The four fields of two cuts of one line, compared one by one.
template <class Expected, class Actual>
void expect_same_fields(const Expected& expected, const Actual& actual, std::string_view line) {
    // The two types need no relation beyond having these four members, so a table row can be
    // compared with a cut, or one cut with another.
    EXPECT_EQ(expected.label, actual.label) << line;
    EXPECT_EQ(expected.opcode, actual.opcode) << line;
    EXPECT_EQ(expected.operand, actual.operand) << line;
    EXPECT_EQ(expected.comment, actual.comment) << line;
}

std::string kinds_of(const std::vector<line_token>& tokens) {
    std::string kinds;
    for (const auto& t : tokens) kinds += t.kind == 1 ? 'w' : 'b';
    return kinds;
}

TEST(tokenize_line, words_blanks_quotes_and_comments) {
    // A semicolon starts a comment only at the start of a word, so "LDA#1;X" is one word, and the
    // comment runs to the end of the line with its blanks. A closed quote holds its blanks even in
    // mid-word, as in x"a b"y. A quote left open holds nothing: "'A B" falls into two words.
    struct {
        const char* raw;
        const char* kinds;
        std::vector<std::string> texts;
    } cases[] = {
        {"", "", {}},
        {"* all comment", "w", {"* all comment"}},
        {"; all comment", "w", {"; all comment"}},
        {"START LDA #$12 ;load", "wbwbwbw", {"START", " ", "LDA", " ", "#$12", " ", ";load"}},
        {"\t RTS", "bw", {"\t ", "RTS"}},
        {" LDA#1;X", "bw", {" ", "LDA#1;X"}},
        {" ASC 'A B;C'", "bwbw", {" ", "ASC", " ", "'A B;C'"}},
        {" ASC x\"a b\"y z", "bwbwbw", {" ", "ASC", " ", "x\"a b\"y", " ", "z"}},
        {" DB 'A B", "bwbwbw", {" ", "DB", " ", "'A", " ", "B"}},
        {" ASC \"it's\" ;c 'q", "bwbwbw", {" ", "ASC", " ", "\"it's\"", " ", ";c 'q"}},
        {"L  ; a  b ", "wbw", {"L", "  ", "; a  b "}},
        {"L ", "wb", {"L", " "}},
    };
    for (const auto& c : cases) {
        auto tokens = tokenize_line(c.raw);
        EXPECT_EQ(c.kinds, kinds_of(tokens)) << c.raw;
        std::vector<std::string> texts;
        for (const auto& t : tokens) texts.push_back(t.text);
        EXPECT_EQ(c.texts, texts) << c.raw;
    }
}

TEST(split_line, fields) {
    using namespace std::string_view_literals;
    // The first word is the label only when it starts the line. Operand words are joined by one
    // space, so "#1   two  words" becomes "#1 two words", while blanks inside closed quotes stay.
    // A star opens a comment only when no word stands before it: "L *x" makes it the opcode. After
    // leading blanks the star comment is just its first word, "*word". The sv suffix keeps the
    // bytes behind a NUL, which a plain literal would lose.
    struct {
        std::string_view raw, label, opcode, operand, comment;
    } cases[] = {
        {"START LDA #$12 ;load", "START", "LDA", "#$12", ";load"},
        {" RTS", "", "RTS", "", ""},
        {"LOOP", "LOOP", "", "", ""},
        {"LOOP  \t ", "LOOP", "", "", ""},
        {"MSG ASC 'A B'", "MSG", "ASC", "'A B'", ""},
        {" ASC 'a;b' ;real", "", "ASC", "'a;b'", ";real"},
        {"\t\tLDA\t\t#1\t\t; note", "", "LDA", "#1", "; note"},
        {" LDA #1   two  words", "", "LDA", "#1 two words", ""},
        {" LDA#1;X", "", "LDA#1;X", "", ""},
        {"* star comment", "", "", "", "* star comment"},
        {"   ;note", "", "", "", ";note"},
        {"   ", "", "", "", ""},
        {"", "", "", "", ""},
        {"L  ;c", "L", "", "", ";c"},
        {" DB 'x", "", "DB", "'x", ""},
        {"A B C D", "A", "B", "C D", ""},
        {" \t X Y", "", "X", "Y", ""},
        {" 'a b' c", "", "'a b'", "c", ""},
        {" LDA a b\tc d ;x", "", "LDA", "a b c d", ";x"},
        {" LDA a b c  ", "", "LDA", "a b c", ""},
        {"L LDA x\t'p  q' y", "L", "LDA", "x 'p  q' y", ""},
        // Runs of blanks longer than eight, blanks at the end, CR and NUL
        // inside a line: spaces are passed over in steps, and CR and NUL are
        // not blanks.
        {"LABEL          LDA   #$12              ; load it", "LABEL", "LDA", "#$12", "; load it"},
        {"        \t  LDA", "", "LDA", "", ""},
        {"                RTS", "", "RTS", "", ""},
        {" LDA\t\t\t\t\t\t\t\t\t#1", "", "LDA", "#1", ""},
        {"        ;comment after eight spaces", "", "", "", ";comment after eight spaces"},
        {" DB 1,2        ", "", "DB", "1,2", ""},
        {" LDA a          b", "", "LDA", "a b", ""},
        {" ASC 'a        b'         ;c", "", "ASC", "'a        b'", ";c"},
        {"  *word more", "", "", "", "*word"},
        {"L *x", "L", "*x", "", ""},
        {" LDA #1\r", "", "LDA", "#1\r", ""},
        {"L\r LDA", "L\r", "LDA", "", ""},
        {"\r;x", "\r;x", "", "", ""},
        {"X\0"sv, "X", "", "", ""},
        {" LDA\0 #1"sv, "", "LDA", "#1", ""},
    };
    for (const auto& c : cases) {
        line_fields f = split_line(c.raw);
        expect_same_fields(c, f, c.raw);
    }
}

// What decides whether a read line is empty, a comment or split into fields.
TEST(first_visible, blanks_lf_and_nul_are_passed_over_cr_is_not) {
    using namespace std::string_view_literals;
    // The result is the character itself, or -1 when there is none. 0 is therefore a real answer:
    // "  \0;" stops at the NUL and is not taken for a comment, while "  \0\0", with nothing after
    // the NULs, gives -1.
    struct {
        std::string_view raw;
        int first;
    } cases[] = {
        {"", -1},           {"          \t  ", -1}, {" \t ;x", ';'},        {"\t*", '*'},
        {"           LDA", 'L'}, {"\n;", ';'},     {"  \n  ", -1},        {"  \0\0"sv, -1},
        {"  \0;"sv, 0},     {"\r", '\r'},        {"         \n  *"sv, '*'},
    };
    for (const auto& c : cases) EXPECT_EQ(c.first, first_visible(c.raw)) << c.raw;
}

// The blanks first_visible passes over can be handed to the splitter, which
// then starts past them: the fields are those of the whole line's cut.
TEST(split_line_views, a_cut_past_the_leading_blanks_gives_the_same_fields) {
    for (std::string_view raw : {"   LDA  #1", "\t\tSTA   $10,X   ; keep", " *STAR", "  ;note", " \t DA 1 , 2",
                                 "    ASC 'A B' ;c", "  X", "      \n", "\tLDA\t(PTR),Y"}) {
        size_t leading = 0;
        const int first = first_visible(raw, leading);
        // Each line must really begin with blanks, or the second cut would start at 0 and the
        // comparison would prove nothing.
        ASSERT_GT(leading, 0u) << raw;
        EXPECT_EQ(first, first_visible(raw)) << raw;
        // Each cut gets its own string for an operand that has to be put together, such as "1 ,
        // 2". Both strings live until the comparison is done.
        std::string whole_joined, past_joined;
        const line_field_views whole = split_line_views(raw, {}, whole_joined);
        const line_field_views past = split_line_views(raw, {}, past_joined, leading);
        expect_same_fields(whole, past, raw);
    }
}

// The cut of plain read lines tells empty and comment lines as
// first_visible does and gives the fields of the general cut; any other
// line is left to the general cut.
TEST(split_plain_line, gives_the_general_cut_or_declines) {
    using namespace std::string_view_literals;
    // One character over the limit. The quick cut declines such a word, where split_line throws.
    const std::string long_word(max_token_length + 1, 'A');
    // An operand of several words is still plain when single spaces part them, as in "a b c",
    // since it can be taken from the line as it stands. "two  words" or a tab between words would
    // need rewriting, so those lines are declined, as are lines with a quote, a NUL or a line
    // feed, or with a word that is too long.
    struct {
        std::string raw;
        plain_cut cut;
    } cases[] = {
        {"START LDA #$12 ;load", plain_cut::fields},
        {" RTS", plain_cut::fields},
        {"LOOP", plain_cut::fields},
        {"LOOP  \t ", plain_cut::fields},
        {"L  ;c  ", plain_cut::fields},
        {"L *x", plain_cut::fields},
        {"LABEL          LDA   #$12              ; load it", plain_cut::fields},
        {"\t\tLDA\t\t#1\t\t; note", plain_cut::fields},
        {" DB 1,2        ", plain_cut::fields},
        {" LDA a b c  ", plain_cut::fields},
        {" LDA #1\r", plain_cut::fields},
        {"L\r LDA", plain_cut::fields},
        {"\r;x", plain_cut::fields},
        {" LDA#1;X", plain_cut::fields},
        {"        \t  LDA", plain_cut::fields},
        {" " + std::string(max_token_length, 'B'), plain_cut::fields},
        {"* star comment", plain_cut::comment},
        {"; semicolon", plain_cut::comment},
        {"   ;note", plain_cut::comment},
        {"  *word more", plain_cut::comment},
        {"           \t *", plain_cut::comment},
        {"   ", plain_cut::empty},
        {"\t", plain_cut::empty},
        {"", plain_cut::empty},
        {" LDA #1   two  words", plain_cut::not_plain},
        {" LDA a b\tc d ;x", plain_cut::not_plain},
        {"MSG ASC 'A B'", plain_cut::not_plain},
        {" DB 'x", plain_cut::not_plain},
        {"'a b' c", plain_cut::not_plain},
        {" ASC \"it's\" ;c", plain_cut::not_plain},
        {std::string("X\0"sv), plain_cut::not_plain},
        {std::string(" LDA\0 #1"sv), plain_cut::not_plain},
        {std::string("  \0;"sv), plain_cut::not_plain},
        {"  \n  *", plain_cut::not_plain},
        {" LDA " + long_word, plain_cut::not_plain},
        {long_word + " NOP", plain_cut::not_plain},
    };
    for (const auto& c : cases) {
        line_field_views plain;
        const plain_cut cut = split_plain_line(c.raw, plain);
        EXPECT_EQ(c.cut, cut) << c.raw;
        const int first = first_visible(c.raw);
        if (cut == plain_cut::empty) {
            EXPECT_EQ(-1, first) << c.raw;
        } else if (cut == plain_cut::comment) {
            EXPECT_TRUE(first == ';' || first == '*') << c.raw;
        }
        // Declined lines go no further: some hold a word that is over the limit, and the general
        // cut is not meant to accept it.
        if (cut != plain_cut::fields) continue;
        EXPECT_TRUE(first != -1 && first != ';' && first != '*') << c.raw;
        std::string joined;
        const line_field_views general = split_line_views(c.raw, {}, joined);
        expect_same_fields(general, plain, c.raw);
    }
}

// The cut of a read text finds each line's end, whatever the line, and
// cuts it as the line on its own is cut: a word ended by the LF, a comment
// or a line left to the general cut are all searched to the right LF, and
// a NUL inside a line does not end it.
TEST(cut_read_line, finds_each_line_and_cuts_it_alone) {
    using namespace std::string_literals;
    // Adjacent literals become one before the s suffix applies, so the whole text keeps its NULs.
    // The last line has no line feed, which tests the end of the text as a line end.
    const std::string text = "START LDA #$12 ;load\n"
                             "LOOP\n"
                             "\n"
                             " LDA a b c  \n"
                             "* star comment\n"
                             "   ;note\n"
                             "\t\n"
                             " LDA #1   two  words\n"
                             "MSG ASC 'A B' ;c\n"
                             " LDA\0 #1\n"s
                             "X\0Y\n"s
                             "L ;c\n"
                             " " + std::string(max_token_length + 1, 'A') + " x\n"
                             " DB 1,2";
    const char* const text_end = text.data() + text.size();
    size_t lines = 0;
    for (const char* p = text.data();; ++lines) {
        line_field_views read;
        size_t size = 0;
        const plain_cut cut = cut_read_line(p, text_end, read, size);
        // size leaves out the line feed. It is checked before the copy below reads that many
        // characters.
        ASSERT_LE(p + size, text_end);
        const std::string alone(p, size);
        EXPECT_EQ(std::string_view::npos, alone.find('\n')) << alone;
        line_field_views plain;
        EXPECT_EQ(split_plain_line(alone, plain), cut) << alone;
        if (cut == plain_cut::fields) {
            expect_same_fields(plain, read, alone);
        }
        // At the end of the text there is no line feed to step over, and moving on by size + 1
        // would put p past text_end.
        if (p + size == text_end) break;
        EXPECT_EQ('\n', p[size]);
        p += size + 1;
    }
    // The text has fourteen lines, but the last one leaves through the break before the loop
    // counts it.
    EXPECT_EQ(13u, lines);
}

// Line feeds and NULs are trimmed along with spaces and tabs, and blanks between words stay. The
// explicit length 3 brings the two NULs into the view.
TEST(trim_blanks, blanks_but_not_cr) {
    EXPECT_EQ("a b", trim_blanks(" \t\na b \t\n"));
    EXPECT_EQ("a\r", trim_blanks("a\r"));
    EXPECT_EQ("\ra", trim_blanks("\ra"));
    EXPECT_EQ("x", trim_blanks(std::string_view("x\0\0", 3)));
    EXPECT_EQ("", trim_blanks(" \t "));
}

TEST(split_line, word_length_limit) {
    std::string word(max_token_length, 'A');
    EXPECT_EQ(word, split_line(" LDA " + word).operand);
    // The quotes count towards the length: two of them and max_token_length - 2 blanks make a word
    // of exactly the longest size. Further down, max_token_length blanks in quotes are two
    // characters too many.
    std::string quoted = "'" + std::string(max_token_length - 2, ' ') + "'";
    EXPECT_EQ(quoted, split_line(" ASC " + quoted).operand);
    // A long comment is not a word.
    std::string comment = ";" + std::string(5000, 'c');
    EXPECT_EQ(comment, split_line(" RTS " + comment).comment);

    try {
        // One character over the limit. The line_place given here has to reappear in the message,
        // together with the limit of 1023.
        split_line(" LDA " + word + "B", line_place{"prog.s", 12});
        FAIL() << "no error for a long word";
    } catch (const assembly_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("prog.s' (line 12)")) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find("1023")) << e.what();
    }
    EXPECT_THROW(split_line(" ASC '" + std::string(max_token_length, ' ') + "'"), assembly_error);
    // The words after a comment word that ends the fields are still checked.
    EXPECT_THROW(split_line("  *c " + std::string(max_token_length + 1, 'A')), assembly_error);
}

TEST(split_line, line_length_limit) {
    // " DS 1 ;" is seven characters, so the comment fills the line to exactly max_line_length.
    // Comments escape the word limit but not this one: a single further character throws.
    std::string longest = " DS 1 ;" + std::string(max_line_length - 7, 'c');
    ASSERT_EQ(max_line_length, longest.size());
    EXPECT_EQ("DS", split_line(longest).opcode);
    EXPECT_THROW(split_line(longest + "c"), assembly_error);
}

}  // namespace

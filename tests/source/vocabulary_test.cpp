#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "expand/lups.h"
#include "expand/macros.h"
#include "expr/current_address.h"
#include "source/classify.h"
#include "source/vocabulary.h"
#include "support/segment_fixture.h"

namespace {

std::string lower(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

TEST(find_word, every_word_by_its_name_in_either_case) {
    for (const word& entry : vocabulary::words) {
        EXPECT_EQ(&entry, find_word(entry.name)) << entry.name;
        EXPECT_EQ(&entry, find_word(lower(entry.name))) << entry.name;
        EXPECT_EQ(entry.name, word_name(entry.id));
        EXPECT_EQ(entry.id, op_of(entry.name));
    }
    EXPECT_EQ(line_type::code, find_word("xce")->type);
    EXPECT_EQ(line_type::data, find_word("Strl")->type);
    EXPECT_EQ(line_type::directive, find_word("--^")->type);
    EXPECT_EQ(line_type::equivalence, find_word("=")->type);
    EXPECT_EQ(line_type::unknown, find_word("ent")->type);  // known to classification, not vocabulary
}

TEST(find_word, names_that_are_no_word) {
    for (const char* name : {"", "LDAX", "LD", "LDA ", " LDA", "PUTBINX", "LONGAXYZ", "MAC", "<<<", "EOM", "==",
                             "LD\xC1", "\xCC\xC4\xC1"}) {
        EXPECT_EQ(nullptr, find_word(name)) << name;
        EXPECT_EQ(op_id::none, op_of(name)) << name;
    }
    EXPECT_EQ(std::string_view(), word_name(op_id::none));
}

// The key read in a few wide steps is the key made letter by letter: every
// byte value at every place of names of every length a word can have, and
// the lengths no word has.
TEST(word_key, wide_reads_fold_as_letters_fold) {
    for (size_t length = 1; length <= 7; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string name(length, 'q');
                name[at] = static_cast<char>(value);
                ASSERT_EQ(vocabulary::word_key_by_letter(name), vocabulary::word_key(name))
                    << "length " << length << ", byte " << value << " at " << at;
            }
        }
    }
    // A field read in one step gives the same ids, whatever its bytes past
    // the text held before.
    for (const word& entry : vocabulary::words) {
        for (const std::string& name : {std::string(entry.name), lower(entry.name)}) {
            compact_string field("LONGER TEXT HELD BEFORE");
            field = std::string_view("ZZZZZZZZZZZZZZ");
            field = std::string_view(name);
            EXPECT_EQ(entry.id, op_of(field)) << name;
            EXPECT_EQ(&entry, find_word(field)) << name;
        }
    }
    for (const char* name : {"", "LDAX", "LD", "LDA ", "PUTBINX", "LONGAXYZ", "LD\xC1", "ANOPQRSTUVWXYZ"}) {
        compact_string field("ZZZZZZZZZZZZZZZ");
        field = std::string_view(name);
        EXPECT_EQ(op_id::none, op_of(field)) << name;
    }
    EXPECT_EQ(0u, vocabulary::word_key(""));
    EXPECT_EQ(0u, vocabulary::word_key("LONGAXYZ"));
    EXPECT_EQ(vocabulary::word_key("aBcDeFg"), vocabulary::word_key("AbCdEfG"));
}

// Names given in the code become ids while compiling.
TEST(find_word, words_named_in_the_code) {
    static_assert(op_word("ORG").id == op_id::org && op_word("putbin").id == op_id::putbin);
    static_assert(op_of("--^") == op_id::lup_end && op_of(">>>") == op_id::pmc_chevrons);
    EXPECT_EQ(op_id::mx, op_word(op_id::mx).id);
}

// A segment run through the stages that make or change lines: after each,
// every line carries the word of its opcode, but for the lines of a macro
// definition written in the source, which carry none.
struct staged : test_segment {
    explicit staged(const std::string& text) {
        get_parameter().date_text = {"21-DEC-26", "12/21/26", "21-DEC-26   1:05:09 PM", "12/21/26   1:05:09 PM"};
        build_vocabulary(segment);
        load_master(text, "src/prog.s", "prog.s");
        collect_source_macros(segment);
        table_sort(segment.tab_macro);
    }
    // "opcode" of every line whose op is not what its opcode names.
    std::vector<std::string> out_of_step() const {
        std::vector<std::string> wrong;
        for (const source_line* line : lines()) {
            const op_id expected = line->in_macro_definition ? op_id::none : op_of(line->opcode);
            if (line->op != expected) wrong.push_back(std::string(line->opcode) + " in '" + line->text.c_str() + "'");
        }
        return wrong;
    }
};

TEST(line_op, follows_the_opcode_through_the_stages) {
    staged s(" ORG $1000\n"
             "TWO MAC\n"
             " lda ]1\n"
             " DO 0\n"
             " NOP\n"
             " FIN\n"
             " <<<\n"
             " ENT GLOB,FREE\n"
             "GLOB ldax $12\n"
             " EXT X1,Y1\n"
             " DAT 5\n"
             "HERE = *\n"
             " dw *+2\n"
             " TWO 1\n"
             " PMC TWO,2\n"
             " LUP 2\n"
             " sep #$30\n"
             " chk\n"
             " --^\n"
             " RTS\n");
    ASSERT_EQ(0, s.classify_chain());
    EXPECT_EQ(std::vector<std::string>{}, s.out_of_step());
    ASSERT_EQ(0, replace_asterisk_lines(s.segment));
    EXPECT_EQ(std::vector<std::string>{}, s.out_of_step());
    ASSERT_EQ(0, expand_macros(s.segment, nullptr));
    expand_lups(s.segment);
    EXPECT_EQ(std::vector<std::string>{}, s.out_of_step());

    // Spot checks of the lines made on the way.
    std::vector<std::string> made;
    for (const source_line* line : s.lines())
        if (line->op == op_id::asc || line->op == op_id::ent || line->op == op_id::ext || line->op == op_id::lda ||
            line->op == op_id::sep || line->op == op_id::chk)
            made.push_back(line->label + "|" + line->opcode + "|" + std::to_string(int(line->type)));
    // The ENT list, the Global line of FREE after it, GLOB's line split in
    // two (ldax cut to lda), the External copies, the DAT line's ASC, the
    // expansions' lda, the Lup's lines and their two copies.
    EXPECT_EQ((std::vector<std::string>{"|ENT|8", "FREE|ENT|9", "GLOB|ENT|9", "|lda|5", "X1|EXT|10", "Y1|EXT|10",
                                        "|ASC|6", "|lda|5", "|lda|5", "|sep|5", "|chk|6", "|sep|5", "|chk|6", "|sep|5",
                                        "|chk|6"}),
              made);
}

// The DO and FIN of a macro definition written in the source have no op,
// yet they count for the nesting check: a DO its body leaves open is closed
// by a FIN after the definition.
TEST(line_op, macro_definitions_count_for_the_nesting_check) {
    staged open(" ORG $1000\nOPEN MAC\n DO ]1\n <<<\n NOP\n FIN\n");
    EXPECT_EQ(0, open.classify_chain()) << open.out.str();
    staged closed(" ORG $1000\nSHUT MAC\n FIN\n <<<\n");
    EXPECT_EQ(1, closed.classify_chain());
    EXPECT_NE(std::string::npos, closed.out.str().find("FIN directive found in source file 'prog.s' at line 3"))
        << closed.out.str();
}

}  // namespace

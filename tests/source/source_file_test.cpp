/*
 * Checks how bytes become source lines: text_mode translates them, load_source_text splits and
 * parses the text, and load_source_file does both for a file on disk, while load_binary_file turns
 * raw bytes into HEX lines. The loaders return a source_file whose lines hang together from
 * first_line through next, which raw_texts flattens for comparison. The last tests cover the line
 * records themselves: copying, making new ones and the arena that stores them. Tests that depend
 * on the shared anonid counter reset the store first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "source/source_file.h"
#include "source/text_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"
#include "support/temp_folder.h"

namespace {

// Relies on the chain ending in a null next. An END line does not show up here, although
// line_count includes it.
std::vector<std::string> raw_texts(const source_file& file) {
    std::vector<std::string> texts;
    for (const source_line* line = file.first_line; line; line = line->next) texts.push_back(line->text);
    return texts;
}

TEST(text_mode, translation) {
    using namespace std::string_literals;
    // Only the CR right before an LF is dropped, so a double CR before LF leaves one. The cut at
    // 0x1A or NUL comes before the search for an LF: in the case with 0x1A followed by LF, that LF
    // no longer counts and the CR becomes a line end. The literal holding 0x1A and "cd" is split
    // because the hex escape would otherwise take in the c and d as digits.
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\r\r\nb", "a\r\nb"},
        {"ab\x1A" "cd", "ab"},
        {"ab\0cd"s, "ab"},
        {"\0"s, ""},
        {"\x1A", ""},
        // CR alone ends the lines of a text that holds no LF
        {"a\rb\r", "a\nb\n"},
        {"a\r\rb", "a\n\nb"},
        {"a\rb\nc", "a\rb\nc"},
        {"a\nb\r", "a\nb\r"},
        {"a\rb\x1A\n", "a\nb"},
        // a UTF-8 byte-order mark is skipped at the start only
        {"\xEF\xBB\xBF NOP\r\n", " NOP\n"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\0 NOP"s, ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"\xEF\xBB", "\xEF\xBB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, text_mode(c.bytes));
}

TEST(load_source_text, lines_types_and_end) {
    reset_store();
    auto file = load_source_text("* head\n\nSTART LDA #1\n  ;c\n end\nAFTER NOP\n", "p.s", "p.s", 1);
    ASSERT_TRUE(file);
    EXPECT_EQ(5, file->line_count);  // the END line's number
    EXPECT_EQ((std::vector<std::string>{"* head", "", "START LDA #1", "  ;c"}), raw_texts(*file));
    const source_line* l = file->first_line;
    EXPECT_EQ(line_type::comment, l->type);
    EXPECT_EQ("", l->comment);
    EXPECT_EQ(line_type::empty, l->next->type);
    const source_line* code = l->next->next;
    EXPECT_EQ(line_type::unknown, code->type);
    EXPECT_EQ(3, code->line_number);
    EXPECT_EQ("START", code->label);
    EXPECT_EQ(file.get(), code->file);
    EXPECT_EQ(-1, code->address);
    EXPECT_EQ(-1, code->size);
    EXPECT_EQ('?', code->m_flag);
    EXPECT_EQ(line_type::comment, code->next->type);
    EXPECT_EQ(file->last_line, code->next);
    EXPECT_EQ(nullptr, file->last_line->next);
}

TEST(load_source_text, final_line_feed_gives_an_empty_line) {
    reset_store();
    auto with = load_source_text(" NOP\n", "p.s", "p.s", 1);
    EXPECT_EQ(2, with->line_count);
    EXPECT_EQ(line_type::empty, with->last_line->type);
    auto without = load_source_text(" NOP", "p.s", "p.s", 1);
    EXPECT_EQ(1, without->line_count);
    EXPECT_EQ("NOP", without->last_line->opcode);
}

TEST(load_source_text, anonid_labels_reserve_the_counter) {
    // The expected value is the counter after loading one such label: one more than its number,
    // read as decimal despite leading zeros, so 0041 gives 42. Labels without a purely numeric
    // tail, with another prefix or with a number too large to hold leave the counter at 1, its
    // value after a reset.
    struct {
        const char* label;
        int64_t next;
    } cases[] = {
        {"anonid_0041", 42}, {"ANONID_7", 8}, {"anonid_x", 1}, {"anonid_", 1}, {"anonid_4a", 1},
        {"anonid_99999999999999999999999", 1}, {"anon_5", 1},
    };
    for (const auto& c : cases) {
        reset_store();
        auto file = load_source_text(std::string(c.label) + " NOP\n", "p.s", "p.s", 1);
        EXPECT_EQ(c.next, anonid_counter()) << c.label;
    }
    reset_store();
    reserve_anonid(10);
    // anonid_3 asks only for a counter of 4; loading it must not lower the 10 already reserved, or
    // names could be handed out twice.
    load_source_text("anonid_3 NOP\n", "p.s", "p.s", 1);
    EXPECT_EQ("anonid_10", new_anonid());
    EXPECT_EQ("anonid_11", new_anonid());
}

TEST(load_source_file, reading_rules) {
    using namespace std::string_literals;
    temp_folder folder("load");
    reset_store();
    auto crlf = load_source_file(folder.write("a.s", "L1 NOP\r\n NOP\r\n"), "a.s", 1);
    ASSERT_TRUE(crlf);
    EXPECT_EQ((std::vector<std::string>{"L1 NOP", " NOP", ""}), raw_texts(*crlf));
    auto eof = load_source_file(folder.write("b.s", " NOP\n\x1A NOP\n"), "b.s", 1);
    EXPECT_EQ(2, eof->line_count);
    auto nul = load_source_file(folder.write("c.s", " NOP\n RT\0S\n"s), "c.s", 1);
    // The NUL takes the rest of the file with it, including the final line feed, so no empty line
    // follows RT.
    EXPECT_EQ((std::vector<std::string>{" NOP", " RT"}), raw_texts(*nul));

    auto cr = load_source_file(folder.write("cr.s", "L1 NOP\r NOP\r"), "cr.s", 1);
    EXPECT_EQ((std::vector<std::string>{"L1 NOP", " NOP", ""}), raw_texts(*cr));
    EXPECT_EQ("L1", cr->first_line->label);
    auto marked = load_source_file(folder.write("bom.s", "\xEF\xBB\xBFL1 NOP\n"), "bom.s", 1);
    EXPECT_EQ("L1", marked->first_line->label);

    // A file with no text at all is one Empty line.
    for (const std::string& text : {""s, "\0 NOP\n"s, "\xEF\xBB\xBF"s}) {
        auto empty = load_source_file(folder.write("empty.s", text), "empty.s", 1);
        ASSERT_TRUE(empty);
        EXPECT_EQ(1, empty->line_count);
        EXPECT_EQ((std::vector<std::string>{""}), raw_texts(*empty));
        EXPECT_EQ(line_type::empty, empty->first_line->type);
    }

    EXPECT_EQ(nullptr, load_source_file(folder.path() + "missing.s", "missing.s", 1));
    // Linux lets a folder be opened for reading, so it has to be refused as well as a missing
    // file.
    EXPECT_EQ(nullptr, load_source_file(folder.path(), "folder", 1));
}

TEST(load_source_file, long_line_names_file_and_line) {
    temp_folder folder("long");
    // The quotes and the opcode come on top of max_line_length characters, so the third line is
    // over the limit by 7.
    std::string path = folder.write("long.s", " NOP\n NOP\n ASC '" + std::string(max_line_length, 'x') + "'\n");
    try {
        load_source_file(path, "long.s", 1);
        // Without this, a loader that accepted the line would let the test pass.
        FAIL() << "no error";
    } catch (const assembly_error& e) {
        EXPECT_EQ("Line 3 of source file 'long.s' is longer than 65535 characters", std::string(e.what()));
    }
}

TEST(load_binary_file, hex_lines) {
    temp_folder folder("bin");
    std::string bytes;
    for (int i = 0; i < 17; ++i) bytes += static_cast<char>(i == 16 ? 0xAB : i);
    auto file = load_binary_file(folder.write("b.bin", bytes), "b.bin", 3);
    ASSERT_TRUE(file);
    EXPECT_EQ((std::vector<std::string>{" HEX  00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F", " HEX  AB", ""}),
              raw_texts(*file));
    EXPECT_EQ("HEX", file->first_line->opcode);
    EXPECT_EQ("AB", file->first_line->next->operand);
    EXPECT_EQ(line_type::empty, file->last_line->type);

    auto empty = load_binary_file(folder.write("e.bin", ""), "e.bin", 3);
    ASSERT_TRUE(empty);
    // Even without bytes there are two lines, where an empty source text gives one.
    EXPECT_EQ(2, empty->line_count);
    // Bytes that look like text are not translated, and END is no end.
    auto text = load_binary_file(folder.write("t.bin", std::string("\r\n\x1A", 3)), "t.bin", 3);
    EXPECT_EQ(" HEX  0D,0A,1A", text->first_line->text);
    EXPECT_EQ(nullptr, load_binary_file(folder.path() + "none.bin", "none.bin", 3));
}

// A file larger than a bank (here a sparse one of 16 MB, never read whole)
// is made into the HEX lines of a bank and one line more, enough for the
// line addresses to stop it wherever it starts; a file of a bank is whole.
TEST(load_binary_file, file_larger_than_a_bank_gives_a_bank_and_one_line) {
    temp_folder folder("bin_large");
    const std::string big = folder.write("big.bin", "");
    std::filesystem::resize_file(big, std::uintmax_t{1} << 24);
    auto file = load_binary_file(big, "big.bin", 2);
    ASSERT_TRUE(file);
    // A bank of 0x10000 bytes at 16 a line makes 4096 HEX lines; then come the one line more and
    // the closing empty line, 4098 in all.
    EXPECT_EQ(4096 + 1 + 1, file->line_count);
    EXPECT_EQ(" HEX  00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00", file->first_line->text);

    std::string bank(0x10000, '\x5A');
    // 65537 bytes: the extra one lands alone in the line at index 4096, behind the 4096 full ones.
    auto whole = load_binary_file(folder.write("bank.bin", bank + "\x01"), "bank.bin", 2);
    ASSERT_TRUE(whole);
    EXPECT_EQ(4096 + 1 + 1, whole->line_count);
    EXPECT_EQ(" HEX  01", raw_texts(*whole)[4096]);
}

TEST(source_lines, copy_and_new_line) {
    reset_store();
    auto file = load_source_text("LAB LDA #1 ;c\n", "p.s", "p.s", 1);
    source_line& line = *file->first_line;
    line.address = 0x1234;
    line.object_address = 9;
    line.type = line_type::code;
    line.m_flag = '1';
    // Pointing the line at itself shows that the copy's next is really cleared. From here on the
    // file's chain is a loop and must not be walked.
    line.next = &line;

    source_line* copy = copy_source_line(line);
    ASSERT_TRUE(copy);
    EXPECT_EQ(file.get(), copy->file);
    EXPECT_EQ("LAB", copy->label);
    EXPECT_EQ("LAB LDA #1 ;c", copy->text);
    EXPECT_EQ(line_type::code, copy->type);
    EXPECT_EQ(0x1234, copy->address);
    // The address is copied but the object address starts again at 0, not at the 9 set above.
    EXPECT_EQ(0, copy->object_address);
    EXPECT_EQ(nullptr, copy->next);

    // The second argument serves as a model: its file, line number, address and m_flag carry over,
    // while text, opcode, type and size start empty or at zero.
    source_line* fresh = new_source_line("NEW", line);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(line_type::empty, fresh->type);
    EXPECT_EQ("NEW", fresh->label);
    EXPECT_EQ("", fresh->opcode);
    EXPECT_EQ("", fresh->text);
    EXPECT_EQ(1, fresh->line_number);
    EXPECT_EQ(0x1234, fresh->address);
    EXPECT_EQ('1', fresh->m_flag);
    EXPECT_EQ(0, fresh->size);
    EXPECT_EQ(file.get(), fresh->file);
}

// A line of an expansion short of parameters names its macro in messages,
// and so does its copy; a line that no call made has no such message.
TEST(source_lines, a_copy_short_of_parameters_names_the_macro) {
    reset_store();
    auto file = load_source_text(" STA ]2\n LDA ]1\n", "p.s", "p.s", 1);
    source_line& line = *file->first_line;
    source_line& plain = *line.next;
    EXPECT_EQ(std::nullopt, missing_parameter_text(line));
    macro body;
    body.name = "MOVW";
    line.call_parameters_given = 1;
    line.highest_parameter = 2;
    // The entry ties the macro to this line by pointer. The copy below is another record, yet it
    // must give the same message, so copying has to carry the link along.
    file->short_calls.emplace_back(&line, &body);
    const std::string text = "macro 'MOVW' uses ]2 but the call gives 1 parameter";
    EXPECT_EQ(text, missing_parameter_text(line));
    source_line* copy = copy_source_line(line);
    ASSERT_TRUE(copy);
    EXPECT_EQ(text, missing_parameter_text(*copy));
    // One parameter given and ]1 the highest used: nothing is short, so there is no message.
    plain.call_parameters_given = 1;
    plain.highest_parameter = 1;
    EXPECT_EQ(std::nullopt, missing_parameter_text(plain));
}

// Records keep their address and their fields while many more are added
// across blocks; the last one dropped is rebuilt fresh when added again.
TEST(source_lines, arena_keeps_records_in_place) {
    line_arena arena;
    std::vector<source_line*> lines;
    for (int i = 0; i < 20000; ++i) {
        source_line* line = arena.add();
        ASSERT_EQ(-1, line->address);
        ASSERT_EQ("         ", line->relocation_text);
        line->line_number = i;
        line->operand = std::string(40, static_cast<char>('A' + i % 26));
        lines.push_back(line);
    }
    EXPECT_EQ(20000u, arena.size());
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(i, lines[i]->line_number);
        ASSERT_EQ(static_cast<char>('A' + i % 26), lines[i]->operand[39]);
    }
    // Leaves indexes 0 to 19996. The record added next must not show the line number or operand of
    // the dropped 19997.
    for (int i = 0; i < 3; ++i) arena.drop_last();
    EXPECT_EQ(19997u, arena.size());
    size_t walked = 0;
    for (source_line* line : arena) ASSERT_EQ(lines[walked++], line);
    EXPECT_EQ(19997u, walked);
    source_line* again = arena.add();
    EXPECT_EQ(0, again->line_number);
    EXPECT_TRUE(again->operand.empty());
    EXPECT_EQ(lines[19996]->line_number, 19996);

    line_arena one;
    one.add();
    one.drop_last();
    // Dropping from an empty arena must do nothing, and size must not wrap below 0.
    one.drop_last();
    EXPECT_EQ(0u, one.size());
    EXPECT_TRUE(one.begin() == one.end());
    EXPECT_EQ(nullptr, one.add()->next);
}

}  // namespace

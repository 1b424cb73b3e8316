/*
 * Checks patch_rom_files on small ROMs kept in a temporary folder. The fixture rom_project stands
 * in for the assembler: tests declare ROM sections, output files and segments, then append lines
 * with addresses and bytes. Calling patch groups those lines into runs, clips them and writes them
 * into the ROM, after which a test compares the console text and the whole ROM image. The source
 * store and the console are shared state, which the fixture resets when it is made and destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/rom_patch.h"
#include "store/message.h"
#include "store/store.h"
#include "support/segment_fixture.h"
#include "support/temp_folder.h"

namespace {

// A named binary project with ROM sections, built by hand: output files and
// segments whose lines carry their addresses and bytes, as assembled.
struct rom_project : captured_console {
    temp_folder folder{"rom_patch"};
    omf_project project;

    rom_project() {
        // Clears what an earlier test left in the store before the console is pointed at this
        // fixture's stream.
        reset_store();
        set_console(&out);
        project.binary_output = 1;
        project.named_binary = 1;
    }
    ~rom_project() { reset_store(); }

    // Both addresses belong to the section: 0xC000 to 0xDFFF is $2000 bytes.
    void add_section(const std::string& name, uint32_t start, uint32_t end) {
        project.rom_sections.push_back(rom_section{start, end, name});
    }
    // An output file; `end` is -1 without BSZ, `section` empty without ROM.
    void add_file(const std::string& name, int32_t org, int32_t end, const std::string& section) {
        // These four lists run in parallel, so an entry must be added to all of them, with
        // file_count kept in step.
        project.file_names.push_back(name);
        project.file_sections.push_back(section.empty() ? nullptr : std::make_unique<std::string>(section));
        project.file_orgs.push_back(org);
        project.file_ends.push_back(end);
        ++project.file_count;
    }
    // Adds a segment for the output file with the given number, counting from one: 1 is the file
    // added first. The segment gets an empty master source file, which add_line needs.
    omf_segment& add_segment(int file_index) {
        auto segment = std::make_unique<omf_segment>();
        segment->file_index = file_index;
        auto master = std::make_unique<source_file>();
        master->name = "s.s";
        set_source_files(*segment, std::move(master));
        project.segments.push_back(std::move(segment));
        ++project.segment_count;
        return *project.segments.back();
    }
    // Appends a line to the segment's master file as the assembler would leave it. The address is
    // a full 24-bit one, split into bank and 16-bit part: 0x1C000 becomes bank 1, address 0xC000.
    // The returned reference lets a test change flags afterwards.
    source_line& add_line(omf_segment& segment, line_type type, const std::string& opcode, uint32_t address,
                          std::vector<uint8_t> bytes) {
        source_file& master = *get_source_files(segment);
        source_line& line = new_line(master, type, "", opcode, "");
        line.bank = static_cast<int>(address >> 16);
        line.address = address & 0xFFFF;
        line.size = static_cast<int64_t>(bytes.size());
        if (type == line_type::code) {
            // Code lines keep the first byte as opcode and the others as operand bytes, so a code
            // line needs at least one byte; at() throws on an empty list.
            line.opcode_byte = bytes.at(0);
            for (size_t i = 1; i < bytes.size(); ++i) line.operand_bytes.at(i - 1) = bytes[i];
        } else {
            line.object = bytes;
            // The size was taken before this zero is added, so the extra byte does not count as
            // output.
            line.object.push_back(0);
        }
        // The lines form a singly linked list; the first one also has to become its head.
        if (master.last_line)
            master.last_line->next = &line;
        else
            master.first_line = &line;
        master.last_line = &line;
        return line;
    }
    // Returns 0 on success and 1 when a ROM cannot be read; a target that cannot be prepared
    // raises assembly_error instead.
    int patch() { return patch_rom_files(folder.path(), project); }
    std::string rom(const std::string& name) const { return read_file(folder.root() / name); }
};

std::string filled(size_t size, char byte) { return std::string(size, byte); }

TEST(rom_patch, new_rom_laid_out_section_after_section) {
    rom_project r;
    r.add_section("ROM1", 0xC000, 0xDFFF);
    r.add_section("ROM2", 0xE000, 0xFFFF);
    // The section name is given in lower case to show that the lookup ignores case; the message
    // prints the name as the section declares it.
    r.add_file("HIGH", 0xE100, -1, "rom2");
    r.project.rom_output = std::make_unique<std::string>("new.rom");
    omf_segment& s = r.add_segment(1);
    // The three code bytes end at E102 and the data starts at E103, so both lines go out as one
    // run of 5 bytes.
    r.add_line(s, line_type::code, "LDA", 0xE100, {0xAD, 0x34, 0x12});
    r.add_line(s, line_type::data, "HEX", 0xE103, {0x01, 0x02});

    EXPECT_EQ(0, r.patch());
    EXPECT_EQ(str_printf("  + Generating and/or updating ROM 'new.rom'...\n"
                         "  + New ROM 'new.rom' file, size set to $4000 bytes...\n"
                         "  + Patching ROM '%snew.rom' ...\n"
                         "    o Applied segment 00/E100 to 00/E104 ($5 bytes) of patch HIGH to ROM section ROM2\n",
                         r.folder.path().c_str()),
              r.out.str());
    // The file covers both $2000-byte sections. ROM2 starts behind ROM1 at 0x2000, so address E100
    // lands at 0x2000 + 0x100 = 0x2100.
    std::string expected = filled(0x4000, 0);
    expected.replace(0x2100, 5, "\xAD\x34\x12\x01\x02");
    EXPECT_EQ(expected, r.rom("new.rom"));
}

// Runs break at gaps and at zero-filled DS areas, which keep the ROM's bytes.
TEST(rom_patch, runs_and_the_bytes_of_each_line) {
    rom_project r;
    r.add_section("MAIN", 0x8000, 0x800F);
    r.add_file("P", 0x8000, -1, "MAIN");
    // The names differ just in case and count as the same ROM, so it is updated in place instead
    // of copied. The file on disk has the second spelling and must still be found by the first.
    r.project.rom_input = std::make_unique<std::string>("Game.ROM");
    r.project.rom_output = std::make_unique<std::string>("game.rom");
    r.folder.write("game.rom", filled(0x10, '\x55'));
    omf_segment& s = r.add_segment(1);
    r.add_line(s, line_type::code, "NOP", 0x8000, {0xEA});
    // A DS of zeros ends the run, while the DS of sevens below is written like other data.
    r.add_line(s, line_type::data, "DS", 0x8001, {0, 0});
    r.add_line(s, line_type::data, "DS", 0x8003, {7, 7});
    // The assembled byte is 0x3C, yet 0xFF is expected in the ROM for this line.
    r.add_line(s, line_type::data, "chk", 0x8005, {0x3C});
    r.add_line(s, line_type::comment, "", 0x8006, {});
    source_line& inactive = r.add_line(s, line_type::data, "HEX", 0x8006, {0x99});
    // Inactive lines and lines inside a dummy section produce no ROM bytes, so 8006 and 8007
    // remain a gap and the RTS starts a new run.
    inactive.active = 0;
    source_line& dum = r.add_line(s, line_type::data, "HEX", 0x8006, {0x98});
    dum.in_dum = 1;
    r.add_line(s, line_type::code, "RTS", 0x8008, {0x60});

    EXPECT_EQ(0, r.patch());
    EXPECT_EQ(str_printf("  + Directly updating ROM 'Game.ROM'...\n"
                         "  + Existing ROM 'Game.ROM' size is $10 bytes...\n"
                         "  + Patching ROM '%sGame.ROM' ...\n"
                         "    o Applied segment 00/8000 to 00/8000 ($1 bytes) of patch P to ROM section MAIN\n"
                         "    o Applied segment 00/8003 to 00/8005 ($3 bytes) of patch P to ROM section MAIN\n"
                         "    o Applied segment 00/8008 to 00/8008 ($1 bytes) of patch P to ROM section MAIN\n",
                         r.folder.path().c_str()),
              r.out.str());
    std::string expected = filled(0x10, '\x55');
    // Bytes 1, 2, 6 and 7 must still hold the 0x55 filler.
    expected[0] = '\xEA';
    expected.replace(3, 3, "\x07\x07\xFF");
    expected[8] = '\x60';
    EXPECT_EQ(expected, r.rom("game.rom"));
}

// Runs one data line per case against a section at C000 to C1FF and checks both the messages and
// the full image. Limits come from the file's ORG, its BSZ end and the section.
TEST(rom_patch, clipping_to_the_file_and_its_section) {
    struct test_case {
        int32_t org, end;
        uint32_t first;
        size_t length;
        const char* messages;
        size_t offset;  // where the written bytes land; npos when none are
        size_t written;
        size_t from;  // first byte of the line that is written
    };
    const size_t none = std::string::npos;
    // In the second case the line starts at BFF0, 0x10 bytes before the section, so the first 0x10
    // bytes are dropped and the rest lands at offset 0. In the fifth, moving the start to C080
    // puts it past the end at C00F and nothing is left. The last has a matching 16-bit address but
    // the wrong bank, so it lies outside.
    const test_case cases[] = {
        {0xC000, 0xC07F, 0xC000, 0x100,
         "    - Segment 00/C000 to 00/C0FF of patch P is truncated by segment's BSZ limit to end at 00/C07F\n"
         "    o Applied segment 00/C000 to 00/C07F ($80 bytes) of patch P to ROM section S\n",
         0, 0x80, 0},
        {0xBF00, -1, 0xBFF0, 0x20,
         "    - Segment 00/BFF0 to 00/C00F of patch P is truncated by ROM section S to start at 00/C000\n"
         "    o Applied segment 00/C000 to 00/C00F ($10 bytes) of patch P to ROM section S\n",
         0, 0x10, 0x10},
        {0xC000, -1, 0xC1F0, 0x20,
         "    - Segment 00/C1F0 to 00/C20F of patch P is truncated by ROM section S to end at 00/C1FF\n"
         "    o Applied segment 00/C1F0 to 00/C1FF ($10 bytes) of patch P to ROM section S\n",
         0x1F0, 0x10, 0},
        {0xC010, -1, 0xC000, 0x20,
         "    - Segment 00/C000 to 00/C01F of patch P is truncated by segment's ORG to start at 00/C010\n"
         "    o Applied segment 00/C010 to 00/C01F ($10 bytes) of patch P to ROM section S\n",
         0x10, 0x10, 0x10},
        {0xC080, -1, 0xC000, 0x10,
         "    - Segment 00/C000 to 00/C00F of patch P is truncated by segment's ORG to start at 00/C080\n"
         "    o Truncated segment 00/C080 to 00/C00F of patch P completely eliminated\n",
         none, 0, 0},
        {0xB000, -1, 0xB000, 0x10, "    - Segment 00/B000 to 00/B00F of patch P is outside of ROM section S\n", none,
         0, 0},
        {0xC000, -1, 0x1C000, 0x10, "    - Segment 01/C000 to 01/C00F of patch P is outside of ROM section S\n", none,
         0, 0},
    };
    for (const auto& c : cases) {
        rom_project r;
        r.add_section("S", 0xC000, 0xC1FF);
        r.add_file("P", c.org, c.end, "S");
        r.project.rom_output = std::make_unique<std::string>("r.bin");
        set_verbosity(-1);
        omf_segment& s = r.add_segment(1);
        std::vector<uint8_t> bytes(c.length);
        // Values rise from 1, so the image shows which part of the line was written and differs
        // from the zero filler.
        for (size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
        r.add_line(s, line_type::data, "HEX", c.first, bytes);
        // The ROM already has the section's size, so clipping is tested without the file growing.
        r.folder.write("r.bin", filled(0x200, 0));

        EXPECT_EQ(0, r.patch());
        // Verbosity is global, so it is put back before the assertions: a failing ASSERT_EQ leaves
        // the test at once.
        set_verbosity(0);
        std::string out = r.out.str();
        std::string head = str_printf("  + Generating and/or updating ROM 'r.bin'...\n  + Patching ROM '%sr.bin' ...\n",
                                      r.folder.path().c_str());
        // Has to stop the test on failure, since substr below throws when the output is shorter
        // than the expected head.
        ASSERT_EQ(head, out.substr(0, head.size())) << c.messages;
        EXPECT_EQ(c.messages, out.substr(head.size()));
        std::string expected = filled(0x200, 0);
        // Cases that write nothing expect the image to stay all zeros.
        if (c.offset != none)
            for (size_t i = 0; i < c.written; ++i) expected[c.offset + i] = static_cast<char>(bytes[c.from + i]);
        EXPECT_EQ(expected, r.rom("r.bin")) << c.messages;
    }
}

TEST(rom_patch, copies_the_input_and_skips_unknown_sections) {
    rom_project r;
    // The section needs 8 bytes but the input has 4, so the copy must grow and be filled with
    // zeros.
    r.add_section("LOW", 0x0000, 0x0007);
    r.add_file("A", 0, -1, "LOW");
    r.add_file("B", 0, -1, "NONE");
    r.add_file("C", 0, -1, "");
    r.project.rom_input = std::make_unique<std::string>("in.rom");
    r.project.rom_output = std::make_unique<std::string>("out.rom");
    r.folder.write("in.rom", "1234");
    r.add_line(r.add_segment(1), line_type::data, "HEX", 0x0002, {0xAA});
    // This byte belongs to file B, whose section does not exist: offset 3 must keep the character
    // 4. Such a file is reported and skipped, and the run still returns 0.
    r.add_line(r.add_segment(2), line_type::data, "HEX", 0x0003, {0xBB});

    EXPECT_EQ(0, r.patch());
    EXPECT_EQ(str_printf("  + Copying ROM 'in.rom' to ROM 'out.rom'...\n"
                         "  + Modified ROM 'out.rom' size now set to at least $8 bytes...\n"
                         "  + Patching ROM '%sout.rom' ...\n"
                         "    o Applied segment 00/0002 to 00/0002 ($1 bytes) of patch A to ROM section LOW\n"
                         "    - Unable to apply patch 'B' to ROM section 'NONE'; section not found.\n"
                         "    - Unable to apply patch 'C' to ROM section ''; section not found.\n",
                         r.folder.path().c_str()),
              r.out.str());
    EXPECT_EQ("1234", r.rom("in.rom"));
    // The literal is split because the 4 would otherwise be read as part of the hex escape, and
    // the length is given because the text contains zero bytes.
    EXPECT_EQ(std::string("12\xAA" "4\0\0\0\0", 8), r.rom("out.rom"));
}

// An input ROM that cannot be read ends the run: no blank ROM is patched in
// its place, and the output ROM, if any, is left as it was.
TEST(rom_patch, an_input_rom_that_cannot_be_read_stops_the_run) {
    // One way in which the input can fail, with the expected message. The format takes the folder
    // once for an in-place update and twice for a copy.
    struct unreadable_case {
        const char* what;
        const char* input;
        const char* output;  // nullptr: the input is updated directly
        const char* message;
        bool earlier_output;  // an output ROM from an earlier run is there
    };
    const unreadable_case cases[] = {
        {"missing", "in.rom", "out.rom", "    Error : Can't copy ROM file '%sin.rom' to '%sout.rom'.\n", false},
        {"missing, earlier output", "in.rom", "out.rom", "    Error : Can't copy ROM file '%sin.rom' to '%sout.rom'.\n",
         true},
        {"folder", "dir.rom", "out.rom", "    Error : Can't copy ROM file '%sdir.rom' to '%sout.rom'.\n", true},
        {"unreadable", "locked.rom", "out.rom", "    Error : Can't copy ROM file '%slocked.rom' to '%sout.rom'.\n",
         true},
        {"missing, updated in place", "in.rom", nullptr, "    Error : Can't read ROM file '%sin.rom'.\n", false},
        {"folder, updated in place", "dir.rom", nullptr, "    Error : Can't read ROM file '%sdir.rom'.\n", false},
    };
    for (const unreadable_case& c : cases) {
        rom_project r;
        r.add_section("LOW", 0x0000, 0x0007);
        r.add_file("A", 0, -1, "LOW");
        // There is a valid patch in each case, so a missing "Patching" line can come just from the
        // failed input.
        r.add_line(r.add_segment(1), line_type::data, "HEX", 0x0002, {0xAA});
        r.project.rom_input = std::make_unique<std::string>(c.input);
        if (c.output) r.project.rom_output = std::make_unique<std::string>(c.output);
        // Both obstacles are made in each round, whichever input the case names.
        std::filesystem::create_directory(r.folder.root() / "dir.rom");
        r.folder.write("locked.rom", "1234");
        std::filesystem::permissions(r.folder.root() / "locked.rom", std::filesystem::perms::none);
        // Root can open the file despite its permissions, which would make the case meaningless,
        // so it is skipped when the open succeeds.
        if (std::string(c.input) == "locked.rom" && std::ifstream(r.folder.root() / "locked.rom")) continue;  // root
        if (c.earlier_output) r.folder.write(c.output, "earlier");

        EXPECT_EQ(1, r.patch()) << c.what;
        const std::string folder = r.folder.path();
        // printf ignores surplus arguments, so passing the folder twice also suits the messages
        // with a single placeholder.
        EXPECT_NE(std::string::npos, r.out.str().find(str_printf(c.message, folder.c_str(), folder.c_str())))
            << c.what << "\n" << r.out.str();
        EXPECT_EQ(std::string::npos, r.out.str().find("Patching")) << c.what;
        if (c.earlier_output) {
            EXPECT_EQ("earlier", r.rom(c.output)) << c.what;
        } else {
            // Asks for a regular file rather than mere existence, because dir.rom is there as a
            // folder.
            EXPECT_FALSE(std::filesystem::is_regular_file(r.folder.root() / (c.output ? c.output : c.input))) << c.what;
        }
    }
}

TEST(rom_patch, a_target_that_cannot_be_made_stops_the_run) {
    rom_project r;
    r.add_section("S", 0, 0xF);
    r.add_file("P", 0, -1, "S");
    // The parent folders do not exist, so the file cannot be created.
    r.project.rom_output = std::make_unique<std::string>("no/such/folder/r.rom");
    try {
        r.patch();
        // Reached when patch returns normally; without it a missing exception would go unnoticed.
        FAIL() << "no error raised";
    } catch (const assembly_error& error) {
        EXPECT_STREQ("Can't prepare ROM file 'no/such/folder/r.rom'", error.what());
    }
    // Making this second project resets the shared store and moves the console to its own stream,
    // so r must not be used from here on. With no input or output ROM named there is nothing to
    // do: the result is 0 and nothing is printed.
    rom_project nothing;
    EXPECT_EQ(0, nothing.patch());
    EXPECT_EQ("", nothing.out.str());
}

}  // namespace

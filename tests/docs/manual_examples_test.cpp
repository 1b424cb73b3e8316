// Assembles every ```asm block of docs/manual.md as a source of its own, so
// the manual cannot drift from what the program does: a line that ends with
// "; => XX XX ..." must assemble to exactly those bytes (macro calls: the
// bytes of their whole expansion), and a block holding "; !! text" must
// fail with a console message containing that text.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_main.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Checks the assembler against its manual by running the program itself on each fenced example and
// reading back the listing it writes. asm_blocks cuts the examples out, the test writes each to a
// temporary folder and passes it to run_main, and listing_in picks up the listing. listed_bytes
// turns that text into a map from source line to bytes, with columns and hex_bytes doing the
// splitting. An example that announces a failure leaves this path once its exit code and message
// are compared. An opening fence without a closing one ends the search.
std::vector<std::string> asm_blocks(const std::string& markdown) {
    std::vector<std::string> blocks;
    const std::string open = "```asm\n";
    for (size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
        size_t start = at + open.size();
        size_t end = markdown.find("```", start);
        if (end == std::string::npos) break;
        blocks.push_back(markdown.substr(start, end - start));
        at = end + 3;
    }
    return blocks;
}

// A blank line keeps its place in the result, so index i is source line i + 1, the number the
// listing uses.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first seven "|"-separated columns of a listing row.
std::vector<std::string> columns(const std::string& row) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (int i = 0; i < 7; ++i) {
        size_t bar = row.find('|', start);
        // The seventh cell needs a bar after it too, so a row with fewer than seven bars gives an
        // empty vector, which listed_bytes skips.
        if (bar == std::string::npos) return {};
        cells.push_back(row.substr(start, bar - start));
        start = bar + 1;
    }
    return cells;
}

std::vector<std::string> hex_bytes(const std::string& text) {
    std::vector<std::string> bytes;
    std::istringstream in(text);
    for (std::string word; in >> word;) bytes.push_back(word);
    return bytes;
}

// Object bytes of every line of the master file (file 1), by line number;
// rows that continue a data line add to the line above them.
std::map<int, std::vector<std::string>> listed_bytes(const std::string& listing) {
    std::map<int, std::vector<std::string>> bytes;
    int current = 0;
    for (const std::string& row : lines_of(listing)) {
        std::vector<std::string> cells = columns(row);
        if (cells.empty() || row.starts_with("------") || row.starts_with(" Line")) continue;
        // A blank first cell marks a continuation row; current is 0 after a row from another file,
        // so its continuation is dropped as well.
        if (cells[0].find_first_not_of(' ') == std::string::npos) {
            if (current) {
                auto more = hex_bytes(cells[6]);
                bytes[current].insert(bytes[current].end(), more.begin(), more.end());
            }
            continue;
        }
        std::istringstream place(cells[1]);
        int file = 0, line = 0;
        std::string name;
        place >> file >> name >> line;
        current = file == 1 ? line : 0;
        size_t colon = cells[6].find(" : ");
        if (current && colon != std::string::npos) {
            // Bytes are appended, not assigned, so when several rows carry the same line number
            // their bytes add up in listing order.
            auto more = hex_bytes(cells[6].substr(colon + 3));
            bytes[current].insert(bytes[current].end(), more.begin(), more.end());
        } else if (current) {
            // Indexing alone creates an empty entry, so a listed line without bytes can be told
            // from one that is missing.
            bytes[current];
        }
    }
    return bytes;
}

std::string listing_in(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with("_Output.txt")) return read_file(entry.path());
    return {};
}

TEST(manual_examples, assemble_as_shown) {
    const std::string manual = read_file(fs::path(ASM816_TEST_DATA) / ".." / "docs" / "manual.md");
    const std::vector<std::string> blocks = asm_blocks(manual);
    ASSERT_FALSE(blocks.empty()) << "no ```asm block found in docs/manual.md";
    // Takes upper-case pairs up to the end of the line: "; => A9 01" captures "A9 01". Lower-case
    // digits do not match, and such a line is skipped, not failed.
    const std::regex expected_bytes(R"(;.*=> ((?:[0-9A-F]{2} ?)+)\s*$)");
    const std::regex expected_failure(R"(; !! (.*\S))");
    int checked = 0;
    for (size_t n = 0; n < blocks.size(); ++n) {
        SCOPED_TRACE("asm block " + std::to_string(n + 1) + " of docs/manual.md:\n" + blocks[n]);
        temp_folder folder("manual_" + std::to_string(n));
        const std::string source = folder.write("t.s", blocks[n]);
        string_output out;
        std::tm clock{};
        clock.tm_year = 126;
        clock.tm_mday = 1;
        const int exit_code = run_main({"asm816", "-V", source}, out, &clock);
        std::smatch failure;
        if (std::regex_search(blocks[n], failure, expected_failure)) {
            EXPECT_EQ(1, exit_code);
            EXPECT_NE(std::string::npos, out.str().find(failure[1].str())) << out.str();
            continue;
        }
        ASSERT_EQ(0, exit_code) << out.str();
        const auto bytes = listed_bytes(listing_in(folder.root()));
        const std::vector<std::string> lines = lines_of(blocks[n]);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch want;
            if (!std::regex_search(lines[i], want, expected_bytes)) continue;
            auto found = bytes.find(static_cast<int>(i + 1));
            ASSERT_NE(found, bytes.end()) << "line " << i + 1 << " is not in the listing: " << lines[i];
            EXPECT_EQ(hex_bytes(want[1].str()), found->second) << "line " << i + 1 << ": " << lines[i];
            ++checked;
        }
    }
    // Guards against a pass in which the pattern matched nothing and no byte was compared.
    EXPECT_GT(checked, 0) << "no \"; =>\" comment was recognised";
}

}  // namespace

#include <string>
#include <vector>

#include "chain_fixture.h"
#include "symbols/name_definitions.h"

namespace {

using name_definitions = chain_fixture;

// Definitions reach the sources' EQU and "=" lines; a name some other line
// bears (a code label, an external, a variable) stays as the sources have it,
// and only a name no line knows gets a line of its own, in command-line order.
TEST_F(name_definitions, replace_or_add_equates) {
    get_parameter().definitions = {{"LEVEL", "9"}, {"CODE", "5"}, {"FAR", "1"}, {"NEAR", "1"},
                                   {"NEW", "3"},   {"MODE", "2"}, {"NEW", "4"}, {"V", "7"}};
    std::string source =
        "LEVEL    EQU   1 ; level\n"
        "MODE     =     0\n"
        "CODE     NOP\n"
        "FAR      EXT\n"
        "         EXT   OTHER,NEAR\n"
        "]V       =     1\n"
        "MODE     equ   1\n";
    build_vocabulary(segment);
    load_master(source, "main.s", "main.s");
    apply_name_definitions(segment);

    EXPECT_EQ((std::vector<std::string>{"NEW 4", "V 7", "LEVEL 9", "MODE 2", "CODE ", "FAR ", " OTHER,NEAR",
                                        "]V 1", "MODE 2", " "}),
              labels_and_operands());
    const source_line& added = *master->first_line;
    EXPECT_EQ("EQU", added.opcode);
    EXPECT_EQ(0, added.line_number);
    EXPECT_EQ("; command line", added.comment);
    EXPECT_EQ("; level", master->first_line->next->next->comment) << "the source's comment stays";
}

}  // namespace

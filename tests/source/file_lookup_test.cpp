/*
 * Looks up names in small folder trees and checks the spelling that comes back. Names that differ
 * only in letter case must be able to exist side by side, so the tests need a case-sensitive file
 * system.
 */
#include <gtest/gtest.h>

#include "source/file_lookup.h"
#include "store/message.h"
#include "support/temp_folder.h"

namespace {

TEST(find_file, separators_and_letter_case) {
    temp_folder folder("lookup");
    std::string root = folder.path();
    folder.write("Sub/Lib.s", "x");
    folder.write("exact.s", "x");
    folder.write("Dup/a.s", "x");
    folder.write("Dup/A.s", "x");
    folder.write("Two/b.s", "x");
    folder.write("Two/B.S", "x");

    // Backslashes work as separators and folder names are matched without regard to case too, but
    // a "./" in the asked path is kept. An exact name wins over its twin, and a name not found
    // gives an empty string.
    struct {
        std::string asked;
        std::string found;
    } cases[] = {
        {root + "Sub/Lib.s", root + "Sub/Lib.s"},
        {root + "Sub\\Lib.s", root + "Sub/Lib.s"},
        {root + "sub/lib.S", root + "Sub/Lib.s"},
        {root + "SUB\\LIB.S", root + "Sub/Lib.s"},
        {root + "sub/./LIB.s", root + "Sub/./Lib.s"},
        {root + "Dup/a.s", root + "Dup/a.s"},
        {root + "Dup/A.s", root + "Dup/A.s"},
        {root + "missing.s", ""},
        {root + "sub/missing.s", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.found, find_file(c.asked)) << c.asked;

    EXPECT_TRUE(file_exists(root + "sub\\LIB.s"));
    EXPECT_TRUE(file_exists(root + "EXACT.S"));
    EXPECT_FALSE(file_exists(root + "Sub"));  // a folder is not a file
    EXPECT_FALSE(file_exists(root + "nothing"));
}

TEST(find_file, ambiguous_names) {
    temp_folder folder("ambiguous");
    std::string root = folder.path();
    folder.write("Two/b.s", "x");
    folder.write("Two/B.S", "x");
    try {
        // "B.s" equals neither "b.s" nor "B.S", so nothing decides between them. The message
        // quotes the name as asked and then both files, "B.S" first.
        find_file(root + "two\\B.s");
        FAIL() << "no error";
    } catch (const assembly_error& e) {
        std::string expected = "File name '" + root + "two\\B.s' is ambiguous: '" + root + "Two/B.S' and '" + root +
                               "Two/b.s' differ only in letter case";
        EXPECT_EQ(expected, e.what());
    }
    // An ambiguous name exists; opening it reports the ambiguity.
    EXPECT_TRUE(file_exists(root + "two/B.s"));
    // An exact name among several is no ambiguity.
    EXPECT_EQ(root + "Two/b.s", find_file(root + "two/b.s"));
}

}  // namespace

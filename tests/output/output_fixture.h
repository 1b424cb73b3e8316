// A scratch folder per test and the console captured into a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/segment_fixture.h"
#include "support/temp_folder.h"

namespace output_test {

namespace fs = std::filesystem;

// The current test's suite and name, as one tag.
inline std::string current_test_tag() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("output_") + info->test_suite_name() + "_" + info->name();
}

class scratch_folder : public ::testing::Test, protected captured_console {
protected:
    // The folder as an output folder: with its trailing separator.
    std::string output_folder() const { return scratch.path(); }

    temp_folder scratch{current_test_tag()};
    fs::path folder = scratch.root();
};

}  // namespace output_test

// A scratch folder per test and the console captured into a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/store.h"

namespace output_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

class scratch_folder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 (std::string("asm816_output_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        set_console(&out);
    }
    void TearDown() override {
        set_console(nullptr);
        fs::remove_all(folder);
    }
    // The folder as an output folder: with its trailing separator.
    std::string output_folder() const { return folder.string() + "/"; }

    fs::path folder;
    std::ostringstream out;
};

}  // namespace output_test

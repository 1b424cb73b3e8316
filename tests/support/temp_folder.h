// A fresh folder for one test, removed afterwards, and whole-file reading
// and writing.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Writes the file, making the folders above it as needed.
inline void write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The folder is named after `tag` and the process, so that runs side by side
// never share one.
class temp_folder {
public:
    explicit temp_folder(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() /
                ("asm816_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~temp_folder() { std::filesystem::remove_all(path_); }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // Writes `bytes` to the file `name` below the folder; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path file = path_ / name;
        write_file(file, bytes);
        return file.string();
    }
    // The folder with its trailing separator.
    std::string path() const { return path_.string() + "/"; }
    const std::filesystem::path& root() const { return path_; }

private:
    std::filesystem::path path_;
};

/*
 * Turns the lists of files written and read into one make rule: paths are escaped first, then
 * compared, joined and wrapped.
 */
#include "output/dependency_file.h"

#include <unordered_set>

#include "output/output_file.h"
#include "store/store.h"

namespace {

// Words are put on lines of about 78 characters, continued with " \".
void append_words(std::string& text, const std::vector<std::string>& words, size_t column) {
    for (const std::string& word : words) {
        // At column 70 a 7-character word still fits (78), while one of 8 moves to a new line. The
        // column > 1 test keeps an overlong word from leaving an empty continued line before it.
        if (column + word.size() + 1 > 78 && column > 1) {
            text += " \\\n ";
            column = 1;
        }
        text += ' ';
        text += word;
        column += word.size() + 1;
    }
}

}  // namespace

std::string make_escaped(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
        if (c == '$') escaped += '$';
        escaped += c;
    }
    return escaped;
}

std::string dependency_text(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites) {
    std::vector<std::string> outputs;
    for (const std::string& target : targets) outputs.push_back(make_escaped(target));
    const std::unordered_set<std::string> output_set(outputs.begin(), outputs.end());
    std::vector<std::string> inputs;
    for (const std::string& prerequisite : prerequisites) {
        std::string escaped = make_escaped(prerequisite);
        // Comparing escaped forms lets "x\y" match "x/y"; case still counts.
        if (!output_set.count(escaped)) inputs.push_back(escaped);
    }
    std::string text;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (i > 0) text += ' ';
        text += outputs[i];
    }
    text += ':';
    // The targets are never wrapped; their length only sets the starting column.
    append_words(text, inputs, text.size());
    text += '\n';
    for (const std::string& input : inputs) text += '\n' + input + ":\n";
    return text;
}

int write_dependency_file(const std::string& path, const parameter& param) {
    return write_requested_file("Dependency", path, dependency_text(param.files_written, param.files_read));
}

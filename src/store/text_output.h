// Where the program's text goes: the console and the diagnostics of
// --diagnostics=gnu. A run writes to the process's standard output and error
// through a buffer of its own; a caller running the program in process
// captures the text in a string_output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class text_output {
public:
    text_output& operator<<(std::string_view text) {
        write(text);
        return *this;
    }
    text_output& operator<<(char c) {
        write(std::string_view(&c, 1));
        return *this;
    }
    // A number is formatted by the caller (str_printf), never taken for a character.
    text_output& operator<<(int) = delete;
    virtual void flush() {}

protected:
    text_output() = default;
    ~text_output() = default;
    text_output(const text_output&) = default;
    text_output& operator=(const text_output&) = default;
    virtual void write(std::string_view text) = 0;
};

// The text kept in memory, as written.
class string_output final : public text_output {
public:
    const std::string& str() const { return text_; }
    void str(std::string text) { text_ = std::move(text); }

private:
    void write(std::string_view text) override { text_ += text; }
    std::string text_;
};

// The process's standard output, written in blocks of a few kilobytes and
// when flushed (the run flushes it when it ends).
text_output& standard_output();
// The process's standard error, written at once; what standard output holds
// goes out first, so that a terminal shows both in the order they were made.
text_output& standard_error();

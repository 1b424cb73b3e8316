// The relocation column of a line's listing row, kept as what it shows: blank,
// or the record the line's operand makes, with "E" for an external, the bytes
// it covers and its shift. Two bytes in place of the nine characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class relocation_column {
public:
    relocation_column() = default;
    static relocation_column of(bool external, uint8_t byte_count, int8_t shift) {
        relocation_column column;
        column.byte_count_ = byte_count;
        column.shape_ = static_cast<uint8_t>(shown | (external ? external_mark : 0) |
                                             (shift == -16 ? shift_16 : shift == -8 ? shift_8 : 0));
        return column;
    }
    bool blank() const { return shape_ == 0; }
    size_t size() const { return blank() ? 9 : byte_count_ >= 100 ? 11 : byte_count_ >= 10 ? 10 : 9; }
    // Nine characters: the mark, a space, the byte count and the shift; nine
    // blanks for a line without a record.
    std::string text() const {
        if (blank()) return std::string(9, ' ');
        std::string made(1, shape_ & external_mark ? 'E' : ' ');
        made += ' ';
        made += std::to_string(byte_count_);
        made += shape_ & shift_16 ? " >>16 " : shape_ & shift_8 ? " >> 8 " : "      ";
        return made;
    }
    friend bool operator==(const relocation_column& column, std::string_view text) { return column.text() == text; }
    friend bool operator==(const relocation_column& a, const relocation_column& b) {
        return a.byte_count_ == b.byte_count_ && a.shape_ == b.shape_;
    }

private:
    static constexpr uint8_t shown = 1, external_mark = 2, shift_8 = 4, shift_16 = 8;
    uint8_t byte_count_ = 0;
    uint8_t shape_ = 0;
};

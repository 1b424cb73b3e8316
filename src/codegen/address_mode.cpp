// Address-mode decoding: the operand's written form (index suffix, brackets,
// parentheses, "#") narrowed by the estimated operand size.
#include <string>

#include "codegen/instruction.h"

namespace {

using am = address_mode;

bool ends_with_index(std::string_view t, char letter) {
    if (t.size() <= 2 || t[t.size() - 2] != ',') return false;
    char c = t.back();
    return c == letter || c == letter - 'A' + 'a';
}

bool enclosed(std::string_view t, char open, char close) {
    return t.size() > 2 && t.front() == open && t.back() == close;
}

// u ends with ",S)" and starts with "(": the (e,S) part of (e,S),Y.
bool stack_enclosed(std::string_view u) {
    size_t m = u.size();
    return m > 4 && u[0] == '(' && u[m - 3] == ',' && (u[m - 2] == 'S' || u[m - 2] == 's') && u[m - 1] == ')';
}

struct mode_decoder {
    source_line& line;
    omf_segment& segment;
    std::string& message;

    int size_of(std::string_view text) {
        int is_address = 0;
        return operand_size(text, line, segment, is_address, message);
    }
    // The operand of an absolute or long form, indexed or not.
    int address_size_of(std::string_view text) {
        int is_address = 0;
        return address_operand_size(text, line, segment, is_address, message);
    }
    // One byte takes the direct-page form unless the line forbids it.
    am one_byte(am direct_form, am absolute_form) const {
        return line.no_direct_page == 0 ? direct_form : absolute_form;
    }

    am indexed_x(std::string_view e) {
        switch (address_size_of(e)) {
        case 1: return one_byte(am::direct_x, am::absolute_x);
        case 2: return am::absolute_x;
        case 3: return am::long_x;
        default: return am::none;
        }
    }

    am indexed_y(std::string_view u) {
        if (enclosed(u, '[', ']')) {
            int s = size_of(u.substr(1, u.size() - 2));
            return s >= 1 && s <= 3 ? am::direct_indirect_long_indexed : am::none;
        }
        if (stack_enclosed(u))
            return size_of(u.substr(1, u.size() - 4)) == 1 ? am::stack_relative_indirect_indexed : am::none;
        if (enclosed(u, '(', ')')) {
            int s = size_of(u.substr(1, u.size() - 2));
            return s == 1 || s == 2 ? am::direct_indirect_indexed : am::none;
        }
        switch (address_size_of(u)) {
        case 1: return one_byte(am::direct_y, am::absolute_y);
        case 2: return am::absolute_y;
        default: return am::none;
        }
    }

    am parenthesised(std::string_view u) {
        if (ends_with_index(u, 'X')) {
            switch (size_of(u.substr(0, u.size() - 2))) {
            case 1: return one_byte(am::direct_indexed_indirect, am::absolute_indexed_indirect);
            case 2: return am::absolute_indexed_indirect;
            default: return am::none;
            }
        }
        return size_of(u) == 1 && line.no_direct_page == 0 ? am::direct_indirect : am::absolute_indirect;
    }

    am bracketed(std::string_view u) {
        return size_of(u) == 1 && line.no_direct_page == 0 ? am::direct_indirect_long : am::absolute_indirect_long;
    }

    am block_move(std::string_view t, size_t comma) {
        int source = size_of(t.substr(0, comma));
        int destination = size_of(t.substr(comma + 1));
        bool fits = source >= 1 && source <= 3 && destination >= 1 && destination <= 3;
        return fits ? am::block_move : am::none;
    }

    am plain(std::string_view t) {
        int is_address = 0;
        int s = address_operand_size(t, line, segment, is_address, message);
        if (s <= 0) return am::none;
        if (is_address) {
            switch (s) {
            case 1: return one_byte(am::direct, am::absolute);
            case 2: return am::absolute;
            case 3: return am::long_;
            default: return am::none;
            }
        }
        if (s == 1) return am::immediate_8;
        if (s == 2) return am::immediate_16;
        return am::none;
    }
};

}  // namespace

address_mode decode_address_mode(source_line& line, omf_segment& segment, std::string& message) {
    std::string copy;
    copy.reserve(line.operand.size());
    for (char c : line.operand)
        if (c != '{' && c != '}') copy += c;
    std::string_view t = copy;
    mode_decoder decoder{line, segment, message};

    if (t.empty() || t == "A" || t == "a") return am::implied;
    if (ends_with_index(t, 'X')) return decoder.indexed_x(t.substr(0, t.size() - 2));
    if (ends_with_index(t, 'Y')) return decoder.indexed_y(t.substr(0, t.size() - 2));
    if (ends_with_index(t, 'S'))
        return decoder.size_of(t.substr(0, t.size() - 2)) == 1 ? am::stack_relative : am::none;
    if (enclosed(t, '(', ')')) return decoder.parenthesised(t.substr(1, t.size() - 2));
    if (enclosed(t, '[', ']')) return decoder.bracketed(t.substr(1, t.size() - 2));
    if (size_t comma = t.find(','); comma != std::string_view::npos) return decoder.block_move(t, comma);
    return decoder.plain(t);
}

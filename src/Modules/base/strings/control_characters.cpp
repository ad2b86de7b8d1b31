// control_characters.cpp — see control_characters.h.
#include "base/strings/control_characters.h"

#include <algorithm>

namespace zoral {

namespace {

bool is_control(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }

}  // namespace

bool has_control_character(std::string_view text) { return std::any_of(text.begin(), text.end(), is_control); }

std::string shown_with_escapes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char ch : text) {
        if (!is_control(ch)) {
            shown += ch;
            continue;
        }
        const auto byte = static_cast<unsigned char>(ch);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xf];
    }
    return shown;
}

std::string control_character_file_name_refusal(std::string_view name)
{
    return "The file name " + shown_with_escapes(name) + " holds a control character: no file is made with it";
}

}  // namespace zoral

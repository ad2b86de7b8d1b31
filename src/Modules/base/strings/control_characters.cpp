// control_characters.cpp — see control_characters.h.
#include "base/strings/control_characters.h"

#include <algorithm>

namespace zoral {

namespace {

bool is_control(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the well-formed UTF-8 sequence that starts at text[i] (RFC 3629: no overlong form,
// no surrogate, nothing above U+10FFFF), 0 when the bytes there are none. A sequence that encodes a
// C1 control character (U+0080 to U+009F) counts as none as well: terminals act on those as they do
// on escape.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    const unsigned char lead = byte_at(text, i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the byte after the lead
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        if (lead == 0xc2)
            low = 0xa0;  // U+0080 to U+009F are the C1 controls
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;  // below: overlong
        else if (lead == 0xed)
            high = 0x9f;  // above: surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;  // below: overlong
        else if (lead == 0xf4)
            high = 0x8f;  // above: past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    const unsigned char second = byte_at(text, i + 1);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte_at(text, i + k) & 0xc0) != 0x80)
            return 0;
    return length;
}

void append_escape(std::string& shown, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
}

}  // namespace

bool has_control_character(std::string_view text) { return std::any_of(text.begin(), text.end(), is_control); }

std::string shown_with_escapes(std::string_view text, bool keep_tabs)
{
    std::string shown;
    append_shown_with_escapes(shown, text, keep_tabs);
    return shown;
}

void append_shown_with_escapes(std::string& shown, std::string_view text, bool keep_tabs)
{
    shown.reserve(shown.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = byte_at(text, i);
        if (byte < 0x80) {
            if (is_control(text[i]) && !(keep_tabs && text[i] == '\t'))
                append_escape(shown, byte);
            else
                shown += text[i];
            ++i;
            continue;
        }
        if (const std::size_t length = utf8_sequence_length(text, i)) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        append_escape(shown, byte);  // a byte of no character: each one on its own
        ++i;
    }
}

std::string control_character_file_name_refusal(std::string_view name)
{
    return "The file name " + shown_with_escapes(name) + " holds a control character: no file is made with it";
}

}  // namespace zoral

// edi_escape.cpp — %-escaping of names, texts and string values in EDI XML files.
#include "edi_escape.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The argument is unsigned so that bytes from 0x80 up give an index of 8 to 15 into kHex; a signed
// char could shift to a negative index. For '%' (0x25) the two halves are 2 and 5, giving "%25".
void append_escape(std::string& out, unsigned char c)
{
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Length of the valid UTF-8 character at p that XML allows (no surrogates, no U+FFFE/U+FFFF,
// nothing beyond U+10FFFF, no overlong form), or 0.
std::size_t utf8_length(const unsigned char* p, std::size_t avail)
{
    const unsigned char c = p[0];
    std::size_t n;
    unsigned long cp;
    // 0x80 to 0xBF can only continue a character, and 0xC0 and 0xC1 could only start an overlong
    // form, so none of them is taken as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else
        return 0;
    // Must come before the loop, which reads p[1] to p[n-1] without looking at avail again.
    if (avail < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with cp 0x02, becomes 0x82, then
        // 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return 0;
    return n;
}

}  // namespace

std::string EDI::xmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // Control bytes are escaped too: the parser would drop, normalise or refuse them.
            if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '%' || c == '&')
                append_escape(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t len = utf8_length(p + i, n - i);
        if (len == 0) {
            // Only this one byte is escaped and the scan resumes right after it, so a valid
            // character following a broken lead byte is still copied whole.
            append_escape(out, c);
            ++i;
        } else {
            out.append(text.data() + i, len);
            i += len;
        }
    }
    return out;
}

std::string EDI::xmlUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Since i < n the subtraction cannot wrap, and a result above 2 means both digits lie
        // inside the text.
        if (text[i] == '%' && n - i > 2) {
            const auto hi = static_cast<unsigned char>(text[i + 1]);
            const auto lo = static_cast<unsigned char>(text[i + 2]);
            out += static_cast<char>(hex_value(hi) * 16 + hex_value(lo));
            // With the loop's own increment this skips the whole escape, and the decoded byte is
            // not scanned again: "%2541" yields "%41", not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void EDI::appendCharText(std::string& out, char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Stricter than xmlEscape: a space becomes "%20", and bytes from 0x7F up are escaped because
    // one char cannot hold a multi-byte UTF-8 character.
    if (u > 0x20 && u < 0x7F && u != '<' && u != '>' && u != '"' && u != '%' && u != '&')
        out += c;
    else
        append_escape(out, u);
}

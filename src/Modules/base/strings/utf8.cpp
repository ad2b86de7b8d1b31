// utf8.cpp — the UTF-8 check with its Latin-1 fallback.
#include "base/strings/utf8.h"

#include <algorithm>
#include <string_view>

namespace zoral {

void TEXT_UTF8_CHECK(std::string& text, std::size_t length, bool replace, bool& valid)
{
    // One entry for each byte from 0xC0 to 0xFF: the Latin-1 letter without its accent, "*" for
    // the signs (multiplication, division) and the letters with no plain form (thorn, sharp s).
    static constexpr std::string_view kLetters = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY**aaaaaaaceeeeiiiidnooooo*ouuuuy*y";
    static_assert(kLetters.size() == 0x100 - 0xC0);
    valid = true;
    length = std::min(length, text.size());
    std::size_t i = 0;
    while (i < length) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int follow = -1;
        if ((b & 0xE0) == 0xC0)
            follow = 1;
        else if ((b & 0xF0) == 0xE0)
            follow = 2;
        else if ((b & 0xF8) == 0xF0)
            follow = 3;
        else if ((b & 0xFC) == 0xF8)
            follow = 4;
        else if ((b & 0xFE) == 0xFC)
            follow = 5;
        bool complete = follow > 0 && i + static_cast<std::size_t>(follow) < length;
        for (int k = 1; complete && k <= follow; ++k)
            complete = (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
        if (complete) {
            i += static_cast<std::size_t>(follow) + 1;
            continue;
        }
        valid = false;
        if (replace)
            text[i] = b < 0xC0 ? '*' : kLetters[b - 0xC0];
        ++i;
    }
}

}  // namespace zoral

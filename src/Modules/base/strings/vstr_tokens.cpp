// vstr_tokens.cpp — the shared tokenising protocol of the four token routines.
#include "base/strings/vstr.h"

namespace zoral {
namespace {

// TAB counts even when seps is empty, so a token can't contain one whatever the caller passes.
bool is_separator(char c, std::string_view seps) { return c == '\t' || seps.find(c) != std::string_view::npos; }

// Finds the next token of source from pos; returns false (count 0) when there is none.
// On success first/last are the 1-based bounds of the token.
bool next_token(std::string_view source, std::string_view seps, int& pos, int& first, int& last)
{
    const int n = static_cast<int>(source.size());
    // An empty source ends here too: n is 0, so the starting pos of 1 already lies beyond it.
    if (pos < 1 || pos > n) {
        pos = 0;
        return false;
    }
    int i = pos;
    while (i <= n && is_separator(source[static_cast<std::size_t>(i - 1)], seps))
        ++i;
    if (i > n) {
        pos = n + 1;
        return false;
    }
    // With "ab, c" and seps ", " the first call gives 1..2 and pos 3, the second 5..5 and pos 6;
    // the third finds pos beyond n = 5 and ends with pos 0.
    first = i;
    while (i <= n && !is_separator(source[static_cast<std::size_t>(i - 1)], seps))
        ++i;
    last = i - 1;
    pos = i;  // the separator that ended the token, or n + 1
    return true;
}

void fixed_token(std::string_view source, std::string_view seps, int& pos, std::string& token, int& count)
{
    // The size of token is its declared length and must survive, so it is refilled rather than
    // cleared. The filler is the first separator: "ab" in a text of 4 with seps "," reads "ab,,".
    token.assign(token.size(), seps.empty() ? ' ' : seps.front());
    int first = 0, last = 0;
    count = 0;
    if (!next_token(source, seps, pos, first, last))
        return;
    // A token longer than the text is cut and count is the cut length, yet pos has already passed
    // the whole token, so the rest isn't delivered by the next call.
    const int len = std::min(last - first + 1, static_cast<int>(token.size()));
    token.replace(0, static_cast<std::size_t>(len),
                  source.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(len)));
    count = len;
}

void varying_token(std::string_view source, std::string_view seps, int& pos, VString& token, int& count)
{
    // The source is only viewed, so token must not be the string being scanned: this reset would
    // end the characters under the view.
    token.reset();
    int first = 0, last = 0;
    count = 0;
    if (!next_token(source, seps, pos, first, last))
        return;
    token = std::string(source.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    count = last - first + 1;
}

// An unallocated string becomes an empty view, which next_token answers with count 0 and pos 0.
std::string_view view(const VString& s) { return s ? std::string_view(*s) : std::string_view(); }

}  // namespace

void VSTR_NEXT_TOKEN(const VString& src, std::string_view seps, int& pos, VString& token, int& count)
{
    varying_token(view(src), seps, pos, token, count);
}

void VSTR_NEXT_TOKEN_CHAR(const VString& src, std::string_view seps, int& pos, std::string& token, int& count)
{
    fixed_token(view(src), seps, pos, token, count);
}

void STR_NEXT_TOKEN(std::string_view line, std::string_view seps, int& pos, std::string& token, int& count)
{
    fixed_token(line, seps, pos, token, count);
}

void VSTR_NEXT_TOKEN_VSTR(std::string_view line, std::string_view seps, int& pos, VString& token, int& count)
{
    varying_token(line, seps, pos, token, count);
}

}  // namespace zoral

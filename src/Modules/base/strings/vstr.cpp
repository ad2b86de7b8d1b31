// vstr.cpp — varying-string operations, case conversion and whole-line input and output.
#include "base/strings/vstr.h"

#include <iostream>
#include <istream>
#include <ostream>

namespace zoral {

// Works on text in three shapes: plain views, fixed-width fields padded with blanks, and varying
// strings that may be unallocated. Trailing blanks mostly count as padding, so much of the code
// measures text through the trimmed form. Positions passed in or returned are 1-based, and 0 means
// not found. Operations given an unallocated source or a bad range generally leave their target as
// it was.
std::string fixed_text(std::string_view text, std::size_t n)
{
    std::string out(text.substr(0, std::min(text.size(), n)));
    out.resize(n, ' ');
    return out;
}

// Cuts blanks only, not tabs or line ends. The result points into the caller's characters and is
// valid only as long as they are.
std::string_view trimmed(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

int trimmed_length(std::string_view text) { return static_cast<int>(trimmed(text).size()); }

int VSTR_LEN(const VString& s) { return s ? static_cast<int>(s->size()) : 0; }

int VSTR_LEN_TRIM(const VString& s) { return s ? trimmed_length(*s) : 0; }

void VSTR_ASSIGN(VString& s, std::string_view text, int n)
{
    // A negative count becomes 0, which still leaves s allocated but empty; a count of 5 for "abc"
    // takes 3.
    n = std::max(0, std::min(n, static_cast<int>(text.size())));
    s = std::string(text.substr(0, static_cast<std::size_t>(n)));
}

void VSTR_COPY(VString& dst, const VString& src) { dst = src; }

void VSTR_APPEND(VString& s, std::string_view text, int n)
{
    n = std::min(n, static_cast<int>(text.size()));
    // Returns before allocating, so appending nothing keeps an unallocated string unallocated.
    if (n <= 0)
        return;
    if (!s)
        s.emplace();
    s->append(text.substr(0, static_cast<std::size_t>(n)));
}

void VSTR_CONCAT(VString& dst, const VString& src)
{
    if (!src)
        return;
    if (!dst)
        dst.emplace();
    dst->append(*src);
}

// Both ends are inclusive: 2 to 4 of "abcdef" is "bcd". An empty part cannot be asked for, because
// p must not exceed q.
static bool valid_range(const VString& src, int p, int q)
{
    return src && p >= 1 && p <= q && q <= static_cast<int>(src->size());
}

void VSTR_APPEND_PART(VString& dst, const VString& src, int p, int q)
{
    if (!valid_range(src, p, q))
        return;
    // Copied out before dst is touched, so dst and src may be the same string.
    const std::string part = src->substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p + 1));
    if (!dst)
        dst.emplace();
    dst->append(part);
}

void VSTR_EXTRACT(VString& dst, const VString& src, int p, int q)
{
    if (!valid_range(src, p, q))
        return;
    dst = src->substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p + 1));
}

void VSTR_EXTRACT_CHAR(std::string& text, const VString& src, int p, int q)
{
    if (!valid_range(src, p, q))
        return;
    // The target's current size is the field width: a longer part is cut, a shorter one padded.
    text =
        fixed_text(std::string_view(*src).substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p + 1)),
                   text.size());
}

void VSTR_TO_CHAR_PAD(std::string& text, const VString& s)
{
    text = fixed_text(s ? std::string_view(*s) : std::string_view(), text.size());
}

std::string VSTR_TO_CHAR(const VString& s) { return s ? *s : std::string(); }

// An unallocated string equals an empty or all-blank text.
bool VSTR_EQUALS(const VString& s, std::string_view text)
{
    // Padding the shorter with blanks makes them equal exactly when the trimmed forms are.
    return trimmed(s ? std::string_view(*s) : std::string_view()) == trimmed(text);
}

// For "abcabc" and "bc" the result is 2 forward and 5 with back set.
int VSTR_INDEX(const VString& s, std::string_view text, bool back)
{
    if (!s || s->empty() || text.empty())
        return 0;
    const std::size_t at = back ? s->rfind(text) : s->find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

void VSTR_ADJUSTL(VString& s)
{
    if (!s)
        return;
    const std::size_t first = s->find_first_not_of(' ');
    // An all-blank string already has its final form, and npos must not reach the erase.
    if (first == std::string::npos || first == 0)
        return;
    const std::size_t n = s->size();
    s->erase(0, first);
    // Restores the old length, so "  ab" becomes "ab  ".
    s->resize(n, ' ');
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact. n must not exceed the size of text.
static void convert_case(std::string& text, std::size_t n, bool upper)
{
    for (std::size_t i = 0; i < n; ++i) {
        char& c = text[i];
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void VSTR_UPPER(VString& s)
{
    if (s)
        convert_case(*s, trimmed(*s).size(), true);
}

void VSTR_LOWER(VString& s)
{
    if (s)
        convert_case(*s, trimmed(*s).size(), false);
}

void STR_UPPER(std::string& text) { convert_case(text, trimmed(text).size(), true); }

void STR_LOWER(std::string& text) { convert_case(text, trimmed(text).size(), false); }

std::string to_upper(std::string_view text)
{
    std::string out(text);
    convert_case(out, out.size(), true);
    return out;
}

std::string to_lower(std::string_view text)
{
    std::string out(text);
    convert_case(out, out.size(), false);
    return out;
}

// The caller chooses which characters count as blanks, unlike trimmed, which knows only the space.
std::string trim_right(std::string_view text, std::string_view blanks)
{
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string trim(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string lower_trimmed(std::string_view text) { return to_lower(trimmed(text)); }

std::string padded(std::string_view text, std::size_t n)
{
    std::string out(text);
    // Without this test resize would cut a longer text; here n is a minimum width, not an exact
    // one as in fixed_text.
    if (out.size() < n)
        out.resize(n, ' ');
    return out;
}

void VSTR_ENSURE(VString& s)
{
    // The filler is one blank, so the length becomes 1 while the trimmed length stays 0.
    if (!s)
        s = std::string(" ");
}

void STR_ADJUSTL(std::string& text, int& shift, bool& all_blank)
{
    const int n = trimmed_length(text);
    all_blank = n == 0;
    if (all_blank) {
        // For a blank or empty text the shift is the whole length and the text stays unchanged.
        shift = static_cast<int>(text.size());
        return;
    }
    const int f = STR_NEXT_NONBLANK(text, 1);
    // The first nonblank's position less one is the count of leading blanks: "  ab " gives 3, so
    // shift 2 and "ab   ".
    shift = f - 1;
    if (shift == 0)
        return;
    const std::size_t len = text.size();
    text.erase(0, static_cast<std::size_t>(shift));
    text.resize(len, ' ');
}

int STR_NEXT_NONBLANK(std::string_view text, int pos)
{
    const int n = trimmed_length(text);
    // Positions in the trailing blanks count as outside: in "a  b  " position 2 leads to 4,
    // position 5 to 0.
    if (pos < 1 || pos > n)
        return 0;
    for (int i = pos; i <= n; ++i)
        if (text[static_cast<std::size_t>(i - 1)] != ' ')
            return i;
    return 0;
}

bool CHAR_IS_LETTER(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool CHAR_IS_DIGIT(char c) { return c >= '0' && c <= '9'; }

// An empty line leaves s unallocated with eof false and status 0, so callers must tell the end of
// input by eof, not by s.
void VSTR_READ_LINE(std::istream& in, VString& s, bool& eof, int& status, int* length)
{
    s.reset();
    eof = false;
    status = 0;
    if (length)
        *length = 0;
    std::string line;
    if (!std::getline(in, line)) {
        // getline fails at the end only when it read no characters, so a last line without a line
        // end is still delivered.
        if (in.eof() && !in.bad()) {
            eof = true;
            return;
        }
        status = 1;
        return;
    }
    if (!line.empty() && line.back() == '\r')  // files written on Windows
        line.pop_back();
    if (!line.empty())
        s = std::move(line);
    if (length)
        *length = VSTR_LEN(s);
}

void VSTR_WRITE_LINE(std::ostream& out, const VString& s, std::string_view mode, int& status)
{
    if (!s) {
        // Nothing is written for an unallocated string, and this value sets that case apart from a
        // stream failure, which gives 1.
        status = -999;
        return;
    }
    out << *s;
    // The match is case-sensitive but ignores trailing blanks; with another mode the line stays
    // open.
    if (trimmed(mode) == "ADVANCE")
        out << '\n';
    // Flushing before the stream is tested lets a failure to pass on buffered bytes show in the
    // status.
    out.flush();
    status = out ? 0 : 1;
}

void STR_WRITE_PROMPT(std::string_view text) { std::cout << ' ' << trimmed(text) << std::flush; }

}  // namespace zoral

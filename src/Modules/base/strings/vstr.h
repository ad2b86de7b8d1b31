// vstr.h — varying strings and fixed-length texts: the two forms of text of the analysis program.
// Pure routines: no reports, no state. Positions count from 1; a range p..q includes both ends.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// A varying string is either unallocated (std::nullopt) or allocated with n >= 0 characters;
// the two states differ (an allocated empty string is not an unallocated one).
using VString = std::optional<std::string>;

// A fixed-length text is a std::string whose size is its declared length, blank-padded.
// Makes one: text cut or padded with blanks to length n.
std::string fixed_text(std::string_view text, std::size_t n);
// The text up to its last non-blank character.
std::string_view trimmed(std::string_view text);
// Position of the last non-blank character, 0 when all blank.
int trimmed_length(std::string_view text);

// ---- varying strings -----------------------------------------------------------------------
int VSTR_LEN(const VString& s);                              // 0 when unallocated
int VSTR_LEN_TRIM(const VString& s);                         // 0 when unallocated or all blank
void VSTR_ASSIGN(VString& s, std::string_view text, int n);  // first n characters, blanks kept
void VSTR_COPY(VString& dst, const VString& src);            // unallocated src -> unallocated dst
void VSTR_APPEND(VString& s, std::string_view text, int n);  // n = 0 changes nothing
void VSTR_CONCAT(VString& dst, const VString& src);
void VSTR_APPEND_PART(VString& dst, const VString& src, int p, int q);
void VSTR_EXTRACT(VString& dst, const VString& src, int p, int q);  // dst unchanged unless 1<=p<=q<=len
void VSTR_EXTRACT_CHAR(std::string& text, const VString& src, int p, int q);
void VSTR_TO_CHAR_PAD(std::string& text, const VString& s);
std::string VSTR_TO_CHAR(const VString& s);
bool VSTR_EQUALS(const VString& s, std::string_view text);  // blank-padded comparison
int VSTR_INDEX(const VString& s, std::string_view text, bool back = false);
void VSTR_ADJUSTL(VString& s);
void VSTR_UPPER(VString& s);
void VSTR_LOWER(VString& s);
void VSTR_ENSURE(VString& s);  // unallocated -> a single blank

// ---- tokens ----------------------------------------------------------------------------------
// The caller starts with pos = 1 and calls again with the returned pos until count is 0.
// Every character of seps is a separator, and TAB always is; pos ends on the separator that
// ended the token, or length + 1; pos < 1 or beyond the source gives count 0 and pos 0.
void VSTR_NEXT_TOKEN(const VString& src, std::string_view seps, int& pos, VString& token, int& count);
void VSTR_NEXT_TOKEN_CHAR(const VString& src, std::string_view seps, int& pos, std::string& token, int& count);
void STR_NEXT_TOKEN(std::string_view line, std::string_view seps, int& pos, std::string& token, int& count);
void VSTR_NEXT_TOKEN_VSTR(std::string_view line, std::string_view seps, int& pos, VString& token, int& count);

// ---- fixed-length texts ----------------------------------------------------------------------
void STR_LOWER(std::string& text);
void STR_UPPER(std::string& text);
void STR_ADJUSTL(std::string& text, int& shift, bool& all_blank);
int STR_NEXT_NONBLANK(std::string_view text, int pos);
// Writes value left-aligned into text (size = its length); returns the characters written, or
// -1 when it does not fit: then a warning block goes to the console and text is all '-'.
int INTOCH(long long value, std::string& text);
void STR_REVERSE(std::string& text, int n);
bool CHAR_IS_LETTER(char c);
bool CHAR_IS_DIGIT(char c);
// Writes a blank and the trimmed text to standard output, leaving the line open.
void STR_WRITE_PROMPT(std::string_view text);

// ---- numbers ----------------------------------------------------------------------------------
// Reads a real number: status -1 (value 0) when the text cannot begin a number, a positive
// status when it begins like one but does not convert, 0 on success.
void STR_TO_REAL(const VString& s, double& value, int& status);
void STR_TO_REAL_TEXT(std::string_view text, double& value, int& status);

// ---- whole lines -------------------------------------------------------------------------------
// Reads one line of any length; a trailing CR is dropped. An empty line gives an unallocated s;
// end of file before any character sets eof. status is 0, or non-zero on a read failure.
void VSTR_READ_LINE(std::istream& in, VString& s, bool& eof, int& status, int* length = nullptr);
// Writes s as a line ("ADVANCE") or without ending the line (any other mode); -999 when s is
// unallocated.
void VSTR_WRITE_LINE(std::ostream& out, const VString& s, std::string_view mode, int& status);

// Small helpers of our own. Case conversion touches ASCII letters only. Where a helper takes
// blanks, those are the characters it strips; most texts count the space alone as blank, some
// readers also tabs or a carriage return.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
std::string trim_right(std::string_view text, std::string_view blanks = " ");  // trailing blanks cut
std::string trim(std::string_view text, std::string_view blanks = " ");        // both ends
std::string lower_trimmed(std::string_view text);                              // trailing spaces cut, then lower case
// Blanks appended up to length n; a longer text stays whole (fixed_text cuts it).
std::string padded(std::string_view text, std::size_t n);
std::string int_text(long long value);  // left-aligned decimal

}  // namespace zoral

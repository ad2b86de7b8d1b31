// columns.h — the numbers (or texts) of chosen columns of one line of a free-format data file.
// Columns are tokens separated by any mix of blanks, commas and tabs.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

// values[j] := the number in token columns[j] (1-based token numbers, any order), found[j] := 0
// once read; all of values are first set to 0.0 and all of found to -1. status 0 when every
// requested column was read; 1 when no positive column was asked for; otherwise the 1-based
// number of the token that was missing or not a number, or (highest column + 1) when a column
// was requested twice. values and found hold at least n elements.
void LINE_COLUMN_VALUES(std::string_view line, int n, std::span<const int> columns, std::span<double> values,
                        std::span<int> found, int& status);

// LINE_COLUMN_VALUES over a fixed-length text (trailing blanks are separators anyway).
inline void LINE_COLUMN_VALUES_FIXED(std::string_view line, int n, std::span<const int> columns,
                                     std::span<double> values, std::span<int> found, int& status)
{
    LINE_COLUMN_VALUES(line, n, columns, values, found, status);
}

// As LINE_COLUMN_VALUES with the tokens as texts; texts keep their old contents until read. A
// text_length above 0 cuts or blank-pads each text to that length.
void LINE_COLUMN_TEXTS(std::string_view line, int n, std::span<const int> columns, std::span<std::string> texts,
                       std::span<int> found, int& status, std::size_t text_length = 0);

// Reads the next line of a formatted unit and returns all its tokens: count, values (0.0 where
// not a number), statuses (0 for a number, nonzero otherwise) and texts (blank-padded to 80 characters).
// status -1: end of file, read error or empty line (arrays unchanged); 0 otherwise (a line of
// separators only gives count 0 with the arrays unchanged).
void READ_LINE_VALUES(int unit, int& count, std::vector<double>& values, std::vector<int>& statuses,
                      std::vector<std::string>& texts, int& status);

// The next number of text from pos (0-based; on return just after what was read). Tokens are
// separated by blanks and commas; a token ending in an exponent letter (e, E, d, D) takes the next
// token as its exponent ("1.5E +3"). status 0, or 1 when no token is left or it is no number.
void NUMBER_TOKEN_SCAN(std::string_view text, std::size_t& pos, double& value, int& status);

// Up to n numbers in order: values[i] and positions[i] (just after number i). status 0 when all n
// were read (also for n < 1); otherwise the 1-based number of the first that failed, which and all
// later values are set to 0.
void NUMBER_LIST_READ(std::string_view text, int n, std::span<double> values, std::span<std::size_t> positions,
                      int& status);

}  // namespace zoral

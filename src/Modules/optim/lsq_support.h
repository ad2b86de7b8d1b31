// lsq_support.h — what the bounded least-squares solvers share: machine constants, numbered
// diagnostic messages and debug listings on standard output.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// 1: smallest normalised, 2: largest finite, 3: 2^-53, 4: 2^-52 (machine precision), 5: log10 2.
// Any other index reports "D1MACH -- I OUT OF BOUNDS" (level 2) and returns 0.
double D1MACH(int i);
// Units 1: input 5, 2: output 6, 3: messages 6, 4: errors 0; 5..16 integer and floating-point
// limits. Any other index writes an error line on standard error and returns 0 (the run goes on).
int I1MACH(int i);
// The constants worked out by arithmetic instead of taken from a table, to check them on a new
// platform: e = the smallest power of two with 1 + e > 1, t = the smallest nonzero power of 1/16.
// 1: e, 2: 100 t / e, 3: e / (100 t), any other index 0.
double DPROBE(int i);

// A numbered message with up to two integer and two real values; nothing at all when level <= 0.
// ni / nr other than 1 or 2 print no value lines.
void MSGVAL(std::string_view messg, int nmessg, int nerr, int level, int ni, int i1, int i2, int nr, double r1,
            double r2);
void MSGNUM(std::string_view messg, int nmessg, int nerr, int level);

// Debug listings under a heading given as a parenthesised quoted literal, e.g. "(' LOWER BOUNDS')".
// idigit selects the number width (0 counts as 6 for reals, 4 for integers); a negative idigit
// gives fewer values per line.
void PRTDV(int n, const double* dx, std::string_view ifmt, int idigit);
void PRTIV(int n, const int* ix, std::string_view ifmt, int idigit);
void PRTDM(int m, int n, int lda, const double* a, std::string_view ifmt, int idigit);

// Position of the last non-blank character of str (0 when there is none).
void LENTRM(std::string_view str, int& nchar);

namespace lsq {
// Scientific field of width w with d decimals and the exponent letter D ("1.2345D+00"); a
// three-digit exponent is written with its sign only.
std::string d_field(double v, int w, int d);
// One vector record of the solvers' iteration traces: the first four characters of the label,
// then the values in d_field(v, 12, 4), ten to a line; continuation lines start with four blanks.
void trace_record(std::string_view label, const double* v, int n);
}  // namespace lsq

}  // namespace zoral

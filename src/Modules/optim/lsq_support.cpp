// lsq_support.cpp — machine constants, numbered messages and debug listings of the bounded
// least-squares solvers, and their plane-rotation kernels.
#include "optim/lsq_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "util/fortran_format.h"

namespace zoral {
namespace {

// Scientific form with one digit before the point and the exponent letter `letter`; a three-digit
// exponent is written with its sign and without the letter, as the listings have always shown it.
std::string scientific(double v, int w, int d, char letter)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", d, v);
    std::string s(buf);
    const std::size_t e = s.find('E');
    // Infinity and NaN are printed without an E and pass through unchanged.
    if (e != std::string::npos) {
        // Both exponent forms take four characters: 1.5 with d = 5 and letter D gives 1.50000D+00,
        // and 1e-120 gives 1.00000-120.
        const std::string exp = s.substr(e + 1);  // sign and digits
        s = s.substr(0, e) + (exp.size() > 3 ? exp : std::string(1, letter) + exp);
    }
    if (static_cast<int>(s.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// The heading inside "(' ... ')"; any other text is shown as it is.
std::string heading(std::string_view ifmt)
{
    // The outermost quotes delimit the heading, so blanks inside them are kept. A single quote
    // makes a equal b, and the whole text is returned.
    const std::size_t a = ifmt.find('\''), b = ifmt.rfind('\'');
    if (a != std::string_view::npos && b != std::string_view::npos && b > a)
        return std::string(ifmt.substr(a + 1, b - a - 1));
    return std::string(ifmt);
}

std::string index_range(int k1, int k2) { return " " + fmt::i_field(k1, 4) + " - " + fmt::i_field(k2, 4); }

}  // namespace

double D1MACH(int i)
{
    switch (i) {
    case 1:
        return std::numeric_limits<double>::min();
    case 2:
        return std::numeric_limits<double>::max();
    case 3:
        return std::numeric_limits<double>::epsilon() / 2;
    case 4:
        return std::numeric_limits<double>::epsilon();
    case 5:
        return 0.30102999566398120;
    default:
        // 25 is the length of the text. Level 2 only makes the message print; the call returns and
        // the caller receives 0.
        MSGNUM("D1MACH -- I OUT OF BOUNDS", 25, 1, 2);
        return 0.0;
    }
}

// Finds its values by arithmetic at run time, repeating both loops on every call. An index outside
// 1 to 3 gives 0 without a message, unlike D1MACH.
double DPROBE(int i)
{
    // volatile: the sums must be rounded to double as stored, not kept in a wider register.
    volatile double e = 1.0, sum = 2.0;
    // In IEEE double the loop ends at e = 2^-53, where 1 + e rounds back to 1; the doubling below
    // restores 2^-52.
    while (sum > 1.0) {
        e = e / 2.0;
        sum = 1.0 + e;
    }
    e = e * 2.0;  // the last halving gave 1 + e == 1
    volatile double t = 1.0, next = 1.0 / 16.0;
    // t ends as the last power of 16 that is not zero: 2^-1072 where underflow is gradual. Its
    // plain reciprocal would overflow, whereas e / (100 t) = 2^1020 / 100 stays finite.
    while (next != 0.0) {
        t = next;
        next = t / 16.0;
    }
    switch (i) {
    case 1:
        return e;
    case 2:
        return 100.0 * t / e;
    case 3:
        return e / (100.0 * t);
    default:
        return 0.0;
    }
}

int I1MACH(int i)
{
    static constexpr int table[16] = {5, 6, 6, 0, 32, 4, 2, 31, 2147483647, 2, 24, -126, 127, 53, -1022, 1023};
    // The index counts from 1. Any other value is reported on the error stream whatever the
    // message level, and yields 0.
    if (i >= 1 && i <= 16)
        return table[i - 1];
    // Stopping here would end the analysis program under the GUI: report and carry on.
    std::cerr << "1ERROR    1 IN I1MACH - I OUT OF BOUNDS" << std::endl;
    return 0;
}

void MSGVAL(std::string_view messg, int nmessg, int nerr, int level, int ni, int i1, int i2, int nr, double r1,
            double r2)
{
    // Zero and negative levels are silent. Every positive level prints and returns, so no level
    // ends the program and callers must handle the failure themselves.
    if (level <= 0)
        return;
    // The stated length is limited to the text: a negative one prints an empty message, one too
    // large prints all of it.
    const std::size_t len = static_cast<std::size_t>(std::clamp(nmessg, 0, static_cast<int>(messg.size())));
    std::cout << ' ' << messg.substr(0, len) << '\n'
              << " ERROR NUMBER = " << fmt::i_field(nerr, 5) << ", MESSAGE LEVEL = " << fmt::i_field(level, 5) << '\n';
    // ni and nr say how many of the values to print; anything but 1 or 2 prints none of that kind.
    if (ni == 1 || ni == 2)
        std::cout << " I1 = " << fmt::i_field(i1, 8) << '\n';
    if (ni == 2)
        std::cout << " I2 = " << fmt::i_field(i2, 8) << '\n';
    if (nr == 1 || nr == 2)
        std::cout << " R1 = " << scientific(r1, 15, 7, 'E') << '\n';
    if (nr == 2)
        std::cout << " R2 = " << scientific(r2, 15, 7, 'E') << '\n';
    std::cout.flush();
}

void MSGNUM(std::string_view messg, int nmessg, int nerr, int level)
{
    MSGVAL(messg, nmessg, nerr, level, 0, 0, 0, 0, 0.0, 0.0);
}

void PRTDV(int n, const double* dx, std::string_view ifmt, int idigit)
{
    std::cout << heading(ifmt) << '\n';
    if (n > 0) {
        // The magnitude of idigit selects the precision and its sign the line length, negative
        // meaning short lines; 0 stands for 6 digits on long lines.
        const int d = idigit == 0 ? 6 : std::abs(idigit);
        int w = 14, dec = 5, wide = 8, narrow = 4;
        // Width and count per line belong together: the numbers fill at most 112 columns on long
        // lines (8 of 14, 5 of 22, 4 of 28, 3 of 36) and 56 on short ones.
        if (d > 20)
            w = 36, dec = 27, wide = 3, narrow = 1;
        else if (d >= 15)
            w = 28, dec = 19, wide = 4, narrow = 2;
        else if (d >= 7)
            w = 22, dec = 13, wide = 5, narrow = 2;
        const int k = idigit < 0 ? narrow : wide;
        // Each line starts with the range of indices it shows: 10 values at 8 per line give 1 - 8
        // and 9 - 10.
        for (int k1 = 1; k1 <= n; k1 += k) {
            const int k2 = std::min(n, k1 + k - 1);
            std::string line = index_range(k1, k2) + " ";
            for (int i = k1; i <= k2; ++i)
                line += scientific(dx[i - 1], w, dec, 'D');
            std::cout << line << '\n';
        }
    }
    std::cout.flush();
}

void PRTIV(int n, const int* ix, std::string_view ifmt, int idigit)
{
    std::cout << heading(ifmt) << '\n';
    if (n > 0) {
        // Integers default to 4 digits. Each width leaves a column for the sign, and the blank
        // added per number brings long lines to at most 120 columns of numbers, short ones to 60.
        const int d = idigit == 0 ? 4 : std::abs(idigit);
        int w = 5, wide = 20, narrow = 10;
        if (d > 10)
            w = 15, wide = 7, narrow = 3;
        else if (d >= 7)
            w = 11, wide = 10, narrow = 5;
        else if (d >= 5)
            w = 7, wide = 15, narrow = 7;
        const int k = idigit < 0 ? narrow : wide;
        for (int k1 = 1; k1 <= n; k1 += k) {
            const int k2 = std::min(n, k1 + k - 1);
            std::string line = index_range(k1, k2);
            for (int i = k1; i <= k2; ++i)
                line += " " + fmt::i_field(ix[i - 1], w);
            std::cout << line << '\n';
        }
    }
    std::cout.flush();
}

void PRTDM(int m, int n, int lda, const double* a, std::string_view ifmt, int idigit)
{
    std::cout << heading(ifmt) << '\n';
    if (m > 0 && n > 0 && lda > 0) {
        const int d = idigit == 0 ? 6 : std::abs(idigit);
        // pa + 7 + pb must equal w, as in 5 + 7 + 2 = 14, because COL and its number take 7
        // columns; otherwise the headings drift away from their columns.
        int w = 14, dec = 5, pa = 5, pb = 2, wide = 8, narrow = 4;
        if (d > 20)
            w = 36, dec = 27, pa = 16, pb = 13, wide = 3, narrow = 1;
        else if (d >= 15)
            w = 28, dec = 19, pa = 12, pb = 9, wide = 4, narrow = 2;
        else if (d >= 7)
            w = 22, dec = 13, pa = 9, pb = 6, wide = 5, narrow = 2;
        const int k = idigit < 0 ? narrow : wide;
        for (int k1 = 1; k1 <= n; k1 += k) {
            const int k2 = std::min(n, k1 + k - 1);
            // Ten blanks match the row label below: four characters, a four-digit number and two
            // blanks.
            std::string header(10, ' ');
            for (int j = k1; j <= k2; ++j)
                header += std::string(pa, ' ') + "COL" + fmt::i_field(j, 4) + std::string(pb, ' ');
            std::cout << header << '\n';
            // Wide matrices are printed in blocks of k columns, each repeating all m rows under
            // its own header.
            for (int i = 1; i <= m; ++i) {
                std::string line = " ROW" + fmt::i_field(i, 4) + "  ";
                for (int j = k1; j <= k2; ++j)
                    line += scientific(a[(i - 1) + static_cast<long>(j - 1) * lda], w, dec, 'D');
                std::cout << line << '\n';
            }
        }
    }
    std::cout.flush();
}

void LENTRM(std::string_view str, int& nchar)
{
    // Only blanks are trimmed, not tabs. Empty or all-blank text gives 0, and the count is tested
    // before the character is read.
    nchar = static_cast<int>(str.size());
    while (nchar > 0 && str[static_cast<std::size_t>(nchar) - 1] == ' ')
        --nchar;
}

namespace lsq {

std::string d_field(double v, int w, int d) { return scientific(v, w, d, 'D'); }

void trace_record(std::string_view label, const double* v, int n)
{
    std::string line(label.substr(0, 4));
    for (int i = 0; i < n; ++i) {
        // The break comes before the eleventh number, so exactly ten leave no empty line behind;
        // twelve give lines of ten and two. Continuation lines start with four blanks in place of
        // the label.
        if (i > 0 && i % 10 == 0) {
            std::cout << line << '\n';
            line = "    ";
        }
        line += d_field(v[i], 12, 4);
    }
    // With n = 0 the label still gets its line. Nothing is flushed here, unlike in the listing
    // routines above.
    std::cout << line << '\n';
}

}  // namespace lsq
}  // namespace zoral

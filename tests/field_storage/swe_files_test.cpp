// swe_files_test.cpp — the coefficient file blocks (Q and A/B forms) and the Q listing, byte for byte.
#include <gtest/gtest.h>

#include <cmath>

#include "class/field_storage/swe_numerics/swe_files.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;

// n_theta 3, n_phi 4, far: NMAX 2, MMAX 1; Q(2,0,1) = -i sqrt(2/3) and Q(1,+1,1) = 1.
SWE_COEFFICIENTS small_expansion()
{
    // The list holds 2 * 2 = 4 entries for m = 0 and then 4 * 2 = 8 for |m| = 1, which gives the
    // count of 12. Position 1 is s = 2, n = 1 of the first block. Position 6 is 4 + 2, because the
    // -m pair of a degree is stored before its +m pair.
    SWE_COEFFICIENTS c;
    c.nmax = c.layout_nmax = 2;
    c.mmax = 1;
    c.count = 12;
    c.circle = 4;
    c.q.assign(12, cplx{});
    c.q[1] = {0.0, -std::sqrt(2.0 / 3.0)};
    c.q[6] = 1.0;
    // These powers are not the sums of the coefficients above. They are exact binary fractions,
    // and the Q block prints their halves, 0.25 and 2^-23, without rounding.
    c.power_m = {0.5, 0x1p-22};
    c.nmax_m = {2, 2};
    c.total_power = 5.0 / 3.0;
    return c;
}

const std::string kZero = "  0.0000000000000000E+00";

TEST(SweCoefficientFile, QBlockLayout)
{
    const std::string block = swe_q_block(small_expansion(), "horn feed   ", 4, SweClock{2024, 1, 5, 9, 5, 3});
    const std::string angles = "  0.0000      180.00      0.0000      359.99      0.00000\n";
    // Date and time fields are padded with blanks, not zeros, and the title loses its trailing
    // blanks. Each number row carries two complex values, so a degree takes one row for m = 0 and
    // two for m = 1, -m before +m. The power 0.25 appears in fixed form with four blanks after it,
    // while 2^-23 takes an exponent.
    const std::string want =
        "File created by ORBA2 on 2024/ 1/ 5 at  9: 5: 3\n"
        "horn feed\n"
        "     4     4     2     1\n"
        "Rotation angles (Theta, Phi, Chi)=(0.00000,   0.00000,   0.00000)\n" +
        angles + angles +
        "ORBA_DUMMY_FILE_NAME\n"
        "ORBA_DUMMY_FILE_NAME\n"
        "     0  0.2500000000000000    \n" +
        kZero + kZero + kZero + " -8.1649658092772603E-01\n" + kZero + kZero + kZero + kZero + "\n" +
        "     1  1.1920928955078125E-07\n" + kZero + kZero + kZero + kZero + "\n" + "  1.0000000000000000E+00" + kZero +
        kZero + kZero + "\n" + kZero + kZero + kZero + kZero + "\n" + kZero + kZero + kZero + kZero + "\n";
    EXPECT_EQ(block, want);
    // 8 + (MMAX + 1) + NMAX + 2 (NMAX - 1 + 1) lines
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 16);
    // An empty title still gets a line of its own, so the lines after it keep their positions.
    const std::string empty = swe_q_block(small_expansion(), "", 4, SweClock{2026, 12, 17, 18, 30, 59});
    EXPECT_EQ(empty.substr(0, empty.find('\n', empty.find('\n') + 1) + 1),
              "File created by ORBA2 on 2026/12/17 at 18:30:59\n\n");
}

TEST(SweCoefficientFile, ABFormFlipsThePlusMTermsOnly)
{
    std::vector<std::string> listing;
    SWE_COEFFICIENTS c = small_expansion();
    c.q[4] = 2.0;  // Q(1,-1,1)
    const std::string block = swe_ab_block(c, "feed", listing);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = block.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(block.substr(at, next - at));
    // Three header lines, two rows for m = 0 and a pair of rows for each of the two degrees of m =
    // 1: 3 + 2 + 4 = 9.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "feed" + std::string(76, ' '));
    EXPECT_EQ(lines[1], "   1");
    EXPECT_EQ(lines[2], "   2   2");
    const std::string z = "      0.000000E+00";
    // m = 0, n = 1: B(0,1) = conj(-i sqrt(2/3)) / sqrt(2/3) = i
    EXPECT_EQ(lines[3], z + z + z + "      0.100000E+01");
    // m = 1, n = 1: A(1,1) = -conj(1)/sqrt(4/3); A(-1,1) = conj(2)/sqrt(4/3)
    EXPECT_EQ(lines[5], "     -0.866025E+00" + z + z + z);
    // The -m row comes after its +m row, the reverse of the storage order, and keeps its sign: 2 /
    // 1.154701 = 1.73205.
    EXPECT_EQ(lines[6], "      0.173205E+01" + z + z + z);
    ASSERT_EQ(listing.size(), 6u);
    EXPECT_EQ(listing[1].substr(0, 40), "    M   N  R.R.P.M  REL.POWER        A(M");
}

TEST(SweCoefficientFile, QListingHeadersAndLines)
{
    const std::vector<std::string> l = swe_q_listing(small_expansion());
    // Each order gives a blank line, a heading and one line for each degree up to 2, hence 2 * 4 =
    // 8.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "    M   N   P0WER   REL.POWER          Q1+                   Q2+");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5],
              "    M   N   P0WER   REL.POWER          Q1+                   Q2+                   Q1-      "
              "              Q2-");
    // p = 2/3 of a total 5/3: 0.4; Q1+ is the +m term (1 + 0i), listed first.
    EXPECT_EQ(l[2], "    0   1 0.667     0.400      0.000E+00  0.000E+00  0.000E+00 -8.165E-01");
    EXPECT_EQ(l[6],
              "    1   1  1.00     0.600      1.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00  "
              "0.000E+00  0.000E+00  0.000E+00");
}

}  // namespace
}  // namespace zoral

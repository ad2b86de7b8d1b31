// Least-squares support: machine constants, message and listing layouts, LINPACK condition
// estimates of small matrices with known condition numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "optim/lsq_linpack.h"
#include "optim/lsq_support.h"

namespace {

// Pins the support routines to exact expected results and the LINPACK ones to small matrices that
// can be solved by hand. captured redirects stdout, runs a callable and returns what it printed,
// so the layout tests compare whole strings, blanks and newlines included; captures must not be
// nested, since gtest allows one per stream at a time. The matrix tests store matrices by columns
// and let DGECO or DGEFA overwrite them with factors, which DGESL then needs together with the
// matching ipvt.
std::string captured(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(LsqSupport, MachineConstants)
{
    EXPECT_EQ(zoral::D1MACH(4), 2.220446049250313E-16);
    EXPECT_EQ(zoral::D1MACH(3), std::ldexp(1.0, -53));
    EXPECT_EQ(zoral::D1MACH(1), std::ldexp(1.0, -1022));
    EXPECT_EQ(zoral::D1MACH(2), 1.7976931348623157E+308);
    EXPECT_LT(std::sqrt(zoral::D1MACH(4)), 1e-5);
    EXPECT_EQ(zoral::I1MACH(2), 6);
    EXPECT_EQ(zoral::I1MACH(9), 2147483647);
    EXPECT_EQ(zoral::I1MACH(15), -1022);
    // Bad indices report and carry on.
    const std::string out = captured([] { EXPECT_EQ(zoral::D1MACH(6), 0.0); });
    EXPECT_EQ(out, " D1MACH -- I OUT OF BOUNDS\n ERROR NUMBER =     1, MESSAGE LEVEL =     2\n");
    // I1MACH reports on stderr where D1MACH uses stdout, so captured would miss this text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zoral::I1MACH(17), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "1ERROR    1 IN I1MACH - I OUT OF BOUNDS\n");
}

// Worked out by arithmetic, the constants agree with the table: e is the machine precision, and the
// smallest power of 1/16 is the last one above half the smallest subnormal, 2^-1072.
TEST(LsqSupport, ProbedConstantsAgreeWithTheTable)
{
    EXPECT_EQ(zoral::DPROBE(1), zoral::D1MACH(4));
    // Dividing 2^-1072 by the precision 2^-52 gives 2^-1020; the small constant is 100 times that,
    // and the large one is its reciprocal.
    EXPECT_EQ(zoral::DPROBE(2), std::ldexp(100.0, -1020));
    EXPECT_EQ(zoral::DPROBE(3), std::ldexp(1.0, 1020) / 100.0);
    for (const int i : {0, 4, -1})
        EXPECT_EQ(zoral::DPROBE(i), 0.0) << i;
}

TEST(LsqSupport, MessageLayout)
{
    EXPECT_EQ(captured([] { zoral::MSGVAL("TEXT", 4, 1, 0, 2, 1, 2, 2, 1.0, 2.0); }), "");
    EXPECT_EQ(captured([] { zoral::MSGVAL("DQED. VALUE OF MEQUA", 20, 1, 1, 1, 0, 0, 0, 0.0, 0.0); }),
              " DQED. VALUE OF MEQUA\n ERROR NUMBER =     1, MESSAGE LEVEL =     1\n I1 =        0\n");
    // 123456 does not fit the five-column field and prints as asterisks; a three-digit exponent
    // pushes out the letter E, giving -2.5000000-100.
    EXPECT_EQ(captured([] { zoral::MSGVAL("X", 1, 123456, 1, 2, -5, 7, 2, 1.0, -2.5e-100); }),
              " X\n ERROR NUMBER = *****, MESSAGE LEVEL =     1\n I1 =       -5\n I2 =        7\n"
              " R1 =   1.0000000E+00\n R2 =  -2.5000000-100\n");
    // A negative text length leaves a blank text line, but the number and level are still printed.
    EXPECT_EQ(captured([] { zoral::MSGNUM("ABC", -3, 2, 1); }), " \n ERROR NUMBER =     2, MESSAGE LEVEL =     1\n");
}

TEST(LsqSupport, ListingLayout)
{
    const double v[5] = {1, -2, 3, 4, 5e-300};
    EXPECT_EQ(captured([&] { zoral::PRTDV(0, v, "(' LOWER BOUNDS')", -4); }), " LOWER BOUNDS\n");
    EXPECT_EQ(captured([&] { zoral::PRTDV(5, v, "(' LOWER BOUNDS')", -4); }),
              " LOWER BOUNDS\n    1 -    4    1.00000D+00  -2.00000D+00   3.00000D+00   4.00000D+00\n"
              "    5 -    5    5.00000-300\n");
    const std::vector<int> ix(25, 3);
    const std::string iv = captured([&] { zoral::PRTIV(25, ix.data(), "(' ORDER')", 0); });
    // The search starts past the newline of the heading, so the cut falls after the first row: 20
    // of the 25 values.
    EXPECT_EQ(
        iv.substr(0, iv.find('\n', 8) + 1), " ORDER\n    1 -   20" + [] {
            std::string s;
            for (int i = 0; i < 20; ++i)
                s += "     3";
            return s;
        }() + "\n");
    std::vector<double> a(30, 1.0);
    const std::string dm = captured([&] { zoral::PRTDM(3, 10, 3, a.data(), "(' M')", 3); });
    EXPECT_EQ(
        dm.substr(0, dm.find('\n', 4) + 1), " M\n          " + [] {
            std::string s;
            for (int j = 1; j <= 8; ++j)
                s += "     COL   " + std::to_string(j) + "  ";
            return s;
        }() + "\n");
    int blocks = 0;
    // The first hit is the COL of the first heading, later ones a newline with ten blanks, which
    // opens the next heading. Ten columns at eight per block give two.
    for (std::size_t p = dm.find("COL"); p != std::string::npos; p = dm.find("\n          ", p + 1))
        ++blocks;
    EXPECT_EQ(blocks, 2);
    int nchar = -1;
    zoral::LENTRM("    ", nchar);
    EXPECT_EQ(nchar, 0);
    zoral::LENTRM("AB C", nchar);
    EXPECT_EQ(nchar, 4);
    zoral::LENTRM("AB  ", nchar);
    EXPECT_EQ(nchar, 2);
}

// rcond is 1 / (|A|_1 |A^-1|_1) for these: the estimator is exact on them.
TEST(LsqLinpack, ConditionEstimates)
{
    struct Case {
        const char* what;
        int n;
        std::vector<double> a;
        double rcond;
    };
    // For 0.25 off the diagonal, |A|_1 is 1.25 and |A^-1|_1 is 1.25 / 0.9375 = 4/3, so rcond is 1
    // / (5/3) = 0.6.
    const Case cases[] = {
        {"1x1", 1, {2.5}, 1.0},
        {"60 degrees", 2, {1, 0.25, 0.25, 1}, 0.6},
        {"45 degrees", 2, {1, 0.5, 0.5, 1}, 1.0 / 3.0},
        {"identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0},
        {"singular", 2, {1, 1, 1, 1}, 0.0},
    };
    // Taken by value because DGECO overwrites the matrix while the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> ipvt(c.n);
        std::vector<double> z(c.n);
        double rcond = -1.0;
        zoral::DGECO(c.a.data(), c.n, c.n, ipvt.data(), rcond, z.data());
        EXPECT_NEAR(rcond, c.rcond, 1e-15);
        if (c.n == 1) {  // nothing to exchange, no zero pivot
            EXPECT_EQ(ipvt[0], 1);
            std::vector<double> a{2.5};
            int info = -1;
            zoral::DGEFA(a.data(), 1, 1, ipvt.data(), info);
            EXPECT_EQ(info, 0);
        }
    }
    std::vector<double> s{1, 1, 1, 1};
    std::vector<int> ipvt(2);
    int info = -1;
    zoral::DGEFA(s.data(), 2, 2, ipvt.data(), info);
    // Elimination leaves 1 - 1 * 1 = 0 as the second pivot; info gives its one-based position.
    EXPECT_EQ(info, 2);
}

TEST(LsqLinpack, SolveWithPivoting)
{
    std::vector<double> a{0, 1, 1, 0};
    std::vector<int> ipvt(2);
    int info = -1;
    zoral::DGEFA(a.data(), 2, 2, ipvt.data(), info);
    EXPECT_EQ(info, 0);
    // The zero in the top left corner forces a row exchange, so the first pivot comes from row 2.
    EXPECT_EQ(ipvt[0], 2);
    std::vector<double> b{3, 4};
    zoral::DGESL(a.data(), 2, 2, ipvt.data(), b.data(), 0);
    EXPECT_EQ(b, (std::vector<double>{4, 3}));
    // A = [[2, 1], [4, 5]]: A x = (4, 14) has x = (1, 2), A^T x = (10, 11) likewise.
    std::vector<double> m{2, 4, 1, 5}, r1{4, 14}, r2{10, 11};
    // One factorisation serves both solves; the last argument of DGESL selects A with 0 and its
    // transpose with 1.
    zoral::DGEFA(m.data(), 2, 2, ipvt.data(), info);
    zoral::DGESL(m.data(), 2, 2, ipvt.data(), r1.data(), 0);
    zoral::DGESL(m.data(), 2, 2, ipvt.data(), r2.data(), 1);
    EXPECT_NEAR(r1[0], 1, 1e-15);
    EXPECT_NEAR(r1[1], 2, 1e-15);
    EXPECT_NEAR(r2[0], 1, 1e-15);
    EXPECT_NEAR(r2[1], 2, 1e-15);
}

}  // namespace

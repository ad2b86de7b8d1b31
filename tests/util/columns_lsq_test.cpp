// Tests of the column readers and of the least-squares fit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/columns.h"
#include "util/file_units.h"
#include "util/lsq_fit.h"
#include "util/units.h"

namespace zoral {
namespace {

struct ColumnCase {
    const char* name;
    const char* line;
    std::vector<int> columns;
    // Zero in the rows where the requested columns were all converted. Otherwise the rows below
    // expect a token position, not an index into columns: "1.0 abc" with the single request {2}
    // expects 2. An empty request list expects 1 rather than 0.
    int status;
    std::vector<double> values;
    // Runs parallel to columns: 0 where the value was converted, -1 where it was not, and a -1
    // goes with a value of 0.0.
    std::vector<int> found;
};

TEST(LineColumnValues, Table)
{
    // Results follow the order of the request, not of the line: {3, 1} on "1.5 x 7" gives 7.0 and
    // then 1.5. The unreadable x in column 2 does no harm because nobody asked for it.
    const ColumnCase cases[] = {
        {"mixed separators", "  0.125,  3.5e-2", {1, 2}, 0, {0.125, 0.035}, {0, 0}},
        {"any order, unread token skipped", "1.5 x 7", {3, 1}, 0, {7.0, 1.5}, {0, 0}},
        {"missing token", "4.0", {1, 2}, 2, {4.0, 0.0}, {0, -1}},
        {"not a number", "1.0 abc", {2}, 2, {0.0}, {-1}},
        {"separator runs", "1 ,\t, 2\t \t3", {3, 2}, 0, {3.0, 2.0}, {0, 0}},
        {"separators only", " , \t ", {1}, 1, {0.0}, {-1}},
        {"column twice", "5 6", {1, 1}, 2, {5.0, 0.0}, {0, -1}},
        {"nothing positive", "5 6", {0, -2}, 1, {0.0, 0.0}, {-1, -1}},
        {"no columns", "5 6", {}, 1, {}, {}},
        {"exponent letter d", "1.5d3 -2D-1", {1, 2}, 0, {1500.0, -0.2}, {0, 0}},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The one element beyond the request belongs to no column, so the checks after the loop
        // can tell whether the reader cleared the array past the requested count. It also keeps
        // back() valid in the row without columns. The fill of 9 is no expected result, so an
        // entry left unwritten shows.
        std::vector<double> values(c.columns.size() + 1, 9.0);  // the whole extent is cleared
        std::vector<int> found(c.columns.size() + 1, 9);
        int status = -7;
        LINE_COLUMN_VALUES(c.line, static_cast<int>(c.columns.size()), c.columns, values, found, status);
        EXPECT_EQ(status, c.status);
        for (std::size_t j = 0; j < c.columns.size(); ++j) {
            EXPECT_DOUBLE_EQ(values[j], c.values[j]) << j;
            EXPECT_EQ(found[j], c.found[j]) << j;
        }
        EXPECT_EQ(values.back(), 0.0);
        EXPECT_EQ(found.back(), -1);
    }
}

TEST(LineColumnTexts, PicksTokensUnconverted)
{
    const std::vector<int> columns{2, 1};
    std::vector<std::string> texts(2, "old");
    std::vector<int> found(2);
    int status = -1;
    LINE_COLUMN_TEXTS("a 1.5 c", 2, columns, texts, found, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(texts[0], "1.5");
    EXPECT_EQ(texts[1], "a");
    const std::vector<int> beyond{5};
    // The trailing 4 limits the length of a text, as the cut of "abcdef" to "abcd" below shows.
    // That the expected status is also 4 is coincidence: the line has three tokens, so the fourth
    // is the first one missing.
    LINE_COLUMN_TEXTS("a 1.5 c", 1, beyond, texts, found, status, 4);
    EXPECT_EQ(status, 4);  // the first missing token of three
    LINE_COLUMN_TEXTS("abcdef", 1, std::vector<int>{1}, texts, found, status, 4);
    EXPECT_EQ(texts[0], "abcd");
}

TEST(ReadLineValues, TokensOfTheNextLine)
{
    // The process id in the name keeps test processes running at the same time from writing to one
    // another's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zoral_rlv_" + std::to_string(::getpid()))).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading. The second newline makes the empty line that the
    // second read meets.
    std::ofstream(path) << "1.0 abc,2e3\n\n";
    int unit = 0, error = 0;
    OPEN_FILE_READ(path, "FORMATTED", unit, error);
    ASSERT_EQ(error, 0);
    int count = 0, status = 9;
    std::vector<double> values;
    std::vector<int> statuses;
    std::vector<std::string> texts;
    READ_LINE_VALUES(unit, count, values, statuses, texts, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, 3);
    // A token that is no number gives 0.0 and a nonzero status of its own, while the status of the
    // whole line stays 0.
    EXPECT_EQ(values, (std::vector<double>{1.0, 0.0, 2000.0}));
    EXPECT_EQ(statuses[0], 0);
    EXPECT_NE(statuses[1], 0);
    EXPECT_EQ(statuses[2], 0);
    // Texts come back padded with blanks to 80 characters, here 3 + 77, so a comparison with the
    // bare token would fail.
    EXPECT_EQ(texts[1], "abc" + std::string(77, ' '));
    READ_LINE_VALUES(unit, count, values, statuses, texts, status);  // the empty line
    EXPECT_EQ(status, -1);
    // After a failed read only count tells how many entries are valid; the size of the arrays
    // still reflects the earlier line.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values.size(), 3u);                                    // arrays of the previous call unchanged
    READ_LINE_VALUES(unit, count, values, statuses, texts, status);  // end of file
    EXPECT_EQ(status, -1);
    close_unit(unit, true);
}

TEST(NumberListRead, NumbersInOrderWithSplitExponents)
{
    std::vector<double> values(4, 9.0);
    std::vector<std::size_t> positions(4);
    int status = -1;
    // The blank inside "1.5E +3" does not end the number: the exponent is joined on and gives
    // 1500.
    NUMBER_LIST_READ("  12, 1.5E +3 -0.25d0", 3, values, positions, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(values[0], 12.0);
    EXPECT_EQ(values[1], 1500.0);
    EXPECT_EQ(values[2], -0.25);
    // Two blanks and two digits: 4 is the place of the last digit of "12", counted from 1.
    EXPECT_EQ(positions[0], 4u);
    NUMBER_LIST_READ("1 2 x 4", 4, values, positions, status);
    // The status is the number of the entry that failed, counted from 1. Reading stops there, so
    // the 4 behind the x is not stored and the remaining values are zero.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 0, 0}));
    NUMBER_LIST_READ("1", 2, values, positions, status);
    EXPECT_EQ(status, 2);
    NUMBER_LIST_READ("", 0, values, positions, status);
    EXPECT_EQ(status, 0);
}

// ---- least squares ------------------------------------------------------------------------------

TEST(LeastSquares, RecoversTheParametersOfAnExponentialModel)
{
    NUM_CONSTANTS_INIT();
    // y = a exp(-b t) + c sampled without noise: the fit must return a, b, c.
    const double a = 2.5, b = 0.7, c = -0.3;
    std::vector<double> ts, ys;
    // The samples run from t = 0 to 4.8, where exp(-0.7 * 4.8) is about 0.035. The curve has
    // nearly levelled off at c by then, which lets the fit tell the offset from the amplitude.
    for (int i = 0; i < 25; ++i) {
        ts.push_back(0.2 * i);
        ys.push_back(a * std::exp(-b * ts.back()) + c);
    }
    int calls = 0;
    // Residuals are model minus data. The lambda holds ts and ys by reference, so both must
    // outlive the fit.
    const LsqModel model = [&](int, int m, const double* x, double* f, int&) {
        ++calls;
        for (int i = 0; i < m; ++i)
            f[i] = x[0] * std::exp(-x[1] * ts[static_cast<std::size_t>(i)]) + x[2] - ys[static_cast<std::size_t>(i)];
    };
    std::vector<double> x{1.0, 0.2, 0.0}, f(25);
    int info = 0, ierr = 0;
    LEAST_SQUARE_OPT(model, 25, 3, 1e-10, 1e-14, 500, 0.01, x, f, info, ierr);
    EXPECT_EQ(ierr, 0);
    // Any of 1 to 3 is accepted as a normal ending; the tests below meet 5 at the trial limit and
    // 6 when the model asks to stop.
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 3);
    EXPECT_NEAR(x[0], a, 1e-6);
    EXPECT_NEAR(x[1], b, 1e-6);
    EXPECT_NEAR(x[2], c, 1e-6);
    for (double r : f)
        EXPECT_NEAR(r, 0.0, 1e-6);
}

TEST(LeastSquares, RosenbrockReachesItsZeroResidualMinimum)
{
    NUM_CONSTANTS_INIT();
    const LsqModel model = [](int, int, const double* x, double* f, int&) {
        // The squares of the two residuals add up to Rosenbrock's function. At the start (-1.2, 1)
        // they are -4.4 and 2.2, a sum of 24.2; both vanish only at (1, 1).
        f[0] = 10.0 * (x[1] - x[0] * x[0]);
        f[1] = 1.0 - x[0];
    };
    double x[2] = {-1.2, 1.0}, f[2];
    int info = 0, ierr = 0;
    LEAST_SQUARE_OPT(model, 2, 2, 1e-12, 1e-16, 1000, 0.001, x, f, info, ierr);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 3);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
}

TEST(LeastSquares, LinearFitMatchesTheNormalEquations)
{
    NUM_CONSTANTS_INIT();
    // Residuals p0 + p1 t - y of a straight line through scattered points; the normal-equation
    // solution in closed form: p1 = Sxy / Sxx, p0 = mean(y) - p1 mean(t).
    const std::vector<double> t{0, 1, 2, 3, 4, 5}, y{1.1, 2.9, 5.2, 7.1, 8.8, 11.3};
    // The divisor 6 below is the number of points and must change with the data. Here the means
    // are 2.5 and about 6.067, Sxy = 35.3 and Sxx = 17.5, so the slope is about 2.017 and the
    // intercept about 1.024.
    double mt = 0, my = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        mt += t[i] / 6;
        my += y[i] / 6;
    }
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        sxy += (t[i] - mt) * (y[i] - my);
        sxx += (t[i] - mt) * (t[i] - mt);
    }
    const LsqModel model = [&](int, int m, const double* p, double* f, int&) {
        for (int i = 0; i < m; ++i)
            f[i] = p[0] + p[1] * t[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)];
    };
    double p[2] = {0, 0}, f[6];
    int info = 0, ierr = 0;
    LEAST_SQUARE_OPT(model, 6, 2, 1e-12, 1e-15, 200, 0.01, p, f, info, ierr);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 3);
    EXPECT_NEAR(p[1], sxy / sxx, 1e-7);
    EXPECT_NEAR(p[0], my - (sxy / sxx) * mt, 1e-7);
}

TEST(LeastSquares, ArgumentErrorsStopAndTrialLimit)
{
    int calls = 0;
    const LsqModel model = [&](int, int m, const double* x, double* f, int&) {
        ++calls;
        for (int i = 0; i < m; ++i)
            f[i] = x[0] - i;
    };
    double x[2] = {3.0, 4.0}, f[3] = {7, 7, 7};
    int info = 1, ierr = 0;
    LEAST_SQUARE_OPT(model, 0, 2, 1e-8, 1e-8, 10, 0.01, x, f, info, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f[0], 7.0);

    // maxit 0: status 5 after the first evaluation and one difference Jacobian (n + 1 calls).
    ierr = 0;
    LEAST_SQUARE_OPT(model, 3, 2, 1e-8, 1e-8, 0, 0.01, x, f, info, ierr);
    EXPECT_EQ(info, 5);
    // The rejected call above left the counter at 0, so these three calls all belong to this fit.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(x[1], 4.0);
    // f holds the residuals at the unchanged start: 3 - 2 = 1 for the last one.
    EXPECT_EQ(f[2], 1.0);

    // A model that stops at once: status 6, x unchanged, f not written.
    const LsqModel stopper = [](int, int, const double*, double* f, int& stop) {
        // The 99 is there to be noticed: the caller's array must keep its 7s although the model
        // wrote to its f before stopping.
        f[0] = 99.0;
        stop = 1;
    };
    double g[3] = {7, 7, 7};
    LEAST_SQUARE_OPT(stopper, 3, 2, 1e-8, 1e-8, 10, 0.01, x, g, info, ierr);
    EXPECT_EQ(info, 6);
    EXPECT_EQ(g[0], 7.0);
    EXPECT_EQ(x[0], 3.0);
}

TEST(LeastSquares, ParameterWithoutInfluenceRetriesWithDiagonalAddend)
{
    // x[1] never enters, so its Jacobian column and A(2,2) = D(2) are zero and the first
    // factorisation fails. The trial is repeated with c = 1 and lambda four times larger:
    // s1 = g1 / (A11 + 4 lambda0 A11 + 4 lambda0) = 20 / (5 + 20 + 4) with lambda0 = 1.
    int calls = 0;
    const LsqModel model = [&](int, int, const double* x, double* f, int&) {
        ++calls;
        // At x[0] = 5 the residuals are 4 and 8 with derivatives 1 and 2, hence g1 = 1 * 4 + 2 * 8
        // = 20 and A11 = 1 + 4 = 5.
        f[0] = x[0] - 1.0;
        f[1] = 2.0 * (x[0] - 1.0);
    };
    double x[2] = {5.0, 0.0}, f[2];
    int info = 0, ierr = 0;
    LEAST_SQUARE_OPT(model, 2, 2, 1e-10, 1e-12, 1, 1.0, x, f, info, ierr);
    EXPECT_EQ(info, 5);  // the trial limit, met when the normal equations are formed again
    EXPECT_NEAR(x[0], 5.0 - 20.0 / 29.0, 1e-8);
    EXPECT_EQ(x[1], 0.0);
    // The failed factorisation adds no model call, since no new point had been reached.
    EXPECT_EQ(calls, 1 + 2 + 1 + 2);  // first values, Jacobian, one trial, Jacobian again
}

TEST(PackedCholesky, FactorAndSolveAgainstAKnownSystem)
{
    // A = [[4, 2, 0], [2, 5, 3], [0, 3, 10]] packed upper by columns; A (1, 2, 3) = (8, 21, 36).
    double ap[6] = {4, 2, 5, 0, 3, 10};
    int info = -1;
    // The factor R overwrites A in the same packed order: (1,1), (1,2), (2,2), (1,3), (2,3),
    // (3,3). The solve below needs this factor, not the original matrix.
    PACKED_CHOLESKY_FACTOR(ap, 3, info);
    ASSERT_EQ(info, 0);
    EXPECT_DOUBLE_EQ(ap[0], 2.0);  // R(1,1) = sqrt(4)
    EXPECT_DOUBLE_EQ(ap[1], 1.0);  // R(1,2) = 2 / 2
    EXPECT_DOUBLE_EQ(ap[2], 2.0);  // R(2,2) = sqrt(5 - 1)
    double b[3] = {8, 21, 36};
    // Solves with R transposed and then with R, replacing b by the solution. The first pass starts
    // with 8 / 2 = 4 and (21 - 1 * 4) / 2 = 8.5.
    PACKED_CHOLESKY_SOLVE(ap, 3, b);
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], 2.0, 1e-14);
    EXPECT_NEAR(b[2], 3.0, 1e-14);

    double singular[3] = {1, 1, 1};  // [[1, 1], [1, 1]]: the second pivot is zero
    PACKED_CHOLESKY_FACTOR(singular, 2, info);
    // A failure reports the number of the offending pivot, counted from 1: after R(1,1) = R(1,2) =
    // 1, the second is 1 - 1 = 0.
    EXPECT_EQ(info, 2);
}

TEST(VectorKernels, StridesIncludingNegative)
{
    const double x[] = {1, 2, 3, 4, 5, 6};
    const double y[] = {10, 20, 30};
    EXPECT_EQ(VECTOR_DOT(3, x, 2, y, 1), 1 * 10 + 3 * 20 + 5 * 30);
    // With a negative stride the pointer still names the start of the array; the routine itself
    // begins at element (3 - 1) * 2 and takes 5, 3, 1.
    EXPECT_EQ(VECTOR_DOT(3, x, -2, y, 1), 5 * 10 + 3 * 20 + 1 * 30);  // walks x from its far end
    EXPECT_EQ(VECTOR_DOT(0, x, 1, y, 1), 0.0);
    EXPECT_EQ(VECTOR_DOT(6, x, 1, x, 1), 91.0);
    double z[] = {1, 1, 1};
    // Adds 2 * (1, 3, 5) to the ones in place, giving 3, 7, 11. The results are small whole
    // numbers, so exact comparison is sound.
    VECTOR_ADD_SCALED(3, 2.0, x, 2, z, 1);
    EXPECT_EQ(z[0], 3.0);
    EXPECT_EQ(z[2], 11.0);
    VECTOR_ADD_SCALED(3, 0.0, x, 1, z, 1);
    // The 7 comes from the previous call; a factor of zero leaves z as it was.
    EXPECT_EQ(z[1], 7.0);
}

}  // namespace
}  // namespace zoral

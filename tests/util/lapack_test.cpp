// Tests of the LAPACK/BLAS door against systems with known solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "util/linalg/lapack.h"

namespace zoral::la {
namespace {

using C = cplx;

TEST(LapackComplex, LuSolveInverseAndProducts)
{
    // Column-major 3 x 3 complex matrix and a right-hand side made from a known solution.
    std::vector<C> a{{2, 1}, {1, 0}, {0, -1}, {1, 0}, {3, 0}, {1, 1}, {0, 2}, {1, -1}, {4, 0}};
    const std::vector<C> x{{1, -1}, {2, 0}, {0, 3}};
    std::vector<C> b(3);
    gemv(Op::none, 1.0, {a.data(), 3, 3, 3}, x.data(), 1, 0.0, b.data(), 1);
    for (int i = 0; i < 3; ++i) {  // the product by hand
        C sum = 0;
        for (int j = 0; j < 3; ++j)
            sum += a[static_cast<std::size_t>(i + 3 * j)] * x[static_cast<std::size_t>(j)];
        EXPECT_NEAR(std::abs(b[static_cast<std::size_t>(i)] - sum), 0.0, 1e-14);
    }

    const std::vector<C> original = a;
    std::vector<Int> pivots;
    ASSERT_EQ(lu_factor({a.data(), 3, 3, 3}, pivots), 0);
    std::vector<C> solution = b;
    ASSERT_EQ(lu_solve({a.data(), 3, 3, 3}, pivots, {solution.data(), 3, 1, 3}), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::abs(solution[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i)]), 0.0, 1e-13);

    std::vector<C> work;
    ASSERT_EQ(lu_inverse({a.data(), 3, 3, 3}, pivots, work), 0);
    std::vector<C> identity(9);
    gemm(Op::none, Op::none, 1.0, {a.data(), 3, 3, 3}, {const_cast<C*>(original.data()), 3, 3, 3}, 0.0,
         {identity.data(), 3, 3, 3});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(std::abs(identity[static_cast<std::size_t>(i + 3 * j)] - C(i == j ? 1.0 : 0.0)), 0.0, 1e-13);
}

// Right-hand sides that are zero but for a few rows, in groups as the aperture's are: ones whose
// non-zero rows lie near the bottom, near the middle or at the top, a zero column, and a matrix
// whose pivoting moves rows (its largest entries lie off the diagonal). The solution is checked
// by its residual, independently of either solve, and against the plain solve.
TEST(LapackComplex, SparseSolveMatchesTheDenseOne)
{
    constexpr int n = 300, cols = 9;
    for (const bool permuted : {false, true}) {
        SCOPED_TRACE(permuted ? "rows exchanged by the pivoting" : "no exchanges");
        std::vector<C> a(static_cast<std::size_t>(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = std::sin(0.37 * i + 1.3 * j) / (1.0 + std::abs(i - j));
                a[static_cast<std::size_t>(i + n * j)] = C(x, 0.5 * std::cos(0.11 * i * j));
            }
        for (int i = 0; i < n; ++i)  // the dominant entry of row i in column i, or in column n-1-i
            a[static_cast<std::size_t>(i + n * (permuted ? n - 1 - i : i))] += C(8.0, 1.0);
        const std::vector<C> original = a;
        std::vector<C> b(static_cast<std::size_t>(n) * cols);
        const int starts[cols] = {n - 5, n - 3, n - 4, n / 2, n / 2 + 1, 0, 2, n, 1};  // n: a zero column
        for (int j = 0; j < cols; ++j)
            for (int i = starts[j]; i < std::min(n, starts[j] + 3); ++i)
                b[static_cast<std::size_t>(i + n * j)] = C(1.0 + i % 3, j - 2.0);
        std::vector<Int> pivots;
        ASSERT_EQ(lu_factor({a.data(), n, n, n}, pivots), 0);
        std::vector<C> dense = b, sparse = b;
        ASSERT_EQ(lu_solve({a.data(), n, n, n}, pivots, {dense.data(), n, cols, n}), 0);
        ASSERT_EQ(lu_solve_sparse({a.data(), n, n, n}, pivots, {sparse.data(), n, cols, n}), 0);
        std::vector<C> residual = b;
        gemm(Op::none, Op::none, -1.0, {const_cast<C*>(original.data()), n, n, n}, {sparse.data(), n, cols, n}, 1.0,
             {residual.data(), n, cols, n});
        for (int j = 0; j < cols; ++j) {
            double r = 0, x = 0, d = 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t k = static_cast<std::size_t>(i + n * j);
                r = std::max(r, std::abs(residual[k]));
                x = std::max(x, std::abs(sparse[k]));
                d = std::max(d, std::abs(sparse[k] - dense[k]));
            }
            SCOPED_TRACE(j);
            if (starts[j] == n) {
                EXPECT_EQ(x, 0.0);
                continue;
            }
            EXPECT_GT(x, 0.0);
            EXPECT_LT(r, 1e-12 * (1.0 + x));
            EXPECT_LT(d, 1e-13 * x);
        }
    }
}

TEST(LapackComplex, SingularPivotIsReported)
{
    std::vector<C> a{{1, 0}, {2, 0}, {2, 0}, {4, 0}};  // second column twice the first
    std::vector<Int> pivots;
    EXPECT_EQ(lu_factor({a.data(), 2, 2, 2}, pivots), 2);
}

TEST(LapackReal, Blas1Kernels)
{
    const double x[] = {3, 4, 12};
    EXPECT_DOUBLE_EQ(nrm2(3, x, 1), 13.0);
    EXPECT_DOUBLE_EQ(dot(3, x, 1, x, 1), 169.0);
    double y[3];
    copy(3, x, 1, y, 1);
    scal(3, 0.5, y, 1);
    axpy(3, 2.0, x, 1, y, 1);
    EXPECT_DOUBLE_EQ(y[0], 7.5);
    EXPECT_DOUBLE_EQ(y[2], 30.0);
}

TEST(LapackReal, QrLeastSquaresOfAStraightLine)
{
    // Points on y = 2 + 3 t: the least-squares solution of [1 t] p = y is exactly (2, 3).
    std::vector<double> a{1, 1, 1, 1, 0, 1, 2, 4};  // 4 x 2, column-major
    std::vector<double> y{2, 5, 8, 14};
    std::vector<double> tau;
    const RealMatrixRef am{a.data(), 4, 2, 4};
    ASSERT_EQ(qr_factor(am, tau), 0);
    ASSERT_EQ(qr_apply_q(Side::left, Op::transpose, am, tau, {y.data(), 4, 1, 4}), 0);  // Q^T y
    ASSERT_EQ(triangular_solve(Uplo::upper, Op::none, {a.data(), 2, 2, 4}, {y.data(), 2, 1, 4}), 0);
    EXPECT_NEAR(y[0], 2.0, 1e-13);
    EXPECT_NEAR(y[1], 3.0, 1e-13);

    // The same fit through DGELS.
    std::vector<double> a2{1, 1, 1, 1, 0, 1, 2, 4}, y2{2, 5, 8, 14}, work;
    ASSERT_EQ(least_squares({a2.data(), 4, 2, 4}, {y2.data(), 4, 1, 4}, work), 0);
    EXPECT_NEAR(y2[0], 2.0, 1e-13);
    EXPECT_NEAR(y2[1], 3.0, 1e-13);

    double r[2] = {0, 0};
    const double v[2] = {1, 1};
    std::vector<double> m{1, 2, 3, 4};  // [[1, 3], [2, 4]]
    gemv(Op::transpose, 1.0, {m.data(), 2, 2, 2}, v, 1, 0.0, r, 1);
    EXPECT_DOUBLE_EQ(r[0], 3.0);
    EXPECT_DOUBLE_EQ(r[1], 7.0);
}

}  // namespace
}  // namespace zoral::la

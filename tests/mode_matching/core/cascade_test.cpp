// cascade_test.cpp — the star product against a textbook one in long double on random blocks of
// unequal port sizes, a chain of lossless reciprocal junctions that must stay unitary and
// symmetric, and the failures that leave the cascade as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cascade.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "mm_test_support.h"

namespace zoral {
namespace {

using LC = std::complex<long double>;

// A dense matrix of long double entries, row-major, for the reference product.
struct LMat {
    int rows = 0, cols = 0;
    std::vector<LC> v;
    LMat(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * c) {}
    LC& operator()(int i, int j) { return v[static_cast<std::size_t>(i) * cols + j]; }
    LC operator()(int i, int j) const { return v[static_cast<std::size_t>(i) * cols + j]; }
};

LMat operator*(const LMat& a, const LMat& b)
{
    LMat c(a.rows, b.cols);
    for (int i = 0; i < a.rows; ++i)
        for (int k = 0; k < a.cols; ++k)
            for (int j = 0; j < b.cols; ++j)
                c(i, j) += a(i, k) * b(k, j);
    return c;
}

LMat operator+(LMat a, const LMat& b)
{
    for (std::size_t i = 0; i < a.v.size(); ++i)
        a.v[i] += b.v[i];
    return a;
}

// The inverse by Gauss-Jordan elimination with partial pivoting.
LMat inverse(LMat a)
{
    const int n = a.rows;
    LMat x(n, n);
    for (int i = 0; i < n; ++i)
        x(i, i) = 1;
    for (int k = 0; k < n; ++k) {
        int best = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(a(i, k)) > std::abs(a(best, k)))
                best = i;
        for (int j = 0; j < n; ++j) {
            std::swap(a(k, j), a(best, j));
            std::swap(x(k, j), x(best, j));
        }
        const LC pivot = a(k, k);
        for (int j = 0; j < n; ++j) {
            a(k, j) /= pivot;
            x(k, j) /= pivot;
        }
        for (int i = 0; i < n; ++i) {
            if (i == k)
                continue;
            const LC f = a(i, k);
            for (int j = 0; j < n; ++j) {
                a(i, j) -= f * a(k, j);
                x(i, j) -= f * x(k, j);
            }
        }
    }
    return x;
}

LMat from(const CMatrix& m, int rows, int cols)
{
    LMat a(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            a(i, j) = LC(m(i, j).real(), m(i, j).imag());
    return a;
}

// The largest entry of |a - m| over the block, and the largest |a|.
struct Gap {
    long double diff = 0, size = 0;
};
Gap gap(const LMat& a, const CMatrix& m)
{
    Gap g;
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j) {
            g.diff = std::max(g.diff, std::abs(a(i, j) - LC(m(i, j).real(), m(i, j).imag())));
            g.size = std::max(g.size, std::abs(a(i, j)));
        }
    return g;
}

// A core of at least 12 modes per family, and blocks of its leading dimension for the module.
struct CascadeFixture : test::CascadeCore {
    CascadeFixture() : CascadeCore(12, 2024) {}
    // A random unitary symmetric matrix of order n: U U^T for U unitary (Gram-Schmidt twice on
    // random columns), held in a block of the core's leading dimension.
    CMatrix unitary_symmetric(int n)
    {
        CMatrix u = block();
        fill(u, n, n, 1.0);
        for (int j = 0; j < n; ++j)
            for (int pass = 0; pass < 2; ++pass) {
                for (int k = 0; k < j; ++k) {
                    cplx d{};
                    for (int i = 0; i < n; ++i)
                        d += std::conj(u(i, k)) * u(i, j);
                    for (int i = 0; i < n; ++i)
                        u(i, j) -= d * u(i, k);
                }
                double norm = 0;
                for (int i = 0; i < n; ++i)
                    norm += std::norm(u(i, j));
                for (int i = 0; i < n; ++i)
                    u(i, j) /= std::sqrt(norm);
            }
        CMatrix s = block();
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k)
                    s(i, j) += u(i, k) * u(j, k);
        return s;
    }
};

// The four blocks of a two-port matrix of ports p and q held in one (p + q) square block.
void split(const CMatrix& s, int p, int q, CMatrix& s11, CMatrix& s12, CMatrix& s21, CMatrix& s22)
{
    for (int j = 0; j < p + q; ++j)
        for (int i = 0; i < p + q; ++i) {
            const cplx x = s(i, j);
            if (i < p && j < p)
                s11(i, j) = x;
            else if (i < p)
                s12(i, j - p) = x;
            else if (j < p)
                s21(i - p, j) = x;
            else
                s22(i - p, j - p) = x;
        }
}

// Random accumulated sections and modules with unequal port counts, the junction matrix far from
// diagonally dominant so that its factorisation exchanges rows: every block agrees with the
// textbook star product, X = (I - A22 B11)^-1 formed explicitly in long double, to rounding.
TEST(CascadeStarProduct, MatchesTheTextbookProductInLongDouble)
{
    CascadeFixture fx;
    MM_CORE_MODULE& c = mm_core();
    struct Case {
        int p, q, r;
    };
    const Case cases[] = {{3, 5, 4}, {6, 6, 6}, {2, 7, 3}, {5, 2, 6}, {1, 1, 1}, {4, 9, 2}, {7, 3, 8}, {8, 8, 1}};
    int exchanges = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "p " << k.p << " q " << k.q << " r " << k.r);
        ASSERT_LE(std::max({k.p, k.q, k.r}), 2 * fx.n_max);
        fx.fill(c.TOTAL_S11, k.p, k.p, 0.5);
        fx.fill(c.TOTAL_S12, k.p, k.q, 0.5);
        fx.fill(c.TOTAL_S21, k.q, k.p, 0.5);
        fx.fill(c.TOTAL_S22, k.q, k.q, 1.0);
        CMatrix b11 = fx.block(), b12 = fx.block(), b21 = fx.block(), b22 = fx.block();
        fx.fill(b11, k.q, k.q, 1.0);
        fx.fill(b12, k.q, k.r, 0.5);
        fx.fill(b21, k.r, k.q, 0.5);
        fx.fill(b22, k.r, k.r, 0.5);
        const LMat a11 = from(c.TOTAL_S11, k.p, k.p), a12 = from(c.TOTAL_S12, k.p, k.q),
                   a21 = from(c.TOTAL_S21, k.q, k.p), a22 = from(c.TOTAL_S22, k.q, k.q);
        const LMat m11 = from(b11, k.q, k.q), m12 = from(b12, k.q, k.r), m21 = from(b21, k.r, k.q),
                   m22 = from(b22, k.r, k.r);
        LMat junction = a22 * m11;
        for (LC& x : junction.v)
            x = -x;
        for (int i = 0; i < k.q; ++i)
            junction(i, i) += 1;
        const LMat x = inverse(junction);
        const LMat want11 = a11 + a12 * m11 * x * a21;
        const LMat want12 = a12 * m12 + a12 * m11 * x * a22 * m12;
        const LMat want21 = m21 * x * a21;
        const LMat want22 = m22 + m21 * x * a22 * m12;

        int status = -1;
        GSM_CASCADE(k.p, k.q, k.r, b11.ref(k.q, k.q), b12.ref(k.q, k.r), b21.ref(k.r, k.q), b22.ref(k.r, k.r), status);
        ASSERT_EQ(status, 0);
        for (int i = 0; i < k.q; ++i)
            exchanges += c.LAPACK_IPIV[static_cast<std::size_t>(i)] != i + 1;
        // The junction is well conditioned (a fair test), and every block is right to a few units
        // of rounding: the products are of order 9 at most.
        long double cond = 0, norm = 0;
        for (int i = 0; i < k.q; ++i) {
            long double row = 0, xrow = 0;
            for (int j = 0; j < k.q; ++j) {
                row += std::abs(junction(i, j));
                xrow += std::abs(x(i, j));
            }
            norm = std::max(norm, row);
            cond = std::max(cond, xrow);
        }
        EXPECT_LT(static_cast<double>(cond * norm), 100.0);
        for (const LMat* want : {&want11, &want12, &want21, &want22}) {
            const CMatrix& got = want == &want11   ? c.TOTAL_S11
                                 : want == &want12 ? c.TOTAL_S12
                                 : want == &want21 ? c.TOTAL_S21
                                                   : c.TOTAL_S22;
            const Gap g = gap(*want, got);
            EXPECT_GT(g.size, 1e-3);
            EXPECT_LT(static_cast<double>(g.diff / g.size), 1e-14);
        }
    }
    EXPECT_GT(exchanges, 0);
}

// A chain of lossless reciprocal junctions, each a random unitary symmetric matrix, joined one by
// one with changing port counts: the power that goes in comes out (S^H S = I) and the cascade
// stays reciprocal (S = S^T), whatever the rounding of the junction solves.
TEST(CascadeStarProduct, LosslessReciprocalChainStaysUnitaryAndSymmetric)
{
    CascadeFixture fx;
    MM_CORE_MODULE& c = mm_core();
    const int ports[] = {6, 9, 12, 7, 10, 10, 4, 11, 8, 12, 9, 6, 5, 10, 12, 3, 8, 9, 11, 7, 6};
    const int p = ports[0];
    {
        const CMatrix s = fx.unitary_symmetric(p + ports[1]);
        split(s, p, ports[1], c.TOTAL_S11, c.TOTAL_S12, c.TOTAL_S21, c.TOTAL_S22);
    }
    for (std::size_t m = 2; m < std::size(ports); ++m) {
        const int q = ports[m - 1], r = ports[m];
        SCOPED_TRACE(::testing::Message() << "junction " << m << ": q " << q << " r " << r);
        ASSERT_LE(std::max(q, r), 2 * fx.n_max);
        const CMatrix s = fx.unitary_symmetric(q + r);
        CMatrix b11 = fx.block(), b12 = fx.block(), b21 = fx.block(), b22 = fx.block();
        split(s, q, r, b11, b12, b21, b22);
        int status = -1;
        GSM_CASCADE(p, q, r, b11.ref(q, q), b12.ref(q, r), b21.ref(r, q), b22.ref(r, r), status);
        ASSERT_EQ(status, 0);

        const int n = p + r;
        CMatrix total = fx.block();
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                total(i, j) = i < p ? (j < p ? c.TOTAL_S11(i, j) : c.TOTAL_S12(i, j - p))
                                    : (j < p ? c.TOTAL_S21(i - p, j) : c.TOTAL_S22(i - p, j - p));
        double unitary = 0, symmetric = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                cplx h{};
                for (int k = 0; k < n; ++k)
                    h += std::conj(total(k, i)) * total(k, j);
                unitary = std::max(unitary, std::abs(h - cplx(i == j ? 1.0 : 0.0)));
                symmetric = std::max(symmetric, std::abs(total(i, j) - total(j, i)));
            }
        EXPECT_LT(unitary, 1e-13);
        EXPECT_LT(symmetric, 1e-13);
    }
}

// A junction of two facing total reflectors is refused with the junction's text, and the cascade
// is left exactly as it was.
TEST(CascadeStarProduct, RefusedJunctionsLeaveTheCascadeAlone)
{
    CascadeFixture fx;
    MM_CORE_MODULE& c = mm_core();
    const int p = 4, q = 3, r = 5;
    struct Case {
        const char* what;
        double a12_scale;  // the size of A12's entries
        double a22_last;   // A22(q-1, q-1); A22 is diagonal, B11 = I
    };
    const Case cases[] = {
        {"facing total reflectors", 0.5, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fx.fill(c.TOTAL_S11, p, p, 0.5);
        fx.fill(c.TOTAL_S12, p, q, k.a12_scale);
        fx.fill(c.TOTAL_S21, q, p, 0.5);
        for (int j = 0; j < q; ++j)
            for (int i = 0; i < q; ++i)
                c.TOTAL_S22(i, j) = i != j ? 0.0 : i == q - 1 ? k.a22_last : 0.5;
        CMatrix b11 = fx.block(), b12 = fx.block(), b21 = fx.block(), b22 = fx.block();
        for (int i = 0; i < q; ++i)
            b11(i, i) = 1.0;
        fx.fill(b12, q, r, 0.5);
        fx.fill(b21, r, q, 0.5);
        fx.fill(b22, r, r, 0.5);
        const CMatrix a11 = c.TOTAL_S11, a12 = c.TOTAL_S12, a21 = c.TOTAL_S21, a22 = c.TOTAL_S22;
        const CMatrix m21 = b21;
        int status = 0;
        GSM_CASCADE(p, q, r, b11.ref(q, q), b12.ref(q, r), b21.ref(r, q), b22.ref(r, r), status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(c.MM_MESSAGE, "Singular junction matrix in the cascade");
        EXPECT_EQ(c.TOTAL_S11.a, a11.a);
        EXPECT_EQ(c.TOTAL_S12.a, a12.a);
        EXPECT_EQ(c.TOTAL_S21.a, a21.a);
        EXPECT_EQ(c.TOTAL_S22.a, a22.a);
        EXPECT_EQ(b21.a, m21.a);  // the module's own blocks are never written
    }
}

}  // namespace
}  // namespace zoral

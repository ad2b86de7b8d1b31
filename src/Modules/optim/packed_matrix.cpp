// packed_matrix.cpp — Cholesky factor, (generalised) inverse and listing of packed symmetric
// matrices, used by the simplex minimiser's quadratic-surface fit.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "optim/simplex.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// 0-based position of element (i, j), i >= j, 1-based indices.
inline int pk(int i, int j) { return i * (i - 1) / 2 + j - 1; }

}  // namespace

void CHOLESKY_PACKED(const double* a, int k, double* u, int& nullity, int& fault, double& rmax, double* r)
{
    constexpr double eta = 1e-16;  // relative accuracy of the arithmetic
    if (k < 1) {
        fault = 1;
        return;
    }
    nullity = 0;
    rmax = eta;
    r[0] = eta;
    // U(i, c), i <= c, lives at pk(c, i), the same place as A(c, i) of the lower triangle.
    for (int c = 1; c <= k; ++c) {
        double rsq = 0.0;
        for (int i = 1; i <= c; ++i) {
            double w = a[pk(c, i)];
            if (i == c)
                rsq = (w * eta) * (w * eta);
            for (int l = 1; l < i; ++l) {
                const double ulc = u[pk(c, l)];
                w -= u[pk(i, l)] * ulc;
                if (i == c) {
                    const double e = ulc * ulc * r[l - 1];
                    rsq += e * e;
                }
            }
            if (i < c) {
                const double uii = u[pk(i, i)];
                if (uii != 0.0) {
                    u[pk(c, i)] = w / uii;
                } else {
                    u[pk(c, i)] = 0.0;
                    // a zero pivot with a non-zero coupling beyond the rounding: not semi-definite
                    if (std::fabs(w) > std::fabs(rmax * a[pk(c, i)])) {
                        fault = 2;
                        return;
                    }
                }
            } else {
                rsq = std::sqrt(rsq);
                if (std::fabs(w) > 5.0 * rsq) {
                    if (w < 0.0) {
                        fault = 2;
                        return;
                    }
                    u[pk(c, c)] = std::sqrt(w);
                    r[c - 1] = rsq / w;
                    if (r[c - 1] > rmax)
                        rmax = r[c - 1];
                } else {
                    u[pk(c, c)] = 0.0;
                    r[c - 1] = 0.0;
                    ++nullity;
                }
            }
        }
    }
    fault = 0;
}

void SYMMETRIC_INVERSE(const double* a, int k, double* c, double* w, int& nullity, int& fault, double& rmax)
{
    if (k < 1) {
        fault = 1;
        return;
    }
    CHOLESKY_PACKED(a, k, c, nullity, fault, rmax, w);
    if (fault != 0)
        return;
    // V = U^-1 over the non-null pivots (U restricted to them stays triangular and regular), then
    // A^-1 = V V^T; null pivots leave zero rows and columns.
    std::vector<double> v(static_cast<std::size_t>(k) * k, 0.0);  // V(i, j) at (j-1)*k + i-1
    auto U = [&](int i, int j) { return c[pk(j, i)]; };           // i <= j
    for (int j = k; j >= 1; --j) {
        if (U(j, j) == 0.0)
            continue;
        v[(j - 1) * k + j - 1] = 1.0 / U(j, j);
        for (int i = j - 1; i >= 1; --i) {
            if (U(i, i) == 0.0)
                continue;
            double s = 0.0;
            for (int l = i + 1; l <= j; ++l)
                s += U(i, l) * v[(j - 1) * k + l - 1];
            v[(j - 1) * k + i - 1] = -s / U(i, i);
        }
    }
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) {
            double s = 0.0;
            for (int l = i; l <= k; ++l)
                s += v[(l - 1) * k + i - 1] * v[(l - 1) * k + j - 1];
            c[pk(i, j)] = s;
        }
}

void PRINT_PACKED_MATRIX(const double* a, int k)
{
    for (int first = 1; first <= k; first += 6) {
        const int last = std::min(first + 5, k);
        for (int i = first; i <= k; ++i) {
            std::string line = " ";
            for (int j = first; j <= std::min(last, i); ++j)
                line += fmt::g_field(a[pk(i, j)], 13, 5, fmt::kListingStyle);
            std::cout << line << '\n';
        }
    }
    std::cout.flush();
}

}  // namespace zoral

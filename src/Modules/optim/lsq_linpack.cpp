// lsq_linpack.cpp — LU factorisation, solve and condition estimate (Cline, Moler, Stewart and
// Wilkinson's estimator as in LINPACK), used to decide how many stored points the fit may use.
#include "optim/lsq_linpack.h"

#include <algorithm>
#include <cmath>

#include "util/linalg/lapack.h"

namespace zoral {
namespace {

// Column-major view with 1-based indices: with ld = 3, element (2,3) is p[7]. The operator is
// const yet returns a writable reference, so a const M still changes the matrix.
struct M {
    double* p;
    int ld;
    double& operator()(int i, int j) const { return p[(i - 1) + static_cast<long>(j - 1) * ld]; }
};

}  // namespace

// Leaves U on and above the diagonal and the negated multipliers below it, which is why the
// solvers add multiples where elimination would subtract.
void DGEFA(double* ap, int lda, int n, int* ipvt, int& info)
{
    const M a{ap, lda};
    info = 0;
    for (int k = 1; k <= n - 1; ++k) {
        // iamax counts from 1 within the part of the column starting at row k, so k - 1 turns its
        // result into a row number. Taking the largest entry keeps the multipliers at magnitude 1
        // or less.
        const int l = k - 1 + la::iamax(n - k + 1, &a(k, k), 1);
        ipvt[k - 1] = l;
        // The column is zero from row k down, so there is nothing to eliminate and no pivot to
        // divide by.
        if (a(l, k) == 0.0) {
            info = k;
            continue;
        }
        if (l != k)
            std::swap(a(l, k), a(k, k));
        la::scal(n - k, -1.0 / a(k, k), &a(k + 1, k), 1);
        // The exchange is applied only to columns right of k; multipliers stored earlier stay
        // where they were. The solvers must therefore alternate exchange and elimination step by
        // step, not permute b beforehand.
        for (int j = k + 1; j <= n; ++j) {
            const double t = a(l, j);
            if (l != k) {
                a(l, j) = a(k, j);
                a(k, j) = t;
            }
            la::axpy(n - k, t, &a(k + 1, k), 1, &a(k + 1, j), 1);
        }
    }
    // The last step exchanges nothing, but DGECO reads ipvt for every k up to n.
    ipvt[n - 1] = n;
    if (a(n, n) == 0.0)
        info = n;
}

void DGESL(const double* ap, int lda, int n, const int* ipvt, double* b, int job)
{
    const M a{const_cast<double*>(ap), lda};
    if (job == 0) {
        for (int k = 1; k <= n - 1; ++k) {
            const int l = ipvt[k - 1];
            const double t = b[l - 1];
            if (l != k) {
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
            la::axpy(n - k, t, &a(k + 1, k), 1, &b[k], 1);
        }
        for (int k = n; k >= 1; --k) {
            b[k - 1] /= a(k, k);
            la::axpy(k - 1, -b[k - 1], &a(1, k), 1, b, 1);
        }
        return;
    }
    // The transposed system reverses the order: U^T forwards first, then L^T backwards, with each
    // exchange after its dot product.
    for (int k = 1; k <= n; ++k) {
        const double t = la::dot(k - 1, &a(1, k), 1, b, 1);
        b[k - 1] = (b[k - 1] - t) / a(k, k);
    }
    for (int k = n - 1; k >= 1; --k) {
        b[k - 1] += la::dot(n - k, &a(k + 1, k), 1, &b[k], 1);
        const int l = ipvt[k - 1];
        if (l != k)
            std::swap(b[l - 1], b[k - 1]);
    }
}

void DGECO(double* ap, int lda, int n, int* ipvt, double& rcond, double* zp)
{
    const M a{ap, lda};
    auto z = [&](int i) -> double& { return zp[i - 1]; };
    // The norm has to be taken before DGEFA overwrites the matrix.
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, la::asum(n, &a(1, j), 1));
    int info = 0;
    DGEFA(ap, lda, n, ipvt, info);

    // Solve U^T w = e, the signs of e chosen to make w grow.
    double ek = 1.0;
    for (int j = 1; j <= n; ++j)
        z(j) = 0.0;
    for (int k = 1; k <= n; ++k) {
        if (z(k) != 0.0)
            ek = std::copysign(ek, -z(k));
        // Scaling ek and z together keeps the quotient at magnitude 1 or less. With z(k) = 3 and
        // pivot 2, ek turns to -1, the difference is -4 and s = 0.5, so wk becomes -1.
        if (std::fabs(ek - z(k)) > std::fabs(a(k, k))) {
            const double s = std::fabs(a(k, k)) / std::fabs(ek - z(k));
            la::scal(n, s, zp, 1);
            ek *= s;
        }
        double wk = ek - z(k), wkm = -ek - z(k);
        double s = std::fabs(wk), sm = std::fabs(wkm);
        if (a(k, k) != 0.0) {
            wk /= a(k, k);
            wkm /= a(k, k);
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        for (int j = k + 1; j <= n; ++j) {
            // sm must read z(j) before the next line updates it with wk. If the other sign wins,
            // adding the difference wkm - wk corrects that update.
            sm += std::fabs(z(j) + wkm * a(k, j));
            z(j) += wk * a(k, j);
            s += std::fabs(z(j));
        }
        if (s < sm) {
            const double t = wkm - wk;
            wk = wkm;
            for (int j = k + 1; j <= n; ++j)
                z(j) += t * a(k, j);
        }
        z(k) = wk;
    }
    la::scal(n, 1.0 / la::asum(n, zp, 1), zp, 1);

    // Solve L^T y = w.
    for (int k = n; k >= 1; --k) {
        if (k < n)
            z(k) += la::dot(n - k, &a(k + 1, k), 1, &z(k + 1), 1);
        if (std::fabs(z(k)) > 1.0)
            la::scal(n, 1.0 / std::fabs(z(k)), zp, 1);
        const int l = ipvt[k - 1];
        std::swap(z(l), z(k));
    }
    la::scal(n, 1.0 / la::asum(n, zp, 1), zp, 1);
    // Up to here only the direction of z mattered; from now on each scaling is also multiplied
    // into ynorm.
    double ynorm = 1.0;

    // Solve L v = y.
    for (int k = 1; k <= n; ++k) {
        const int l = ipvt[k - 1];
        const double t = z(l);
        z(l) = z(k);
        z(k) = t;
        if (k < n)
            la::axpy(n - k, t, &a(k + 1, k), 1, &z(k + 1), 1);
        if (std::fabs(z(k)) > 1.0) {
            const double s = 1.0 / std::fabs(z(k));
            la::scal(n, s, zp, 1);
            ynorm *= s;
        }
    }
    double s = 1.0 / la::asum(n, zp, 1);
    la::scal(n, s, zp, 1);
    ynorm *= s;

    // Solve U z = v.
    for (int k = n; k >= 1; --k) {
        // Limits the quotient to 1 in magnitude. A zero pivot under a nonzero z(k) makes sc zero,
        // and with it ynorm and rcond.
        if (std::fabs(z(k)) > std::fabs(a(k, k))) {
            const double sc = std::fabs(a(k, k)) / std::fabs(z(k));
            la::scal(n, sc, zp, 1);
            ynorm *= sc;
        }
        if (a(k, k) != 0.0)
            z(k) /= a(k, k);
        else
            z(k) = 1.0;
        la::axpy(k - 1, -z(k), &a(1, k), 1, zp, 1);
    }
    s = 1.0 / la::asum(n, zp, 1);
    la::scal(n, s, zp, 1);
    ynorm *= s;
    rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

}  // namespace zoral

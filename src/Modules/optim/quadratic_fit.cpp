// quadratic_fit.cpp — the simplex minimiser's quadratic-surface fit: second derivatives from the
// vertices and edge midpoints of the final simplex, the quadratic's minimum and the variances.
// Algorithm: the quadratic-surface fit of the final simplex from the appendix of J. A. Nelder and
// R. Mead, "A simplex method for function minimization", Computer Journal 7 (1965) 308-313.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "optim/simplex_run.h"
#include "util/fortran_format.h"

namespace zoral::simplex_detail {
namespace {

inline int pk(int i, int j) { return i * (i - 1) / 2 + j - 1; }  // packed (i, j), j <= i, 1-based
inline double packed(const std::vector<double>& a, int i, int j) { return i >= j ? a[pk(i, j)] : a[pk(j, i)]; }

void write_point(std::span<const double> p)
{
    std::string line = " ";
    for (std::size_t j = 0; j < p.size(); ++j) {
        if (j > 0 && j % 6 == 0) {
            std::cout << line << '\n';
            line = " ";
        }
        line += fmt::g_field(p[j], 13, 5, fmt::kListingStyle);
    }
    std::cout << line << '\n';
}

}  // namespace

FitOutcome fit_quadratic_surface(SimplexRun& run, double& fvalue, double fit_threshold, std::span<double> variances)
{
    const int n = run.n, m = run.m;
    const bool report = run.print_every >= 0;
    std::span<double> x = run.x;
    auto& h = run.h;
    const int start_count = run.evaluations;
    std::vector<double> point(n);
    double dummy = 0.0;
    // Every evaluation of the stage ends the run silently when the budget or the stop flag says so.
    auto eval = [&](double& value) { return run.evaluate(point.data(), value, Progress::silent, dummy); };
    auto ended = [&] {
        fvalue = run.best_value;
        return FitOutcome::ended;
    };

    if (report)
        std::cout << "\n Fitting quadratic surface about supposed minimum\n\n";

    // Push vertices whose value is too close to the centroid's outwards, so that the differences
    // below are not swamped by rounding.
    double hmin = fvalue;
    for (int i = 0; i <= m; ++i) {
        double* v = run.vert(i);
        while (std::fabs(h[i] - fvalue) < fit_threshold) {
            for (int j = 0; j < n; ++j)
                if (run.step[j] != 0.0)
                    v[j] += v[j] - x[j];
            point.assign(v, v + n);
            if (eval(h[i]))
                return ended();
            if (h[i] < hmin) {
                hmin = h[i];
                if (report)
                    run.progress_line(v, h[i]);
            }
        }
    }

    const double a0 = h[0];
    std::vector<double> a(m), bmat(static_cast<std::size_t>(m) * (m + 1) / 2);
    auto midpoint = [&](int p, int q) {
        const double *vp = run.vert(p), *vq = run.vert(q);
        for (int j = 0; j < n; ++j)
            point[j] = 0.5 * (vp[j] + vq[j]);
    };
    for (int i = 1; i <= m; ++i) {
        midpoint(0, i);
        if (eval(a[i - 1]))
            return ended();
    }
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j < i; ++j) {
            midpoint(i, j);
            double s = 0.0;
            if (eval(s))
                return ended();
            bmat[pk(i, j)] = 2.0 * (a0 - a[i - 1] - a[j - 1] + s);
        }
    for (int i = 1; i <= m; ++i)
        bmat[pk(i, i)] = 2.0 * (a0 - 2.0 * a[i - 1] + h[i]);
    for (int i = 1; i <= m; ++i)
        a[i - 1] = 2.0 * a[i - 1] - 0.5 * (h[i] + 3.0 * a0);

    const double* p0 = run.vert(0);
    std::vector<double> q(static_cast<std::size_t>(m) * n);  // Q(i, j) at (i-1)*n + j-1
    for (int i = 1; i <= m; ++i)
        for (int j = 0; j < n; ++j)
            q[(i - 1) * n + j] = run.vert(i)[j] - p0[j];

    std::vector<double> w(std::max(m, n));
    int nullity = 0, fault = 0;
    double rmax = 0.0;
    SYMMETRIC_INVERSE(bmat.data(), m, bmat.data(), w.data(), nullity, fault, rmax);
    if (fault != 0) {
        if (report)
            std::cout << "\n MATRIX OF ESTIMATED SECOND DERIVATIVES NOT +VE DEFN.\n"
                         " MINIMUM PROBABLY NOT FOUND\n\n";
        run.fault = 2;
        std::cout << '\n' << std::string(10, ' ') << "Search restarting\n\n";
        std::cout.flush();
        return FitOutcome::restart;
    }
    const int rank = m - nullity;

    std::vector<double> t(std::max(m, n));
    for (int i = 1; i <= m; ++i) {
        double s = 0.0;
        for (int j = 1; j <= m; ++j)
            s += packed(bmat, i, j) * a[j - 1];
        t[i - 1] = s;
    }
    double ymin = a0;
    for (int i = 0; i < m; ++i)
        ymin -= t[i] * a[i];
    std::vector<double> pmin(n);
    for (int j = 0; j < n; ++j) {
        double s = p0[j];
        for (int i = 0; i < m; ++i)
            s -= t[i] * q[i * n + j];
        pmin[j] = s;
    }
    if (report) {
        std::cout << " Minimum of quadratic surface =" << fmt::g_field(ymin, 14, 6, fmt::kListingStyle) << " at\n";
        write_point(pmin);
        std::cout << " IF THIS DIFFERS BY MUCH FROM THE MINIMUM ESTIMATED FROM THE MINIMIZATION,\n"
                     " THE MINIMUM MAY BE FALSE &/OR THE INFORMATION MATRIX MAY BE INACCURATE\n\n";
    }

    // VC = 1/2 Q^T B^-1 Q: with B holding half the second derivatives along the edges, this is
    // the inverse Hessian, the variance-covariance estimate of the variables.
    std::vector<double> vc(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            double s = 0.0;
            for (int l = 1; l <= m; ++l)
                s += packed(bmat, j, l) * q[(l - 1) * n + i - 1] * 0.5;
            t[j - 1] = s;
        }
        for (int j = i; j <= n; ++j) {
            double s = 0.0;
            for (int l = 1; l <= m; ++l)
                s += t[l - 1] * q[(l - 1) * n + j - 1];
            vc[pk(j, i)] = s;
        }
    }
    for (int i = 1; i <= n; ++i)
        variances[i - 1] = vc[pk(i, i)];

    fvalue = run.best_value;
    for (int j = 0; j < n; ++j)
        x[j] = run.best_point[j];
    run.fault = 0;
    if (!report)
        return FitOutcome::done;

    std::cout << " Rank of information matrix =" << fmt::i_field(rank, 3) << "\n Inverse of information matrix:-\n";
    PRINT_PACKED_MATRIX(vc.data(), n);
    std::cout << "\n If the function minimized was -LOG(LIKELIHOOD),\n"
                 " this is the covariance matrix of the parameters.\n"
                 " If the function was a sum of squares of residuals,\n"
                 " this matrix must be multiplied by twice the estimated residual variance\n"
                 " to obtain the covariance matrix.\n\n";
    // The information matrix: the inverse of the leading m x m block, listed with order n.
    std::vector<double> info(vc.size(), 0.0);
    std::copy(vc.begin(), vc.begin() + static_cast<long>(m) * (m + 1) / 2, info.begin());
    SYMMETRIC_INVERSE(info.data(), m, info.data(), w.data(), nullity, run.fault, rmax);
    std::cout << " INFORMATION MATRIX:-\n\n";
    PRINT_PACKED_MATRIX(info.data(), n);
    for (int i = 1; i <= n; ++i) {
        double& d = vc[pk(i, i)];
        d = d > 0.0 ? 1.0 / std::sqrt(d) : 0.0;
        for (int j = 1; j < i; ++j)
            vc[pk(i, j)] *= d * vc[pk(j, j)];
    }
    for (int i = 1; i <= n; ++i)
        if (vc[pk(i, i)] != 0.0)
            vc[pk(i, i)] = 1.0;
    std::cout << "\n CORRELATION MATRIX:-\n";
    PRINT_PACKED_MATRIX(vc.data(), n);
    std::cout << "\n A further" << fmt::i_field(run.evaluations - start_count, 4)
              << " function evaluations have been used\n\n";
    std::cout.flush();
    return FitOutcome::done;
}

}  // namespace zoral::simplex_detail

// lsq_fit.cpp — Levenberg-Marquardt least squares on the normal equations, with a forward-
// difference Jacobian kept up to date by Broyden rank-one updates between differencings, and the
// damped normal matrix solved by LAPACK's packed Cholesky factorisation.
#include "util/lsq_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/report/kav_lsi.h"
#include "util/linalg/lapack.h"
#include "util/units.h"

namespace zoral {
namespace {

// Minimises the sum of squares of m model values over n parameters. LEAST_SQUARE_OPT runs a state
// machine: build a Jacobian, form the normal equations, solve the damped system for a trial step,
// then accept or reject the trial. Acceptance moves the current point and usually updates the
// Jacobian cheaply; rejection raises the damping or asks for a fresh Jacobian. The matrices live
// in one static workspace that must be sized by prepare before use, while the current point stays
// in local vectors until it is copied out. The upper-case wrappers add handling of empty input to
// the lapack.h calls.
constexpr std::string_view kRoutine = "LEAST_SQUARE_OPT";

// Kept from call to call: grown when a call needs more, reused otherwise.
struct LsqWork {
    bool made = false;
    double relative_step = 1e-6;  // forward-difference step relative to max(|x_j|, 0.1)
    std::vector<double> jac, a, b, g, s, d, xp, fp, f_old;
};

// One instance serves every call, so two fits must not be in progress at once, including one
// started from inside a model function.
LsqWork& work()
{
    static LsqWork w;
    return w;
}

bool prepare(int m, int n)
{
    LsqWork& w = work();
    const std::size_t mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
    const std::size_t packed = nn * (nn + 1) / 2;
    try {
        // All arrays are sized together, so jac holds fp.size() * xp.size() elements and needs no
        // test of its own. They may be longer than the present m and n, which is why later code
        // copies by count and not up to end().
        if (!w.made || nn > w.xp.size() || mm > w.fp.size() || packed > w.a.size()) {
            w.jac.assign(mm * nn, 0.0);
            w.a.assign(packed, 0.0);
            w.b.assign(packed, 0.0);
            w.g.assign(nn, 0.0);
            w.s.assign(nn, 0.0);
            w.d.assign(nn, 0.0);
            w.xp.assign(nn, 0.0);
            w.fp.assign(mm, 0.0);
            w.f_old.assign(mm, 0.0);
            w.made = true;
        }
    } catch (const std::bad_alloc&) {
        // Drops a partly grown set, so the next call starts again from empty arrays.
        w = LsqWork{};
        return false;
    }
    return true;
}

// A real in Fortran's E18.10 form: mantissa in [0.1, 1), as in "  0.1000000000E-02".
std::string e_format(double v)
{
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.9e", std::fabs(v));  // d.ddddddddde+XX
    std::string text = digits;
    const auto e = text.find('e');
    // NaN and infinity print without an exponent and become a field of asterisks.
    if (e == std::string::npos)
        return std::string(18, '*');
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
    // Moving the point one place left raises the exponent by one: 0.00123 prints as
    // 1.230000000e-03 and becomes 0.1230000000E-02. Zero is the exception and keeps exponent 0.
    int exponent = std::stoi(text.substr(e + 1)) + 1;
    if (v == 0.0)
        exponent = 0;
    char exp_text[16];
    if (std::abs(exponent) <= 99)
        std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    else
        std::snprintf(exp_text, sizeof exp_text, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string out = std::string(v < 0.0 ? "-" : "") + "0." + mantissa + exp_text;
    if (out.size() < 18)
        out.insert(0, 18 - out.size(), ' ');
    return out;
}

void trace_line(int t, double lambda, double s_new, double s_old)
{
    char count[16];
    std::snprintf(count, sizeof count, "%3d", t);
    std::string line = std::string("IT:") + (t > 999 ? "***" : count) + " AM=" + e_format(lambda) +
                       " XSQ=" + e_format(s_new) + " XSQ1=" + e_format(s_old);
    line.resize(std::min<std::size_t>(line.find_last_not_of(' ') + 1, 80));
    KAV_LSI_WRITE_OUT(line);
}

double sum_of_squares(const std::vector<double>& f, int m) { return la::dot(m, f.data(), 1, f.data(), 1); }

}  // namespace

// Overwrites ap with its factor. An info above 0 means the matrix is not positive definite, which
// the fit answers with a new Jacobian or more damping; an empty matrix counts as success.
void PACKED_CHOLESKY_FACTOR(double* ap, int n, int& info)
{
    info = n < 1 ? 0 : la::packed_cholesky_factor(la::Uplo::upper, n, ap);
}

void PACKED_CHOLESKY_SOLVE(const double* ap, int n, double* b)
{
    if (n < 1)
        return;
    const int info = la::packed_cholesky_solve(la::Uplo::upper, n, ap, b, 1, n);
    (void)info;  // only argument errors give a non-zero info here
}

double VECTOR_DOT(int n, const double* x, int incx, const double* y, int incy) { return la::dot(n, x, incx, y, incy); }

void VECTOR_ADD_SCALED(int n, double a, const double* x, int incx, double* y, int incy)
{
    if (n <= 0 || a == 0.0)
        return;
    la::axpy(n, a, x, incx, y, incy);
}

// On entry info == 1 turns the trace on; on return it holds the reason for stopping: 1 small step,
// 2 zero or relatively unchanged sum, 3 absolutely unchanged sum, 4 damping exhausted, 5 trial
// limit, 6 stopped by the model, 7 stagnation. A bad size or failed workspace allocation sets ierr
// to 1 and leaves info as it was; other returns do not touch ierr.
void LEAST_SQUARE_OPT(const LsqModel& fcn, int m, int n, double xtol, double ftol, int maxit, double lambda0,
                      Strided<double> x_out, Strided<double> f_out, int& info, int& ierr)
{
    if (m < 1 || n < 1) {
        KAV_LSI_MESSAGE(kRoutine, "FATAL", "Number of values must be larger than zero");
        ierr = 1;
        return;
    }
    if (!prepare(m, n)) {
        KAV_LSI_MESSAGE(kRoutine, "FATAL", "Optimisation data cannot be allocated");
        ierr = 1;
        return;
    }
    LsqWork& w = work();
    const std::size_t nn = static_cast<std::size_t>(n), mm = static_cast<std::size_t>(m);

    // The current point and its values, contiguous for the model; copied out on every return.
    std::vector<double> x(nn), f(mm);
    // Stays false until the first evaluation succeeds, so a model that stops there leaves f_out
    // untouched.
    bool f_valid = false;
    for (int j = 1; j <= n; ++j)
        x[static_cast<std::size_t>(j - 1)] = x_out(j);
    // x and f change only on acceptance, apart from the differencing that restores x, so each exit
    // hands back the last accepted point and its values, never a rejected trial.
    auto finish = [&](int status) {
        info = status;
        for (int j = 1; j <= n; ++j)
            x_out(j) = x[static_cast<std::size_t>(j - 1)];
        if (f_valid)
            for (int i = 1; i <= m; ++i)
                f_out(i) = f[static_cast<std::size_t>(i - 1)];
    };
    auto J = [&](int i, int j) -> double& { return w.jac[static_cast<std::size_t>(i + j * m)]; };
    // Matches LAPACK's upper packed order: element (1,2) sits at 2*3/2 + 1 = 4.
    auto packed = [](int i, int j) { return static_cast<std::size_t>(j * (j + 1) / 2 + i); };  // i <= j, from 0

    double lambda = lambda0;
    const bool trace = info == 1;
    info = 0;
    int stop = 0;
    int t = 0;       // trial evaluations
    int r = 0;       // rejected trials since the normal equations were formed
    int u = 0;       // Broyden updates since the last difference Jacobian
    double c = 0.0;  // diagonal addend: 1 after a failed factorisation with a fresh Jacobian
    const int k_stagnation = std::max(maxit / 10, 10);
    const double q = std::max(1000.0 * ftol, 0.001);
    bool stagnation = false;
    // The huge start values make the first gradient look like a large fall, so the first accepted
    // step gets the full reduction of the damping.
    double gcur = 1e20, gprev = 1e20;
    double b1 = 0.0, b2 = 0.0, b3 = 0.0;

    // First evaluation.
    std::copy(x.begin(), x.end(), w.xp.begin());
    fcn(n, m, w.xp.data(), w.fp.data(), stop);
    if (stop & 1)
        return finish(6);
    double sum = sum_of_squares(w.fp, m);
    std::copy(w.fp.begin(), w.fp.begin() + m, f.begin());
    f_valid = true;
    double best = sum;

    enum class Step { jacobian, normal, trial, accept, reject } step = Step::jacobian;
    double sum_new = 0.0;
    while (true) {
        switch (step) {
        case Step::jacobian:
            for (int j = 0; j < n; ++j) {
                const double xj = x[static_cast<std::size_t>(j)];
                // The floor of 0.1 keeps the step non-zero for a parameter at 0: h is 1e-7 there,
                // and 5e-5 at x = 50. These n model calls are not counted in t.
                const double h = std::max(std::fabs(xj), 0.1) * w.relative_step;
                x[static_cast<std::size_t>(j)] = xj + h;
                fcn(n, m, x.data(), w.fp.data(), stop);
                x[static_cast<std::size_t>(j)] = xj;  // restored exactly, also when stopped
                if (stop & 1)
                    return finish(6);
                for (int i = 0; i < m; ++i)
                    J(i, j) = (w.fp[static_cast<std::size_t>(i)] - f[static_cast<std::size_t>(i)]) / h;
            }
            u = 0;
            step = Step::normal;
            break;

        case Step::normal: {
            gprev = gcur;
            const la::RealMatrixRef jm{w.jac.data(), m, n, m};
            la::gemv(la::Op::transpose, 1.0, jm, f.data(), 1, 0.0, w.g.data(), 1);  // g = J^T f
            gcur = la::nrm2(n, w.g.data(), 1);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i)
                    w.a[packed(i, j)] = la::dot(m, &J(0, i), 1, &J(0, j), 1);
            // Tested only here, so a run of rejections can carry t beyond maxit before the fit
            // stops.
            if (t >= maxit)
                return finish(5);
            for (int j = 0; j < n; ++j)
                w.d[static_cast<std::size_t>(j)] = w.a[packed(j, j)];
            r = 0;
            step = Step::trial;
            break;
        }

        case Step::trial: {
            if (t > k_stagnation && !stagnation && lambda > 20.0)
                stagnation = true;
            const std::size_t np = nn * (nn + 1) / 2;
            std::copy(w.a.begin(), w.a.begin() + static_cast<long>(np), w.b.begin());
            // Scaling by the saved diagonal makes the damping follow each parameter's own scale.
            // The c term adds lambda itself, which lifts a zero diagonal that scaling alone
            // cannot.
            for (int j = 0; j < n; ++j)
                w.b[packed(j, j)] += lambda * w.d[static_cast<std::size_t>(j)] + c * lambda;
            std::copy(w.g.begin(), w.g.begin() + n, w.s.begin());
            int factor_info = 0;
            PACKED_CHOLESKY_FACTOR(w.b.data(), n, factor_info);
            if (factor_info != 0) {
                if (u > 0) {  // the updated Jacobian may be the cause: difference it afresh
                    step = Step::jacobian;
                } else {
                    c = 1.0;
                    step = Step::reject;
                }
                break;
            }
            PACKED_CHOLESKY_SOLVE(w.b.data(), n, w.s.data());
            // s solves the damped system for +g, so the step is subtracted; the accept case relies
            // on that sign.
            for (std::size_t j = 0; j < nn; ++j)
                w.xp[j] = x[j] - w.s[j];
            fcn(n, m, w.xp.data(), w.fp.data(), stop);
            if (stop & 1)
                return finish(6);
            ++t;
            sum_new = sum_of_squares(w.fp, m);
            // b3 ends up as the best sum before the last three trials, so best - b3 is what those
            // three gained.
            b3 = b2;
            b2 = b1;
            b1 = best;
            best = std::min(best, sum_new);
            if (trace)
                trace_line(t, lambda, sum_new, sum);
            // A NaN sum fails this comparison and is rejected, and std::min above keeps the old
            // best in that case.
            if (sum_new <= sum) {
                step = Step::accept;
            } else {
                c = 0.0;
                step = Step::reject;
            }
            break;
        }

        case Step::accept: {
            if (r == 0)
                lambda *= 0.5;
            // The gradient ratio is clamped to 0.5..2. If the norm fell from 8 to 2, the ratio
            // 0.25 becomes 0.5, and with no rejection before it lambda drops from 1 to 0.25.
            if (gprev > 0.0) {
                const double rho = gcur / gprev;
                if (gcur < gprev)
                    lambda *= std::max(rho, 0.5);
                else if (gcur > gprev)
                    lambda *= std::min(rho, 2.0);
            }
            std::copy(w.xp.begin(), w.xp.begin() + n, x.begin());
            std::copy(f.begin(), f.end(), w.f_old.begin());
            std::copy(w.fp.begin(), w.fp.begin() + m, f.begin());
            // Strong damping shortens steps by itself, so a small step or change counts as
            // convergence only at low lambda.
            if (lambda <= 5.0) {
                bool small_steps = true;
                for (std::size_t j = 0; j < nn; ++j)
                    if (std::fabs(w.s[j]) / std::max(std::fabs(x[j]), 0.1) > xtol)
                        small_steps = false;
                if (small_steps)
                    return finish(1);
                if (sum_new <= 0.0)
                    return finish(2);
                const double change = std::fabs(sum_new - sum);
                if (change <= ftol * sum || change <= sum * TINY_REAL)
                    return finish(2);
                if (change < 1e-14 * std::max(sum_new, 0.1))
                    return finish(3);
            }
            sum = sum_new;
            // After a rejection, or n updates in a row, the approximate Jacobian is replaced by a
            // differenced one.
            if (u >= n || r > 0) {
                c = 0.0;
                step = Step::jacobian;
                break;
            }
            ++u;
            const double sigma = la::dot(n, w.s.data(), 1, w.s.data(), 1);
            // A zero step would divide by zero in the update below.
            if (sigma <= 0.0) {
                c = 0.0;
                step = Step::jacobian;
                break;
            }
            // Broyden's rank-one update for the step taken (x' - x = -s):
            // J := J + (df - J dx) dx^T / |dx|^2.
            for (int i = 0; i < m; ++i) {
                // With dx = -s, wi is df + J s for the row, and must be complete before the row
                // changes. For one parameter with J = 2, s = 0.5 and f going from 4 to 3.2, wi is
                // 0.2 and J becomes 2 - 0.5*0.2/0.25 = 1.6, exactly df/dx.
                double wi = f[static_cast<std::size_t>(i)] - w.f_old[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j)
                    wi += J(i, j) * w.s[static_cast<std::size_t>(j)];
                for (int j = 0; j < n; ++j)
                    J(i, j) -= w.s[static_cast<std::size_t>(j)] * wi / sigma;
            }
            c = 0.0;
            step = Step::normal;
            break;
        }

        case Step::reject: {
            ++r;
            const double lambda4 = 4.0 * lambda;
            // With a freshly differenced Jacobian only more damping can help, so the fit gives up
            // once lambda would pass 100.
            if (u == 0) {
                if (lambda4 > 100.0)
                    return finish(4);
                lambda = lambda4;
                step = Step::trial;
            } else {
                // With ftol = 1e-6, q is 0.001: at b3 = 50, a gain below 0.05 over three trials
                // ends the fit.
                if (stagnation && std::fabs(best - b3) < b3 * q)
                    return finish(7);
                if (r >= 4 || lambda4 > 100.0) {
                    // Undoes three earlier fourfold raises: from 1, lambda goes to 4, 16 and 64,
                    // and the fourth rejection gives 256/256 = 1 for the new Jacobian.
                    lambda = lambda4 / 256.0;
                    step = Step::jacobian;
                } else {
                    lambda = lambda4;
                    step = Step::trial;
                }
            }
            break;
        }
        }
    }
}

}  // namespace zoral

// simplex_minimise.cpp — SIMPLEX_MINIMISE: the Nelder-Mead search (reflection 1, expansion 2,
// contraction 0.5, shrink 0.5) with a convergence test on the spread of the vertex values.
// Algorithm: J. A. Nelder and R. Mead, "A simplex method for function minimization", Computer
// Journal 7 (1965) 308-313.
#include <cmath>
#include <iostream>
#include <string>

#include "optim/simplex.h"
#include "optim/simplex_run.h"
#include "util/fortran_format.h"

namespace zoral::simplex_detail {

// The line opens with 1 + 4 + 2 + 12 + 2 = 21 columns of count and value, which is why the
// continuation lines, one after each five coordinates, are indented by 21 blanks.
void SimplexRun::progress_line(const double* point, double value) const
{
    std::string line =
        " " + fmt::i_field(evaluations, 4) + "  " + fmt::g_field(value, 12, 5, fmt::kListingStyle) + "  ";
    for (int j = 0; j < n; ++j) {
        if (j > 0 && j % 5 == 0)
            line += "\n" + std::string(21, ' ');
        line += fmt::g_field(point[j], 11, 4, fmt::kListingStyle);
    }
    std::cout << '\n' << line << '\n';
}

// Returns true when the run must end, with the fault set and the best point already copied to x
// and fvalue, so callers only have to return. The budget is tested after the call: with
// max_evaluations = 100 the 101st evaluation is still made and recorded, and then ends the run
// with fault 1, or 5 if the objective raised its stop as well.
bool SimplexRun::evaluate(const double* point, double& value, Progress progress, double& fvalue)
{
    (*objective)(n, point, value, stop);
    ++evaluations;
    // Set-up points are all printed, cycle points only at multiples of print_every (with 10,
    // evaluations 10, 20 and so on), and silent ones not at all.
    if (print_every > 0 &&
        (progress == Progress::setup || (progress == Progress::cycle && evaluations % print_every == 0)))
        progress_line(point, value);
    // Recorded before the stop tests, so the evaluation that ends the run can still become the
    // best. On a tie the earlier point stays.
    if (!has_best || value < best_value) {
        has_best = true;
        best_value = value;
        best_point.assign(point, point + n);
    }
    const bool stopped = (stop & 1) != 0;
    if (evaluations > max_evaluations)
        fault = stopped ? 5 : 1;
    else if (stopped)
        fault = 5;
    else
        return false;
    fvalue = best_value;
    for (int j = 0; j < n; ++j)
        x[j] = best_point[j];
    return true;
}

}  // namespace zoral::simplex_detail

namespace zoral {
namespace {

using namespace simplex_detail;

void write_point(const char* label, std::span<const double> p, int digits)
{
    std::cout << label << '\n';
    std::string line = " ";
    for (std::size_t j = 0; j < p.size(); ++j) {
        if (j > 0 && j % 6 == 0) {
            std::cout << line << '\n';
            line = " ";
        }
        line += fmt::g_field(p[j], 13, digits, fmt::kListingStyle);
    }
    std::cout << line << '\n';
}

void write_value(const char* label, double v)
{
    std::cout << label << fmt::g_field(v, 14, 6, fmt::kListingStyle) << '\n';
}

}  // namespace

void SIMPLEX_MINIMISE(std::span<double> x, std::span<double> step, int n, double& fvalue, int max_evaluations,
                      int print_every, double tolerance, int check_interval, int fit_quadratic, double fit_threshold,
                      std::span<double> variances, const SimplexObjective& objective, int& fault)
{
    if (print_every > 0)
        std::cout << " Progress Report every" << fmt::i_field(print_every, 4)
                  << " function evaluations\n EVAL.   FUNC.VALUE." << std::string(10, ' ') << "PARAMETER VALUES\n";
    // Both refusals return before x and fvalue are touched. With n and check_interval both 0 the
    // answer is 4, as this test comes first.
    if (check_interval < 1) {
        fault = 4;
        return;
    }
    if (n < 1) {
        fault = 3;
        return;
    }
    fault = 0;

    SimplexRun run;
    run.n = n;
    // A view of the caller's storage, so what evaluate writes into x on ending is what the caller
    // gets back.
    run.x = x;
    run.step = step;
    run.max_evaluations = max_evaluations;
    run.print_every = print_every;
    run.objective = &objective;
    // Only variables with a non-zero step span the simplex. Steps of 0.1, 0 and 0.2 give m = 2,
    // hence three vertices, each still holding all three coordinates.
    for (int j = 0; j < n; ++j)
        if (step[j] != 0.0)
            ++run.m;
    const int m = run.m;
    if (m == 0) {  // nothing can move: one look at the start point
        int stop = 0;
        objective(n, x.data(), fvalue, stop);
        return;
    }
    run.vertex.resize(static_cast<std::size_t>(m + 1) * n);
    run.h.resize(m + 1);
    std::vector<double> centroid(n), trial(n), trial2(n);

    int cycles = 0;
    int converged_once = 0;  // the convergence flag: a first test passed, waiting for the mean
    double saved_mean = 0.0;
    // Keeps the spread found by the latest convergence test for fail_report, and is 0 until a test
    // has run.
    double rms = 0.0;
    auto& h = run.h;
    auto finish = [&] { fault = run.fault; };
    auto fail_report = [&] {
        if (print_every < 0)
            return;
        std::cout << " No. of function evaluations > " << fmt::i_field(max_evaluations, 5) << '\n';
        write_value(" RMS of function values of last simplex =", rms);
        write_point(" Best point evaluated =", x, 5);
        write_value(" Function value at best point =", fvalue);
    };

    // The evaluation count and the best point live in run, outside this loop, so the budget covers
    // all restarts together. A restart begins from x, which still holds the centroid of the last
    // simplex.
    for (;;) {  // set-up of the simplex; a failed fit comes back here with halved steps
        double* v0 = run.vert(0);
        for (int j = 0; j < n; ++j)
            v0[j] = x[j];
        // v advances only for movable variables: with steps 0.1, 0 and 0.2, vertex 1 shifts the
        // first variable and vertex 2 the third.
        for (int i = 0, v = 1; i < n; ++i) {
            if (step[i] == 0.0)
                continue;
            double* p = run.vert(v++);
            for (int j = 0; j < n; ++j)
                p[j] = v0[j];
            p[i] += step[i];
        }
        for (int v = 0; v <= m; ++v) {
            const double* p = run.vert(v);
            for (int j = 0; j < n; ++j)
                x[j] = p[j];
            if (run.evaluate(p, h[v], Progress::setup, fvalue))
                return finish();
        }

        bool converged = false;
        while (!converged) {
            ++cycles;
            int worst = 0, best = 0;
            double hmax = h[0], hmin = h[0];
            for (int v = 1; v <= m; ++v) {
                if (h[v] > hmax) {
                    hmax = h[v];
                    worst = v;
                } else if (h[v] < hmin) {
                    hmin = h[v];
                    best = v;
                }
            }
            // The mean of the m vertices other than the worst, hence the division by m and not m +
            // 1.
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int v = 0; v <= m; ++v)
                    if (v != worst)
                        s += run.vert(v)[j];
                centroid[j] = s / m;
            }
            double* pw = run.vert(worst);
            // Mirrors the worst vertex through the centroid: in one coordinate, centroid 2 and
            // worst 5 give -1.
            for (int j = 0; j < n; ++j)
                trial[j] = centroid[j] + (centroid[j] - pw[j]);
            double hr = 0.0;
            if (run.evaluate(trial.data(), hr, Progress::cycle, fvalue))
                return fail_report(), finish();

            auto take = [&](const std::vector<double>& p, double value) {
                for (int j = 0; j < n; ++j)
                    pw[j] = p[j];
                h[worst] = value;
            };
            // Better than the best vertex, so go twice as far: centroid 2 and trial -1 give 2 + 2
            // * (-3) = -4.
            if (hr < h[best]) {
                for (int j = 0; j < n; ++j)
                    trial2[j] = centroid[j] + 2.0 * (trial[j] - centroid[j]);
                double he = 0.0;
                if (run.evaluate(trial2.data(), he, Progress::cycle, fvalue))
                    return fail_report(), finish();
                // The expanded point is compared with the old best vertex, not with hr. With a
                // best of 10, hr = 4 and he = 7, the expanded point is taken; the value 4 survives
                // in the best-point record.
                if (he < h[best])
                    take(trial2, he);
                else
                    take(trial, hr);
            } else {
                // Accepting a point that beats no other vertex would leave it the worst again, and
                // the next reflection would lead straight back. Such a point goes on to
                // contraction.
                bool beats_one = false;
                for (int v = 0; v <= m; ++v)
                    if (v != worst && hr < h[v])
                        beats_one = true;
                if (beats_one) {
                    take(trial, hr);
                } else {
                    // Replacing the worst vertex first decides the side of the contraction. With
                    // centroid 2, worst 5 and trial -1, it lands at 0.5 if the trial was taken and
                    // at 3.5 if not. hmax follows, so the contracted point must match the better
                    // of the two values.
                    if (hr <= h[worst]) {
                        take(trial, hr);
                        hmax = hr;
                    }
                    for (int j = 0; j < n; ++j)
                        trial2[j] = 0.5 * pw[j] + 0.5 * centroid[j];
                    double hk = 0.0;
                    if (run.evaluate(trial2.data(), hk, Progress::cycle, fvalue))
                        return fail_report(), finish();
                    if (hk <= hmax) {
                        take(trial2, hk);
                    } else {  // shrink towards the best vertex
                        const double* pb = run.vert(best);
                        for (int v = 0; v <= m; ++v) {
                            if (v == best)
                                continue;
                            double* p = run.vert(v);
                            // Fixed variables are skipped so that their coordinates stay exactly
                            // as given.
                            for (int j = 0; j < n; ++j)
                                if (step[j] != 0.0)
                                    p[j] = 0.5 * (p[j] + pb[j]);
                            if (run.evaluate(p, h[v], Progress::cycle, fvalue))
                                return fail_report(), finish();
                        }
                    }
                }
            }

            // cycles counts from the last test, so the spread is examined once every
            // check_interval cycles.
            if (cycles < check_interval)
                continue;
            double mean = 0.0;
            for (int v = 0; v <= m; ++v)
                mean += h[v];
            mean /= (m + 1);
            double var = 0.0;
            for (int v = 0; v <= m; ++v)
                var += (h[v] - mean) * (h[v] - mean);
            rms = std::sqrt(var / (m + 1));
            // A failed test also clears the flag, so the two passes needed for convergence must
            // come from consecutive tests.
            if (rms > tolerance) {
                converged_once = 0;
                cycles = 0;
                continue;
            }
            // This centroid takes in all m + 1 vertices, unlike the one used for reflection.
            for (int j = 0; j < n; ++j) {
                if (step[j] == 0.0)
                    continue;
                double s = 0.0;
                for (int v = 0; v <= m; ++v)
                    s += run.vert(v)[j];
                x[j] = s / (m + 1);
            }
            std::vector<double> at(x.begin(), x.end());
            // fvalue serves as both the value and the result: it holds the value at the centroid
            // if the run goes on, and the best value if it ends here.
            if (run.evaluate(at.data(), fvalue, Progress::cycle, fvalue))
                return fail_report(), finish();
            if (print_every >= 0) {
                std::cout << "\n EVIDENCE OF CONVERGENCE\n";
                write_point(" Centroid of last simplex =", x, 5);
                write_value(" Function value at centroid =", fvalue);
            }
            // Convergence needs a second pass whose mean has moved by less than the tolerance.
            // With 0.001, means of 2.5 and then 2.5004 converge, while 2.5 and then 2.503 store
            // the new mean and wait for another test.
            if (converged_once == 0 || std::fabs(saved_mean - mean) >= tolerance) {
                converged_once = 1;
                saved_mean = mean;
                cycles = 0;
                continue;
            }
            converged = true;
        }

        if (print_every >= 0) {
            std::cout << "\n Minimum found after" << fmt::i_field(run.evaluations, 5) << " function evaluations\n";
            write_point(" Minimum at", x, 6);
            write_value(" Function value at minimum =", fvalue);
        }
        // Without a fit the best point ever evaluated is returned, which can lie below the
        // centroid value just reported.
        if (fit_quadratic < 1) {
            fvalue = run.best_value;
            for (int j = 0; j < n; ++j)
                x[j] = run.best_point[j];
            fault = 0;
            return;
        }
        const FitOutcome outcome = fit_quadratic_surface(run, fvalue, fit_threshold, variances);
        if (outcome != FitOutcome::restart)
            return finish();
        // Halves the caller's array, which run.step also views. A zero step stays zero, so the
        // fixed variables remain fixed.
        for (int j = 0; j < n; ++j)
            step[j] *= 0.5;
    }
}

}  // namespace zoral

// optim_objective.cpp — the objective of a run: parameters into the model, every source analysed,
// the goals' residuals gathered, a forward-difference Jacobian when asked; the scalar measure with
// the best point seen; the adapters for the four optimisers; the per-evaluation monitor.
#include <chrono>
#include <cmath>

#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/name_aliases.h"
#include "optim/genetic_algorithm.h"

namespace zoral {
namespace {

// Every source analysed on its frequency subset; false when an analysis failed.
bool analyse_sources()
{
    const auto start = std::chrono::steady_clock::now();
    struct Clock {
        std::chrono::steady_clock::time_point start;
        ~Clock()
        {
            optim_run().analysis_seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    } clock{start};
    bool ok = true;
    for (int source : optim_run().sources) {
        std::string name, cls;
        int st = 0;
        OM_GET_NAME(source, name, st);
        if (st == 0)
            OM_GET_CLASS(source, cls, st);
        OM_CLASS_MESSAGE(source, name, cls, "activate_freq_sub_set", 'O', st);
        int modes = 0, deactivate = 0;
        OM_CLASS_MESSAGE(source, name, cls, "get_modes", 'O', modes);
        OM_CLASS_MESSAGE(source, name, cls, "deactivate_freq_sub_set", 'O', deactivate);
        if (modes != 0 || deactivate != 0)
            ok = false;
        if (!ok)
            return false;
    }
    return true;
}

// The goals' residuals into r (m) and their goal values into g; false when a goal failed.
bool gather_residuals(double* r, std::vector<double>& g)
{
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double>& all = run.work;
    all.assign(static_cast<std::size_t>(run.m), 0.0);
    g.resize(static_cast<std::size_t>(run.m));
    const std::vector<int>& goals = run.manager->goals;
    for (std::size_t j = 0; j < goals.size(); ++j) {
        int st = 0;
        OPTIM_GOALS_GET_ALL_RESIDUALS(goals[j], run.slice_first[j], run.slice_first[j] + run.slice_count[j] - 1, all, g,
                                      st);
        if (st != 0)
            return false;
    }
    std::copy(all.begin(), all.end(), r);
    return true;
}

}  // namespace

double opt_manager_scalar_value(int measure, const double* r, int m)
{
    double value = 0.0;
    if (measure != optim_code::measure_minmax) {
        for (int i = 0; i < m; ++i)
            value += r[i] * r[i];
    } else {
        for (int i = 0; i < m; ++i)
            value = std::max(value, r[i]);
    }
    return value;
}

void opt_manager_hold_in_bounds(std::vector<double>& x)
{
    const OPTIM_RUN_STATE& run = optim_run();
    for (std::size_t i = 0; i < x.size() && i < run.lower.size() && i < run.upper.size(); ++i)
        x[i] = std::min(std::max(x[i], run.lower[i]), run.upper[i]);
}

FiniteDifferenceStep opt_manager_difference_step(double x, double h, double lower, double upper)
{
    if (upper - x > h)
        return {h, true};
    if (x - h >= lower)
        return {h, false};
    // The step is longer than the room on either side (a large derivative accuracy, or bounds close
    // together): it is cut to the larger room, so that the probe stays inside the bounds.
    return upper - x >= x - lower ? FiniteDifferenceStep{upper - x, true} : FiniteDifferenceStep{x - lower, false};
}

double OPT_MANAGER_OBJ_MEASURE(int n, int m, const double* x, double* r, const double* g)
{
    OPTIM_RUN_STATE& run = optim_run();
    double value = 0.0;
    if (run.objective_measure == optim_code::measure_minmax) {
        value = -1e99;
        for (int i = 0; i < m; ++i)
            value = std::max(value, r[i]);
    } else {
        // One-sided: a goal that is met contributes nothing.
        for (int i = 0; i < m; ++i) {
            r[i] = std::max(r[i], 0.0);
            value += r[i] * r[i];
        }
        value = std::sqrt(value);
    }
    run.newest_best = value < run.best && !run.ga_unranked;  // a tie keeps the earlier point
    if (run.newest_best) {
        run.best = value;
        run.best_x.assign(x, x + n);
        run.best_r.assign(r, r + m);
        run.best_goal_values.assign(g, g + m);
    }
    return value;
}

void OPT_MANAGER_OBJFUNC_VECTOR(int n, int m, double* x, double* J, int ldj, double* f, bool& flag)
{
    constexpr std::string_view routine = "OPT_MANAGER_OBJFUNC_VECTOR";
    OPTIM_RUN_STATE& run = optim_run();
    const bool values_only = flag;
    bool stop = false;
    run.objective_called = true;
    auto stop_exit = [&] {
        flag = true;
        run.iteration_limit = 0;
        std::fill(f, f + m, 0.0);
    };
    auto failure_exit = [&](std::string_view text) {
        run.evaluation_failed = true;
        if (lsi().break_requested) {  // the break arrived while an analysis ran, which it ended
            lsi().break_requested = false;
            run.user_break = true;
        }
        OM_OBJECT_MESSAGE(run.manager_number, routine, "WARNING", text);
        stop_exit();
    };
    if (run.evaluations == 0) {
        run.iteration = -1;
        run.best = 1e99;
        std::fill(run.goal_values.begin(), run.goal_values.end(), 0.0);
        OPT_MANAGER_MONITOR(-1, n, x, m, f, run.best, stop);
        run.iteration = 0;
        if (stop)
            return stop_exit();
    }
    // A stop that arrived after the last look (while the progress went out, or while the optimiser
    // chose this point) ends the run before another evaluation starts.
    auto stopped_before_evaluation = [&] {
        if (!opt_manager_stop_requested())
            return false;
        lsi().break_requested = false;
        run.user_break = true;
        stop_exit();
        return true;
    };
    if (run.evaluations > 0 && stopped_before_evaluation())
        return;
    // Every point is evaluated inside the variables' bounds, whatever step the optimiser took: a
    // trial point past a bound (by rounding, or by the optimiser's own step) is held at that bound,
    // so that neither the model nor the best point ever leaves what the user allowed.
    std::vector<double> p(x, x + n);
    opt_manager_hold_in_bounds(p);
    std::vector<double> xv = p;
    int st = 0;
    OPTIM_VARIABLES_SET_PARAMS(run.manager->variables, n, xv, false, st);
    if (st != 0)
        return failure_exit("Updating of optim. params. failed - optimisation stopped!");
    if (!analyse_sources())
        return failure_exit("Error during analysis - optimisation stopped!");
    if (!gather_residuals(f, run.goal_values))
        return failure_exit("Residuals evaluation failed - optimisation stopped!");
    const double value = OPT_MANAGER_OBJ_MEASURE(n, m, p.data(), f, run.goal_values.data());
    if (run.iteration == 0) {
        run.initial = value;
        run.start_r.assign(f, f + m);
        run.start_goal_values = run.goal_values;
        // A genetic algorithm starts from a random member of its population, not from the design:
        // its start parameters are that first point, the one the initial objective and the initial
        // goal values belong to.
        if (run.algorithm == optim_code::genetic_algorithm)
            run.start_x = p;
    }
    ++run.evaluations;
    OPT_MANAGER_MONITOR(run.iteration, n, p.data(), m, f, value, stop);
    if (stop || run.iteration >= run.evaluation_limit) {
        run.limit_reached = run.iteration >= run.evaluation_limit;
        return stop_exit();
    }
    ++run.iteration;
    if (values_only) {
        flag = false;
        run.evaluation_failed = false;
        return;
    }
    // Forward differences, one parameter at a time; only the perturbed parameter is written.
    for (int j = 0; j < n; ++j) {
        if (stopped_before_evaluation())
            return;
        const double keep = p[j];
        const FiniteDifferenceStep step = opt_manager_difference_step(keep, run.h[j], run.lower[j], run.upper[j]);
        p[j] = step.forward ? keep + step.h : keep - step.h;
        xv = p;
        OPTIM_VARIABLES_SET_PARAMS(run.manager->variables, n, xv, false, st, j + 1);
        if (st != 0)
            return failure_exit("Updating of optim. params. failed - optimisation stopped!");
        if (!analyse_sources())
            return failure_exit("Error during analysis - optimisation stopped!");
        std::vector<double> probe_goals;
        if (!gather_residuals(run.probe.data(), probe_goals))
            return failure_exit("Residuals evaluation failed - optimisation stopped!");
        const double probe_value = OPT_MANAGER_OBJ_MEASURE(n, m, p.data(), run.probe.data(), probe_goals.data());
        run.goal_values = probe_goals;
        for (int i = 0; i < m; ++i)
            J[static_cast<std::size_t>(j) * ldj + i] =
                step.forward ? (run.probe[i] - f[i]) / step.h : (f[i] - run.probe[i]) / step.h;
        ++run.evaluations;
        // A probe may become the best point, which the run reports: the log lists it under the
        // number of the point it probes, after that point's line.
        if (run.manager->iteration_log &&
            OPTIM_MANAGER_ITER_LOG(2, run.iteration - 1, n, p.data(), probe_value, run.newest_best) != 0)
            return stop_exit();
        p[j] = keep;
    }
    if (run.iteration == 1) {
        const bool one_sided = run.objective_measure != optim_code::measure_minmax;
        for (int i = 0; i < m; ++i) {
            // A residual the one-sided measure has set to 0 (a goal met, or the half of a target pair
            // on the right side) has no gradient by construction: only the active ones tell.
            if (one_sided && f[i] <= 0.0)
                continue;
            double norm = 0.0;
            for (int j = 0; j < n; ++j)
                norm += J[static_cast<std::size_t>(j) * ldj + i] * J[static_cast<std::size_t>(j) * ldj + i];
            if (std::sqrt(norm) < 4.4e-14) {
                KAV_LSI_ADD_LINE("Consider increasing Derivative Accuracy!");
                KAV_LSI_MESSAGE("OPT_MAN_OBJ_FUNC", "WARNING",
                                "A goal function has very small gradient at initial horn parameters. ");
                break;
            }
        }
    }
    run.evaluation_failed = false;
    flag = false;
}

void OPT_MANAGER_SCALAR_FUNC(int n, const double* x, double& value, bool& stop)
{
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double> point(x, x + n);
    double scratch = 0.0;
    bool flag = true;
    OPT_MANAGER_OBJFUNC_VECTOR(n, run.m, point.data(), &scratch, std::max(run.m, 1), run.probe.data(), flag);
    value = opt_manager_scalar_value(run.objective_measure, run.probe.data(), run.m);
    stop = flag;
}

void OPT_MANAGER_SIMPLEX_FUNC(int n, const double* x, double& value, bool& stop)
{
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double>& c = run.simplex_clamped;
    std::vector<double>& p = run.simplex_pulled;
    c.resize(static_cast<std::size_t>(n));
    p.resize(static_cast<std::size_t>(n));
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double L = run.lower[i], U = run.upper[i];
        double v = 0.0;
        if (x[i] > U) {
            v = x[i] - U;
            c[i] = U;
            p[i] = std::max(U - 0.01 * v, L);
        } else if (x[i] < L) {
            v = L - x[i];
            c[i] = L;
            p[i] = std::min(L + 0.01 * v, U);
        } else {
            c[i] = p[i] = x[i];
        }
        s += v * v;
    }
    OPT_MANAGER_SCALAR_FUNC(n, c.data(), value, stop);
    if (s <= 1e-12 || stop)
        return;
    // Outside the box: the value at the boundary plus its change over the step back inside,
    // extrapolated linearly to the point's distance from the box.
    bool flag = true;
    double scratch = 0.0;
    std::vector<double> pulled = p;
    OPT_MANAGER_OBJFUNC_VECTOR(n, run.m, pulled.data(), &scratch, std::max(run.m, 1), run.probe.data(), flag);
    const double q = opt_manager_scalar_value(run.objective_measure, run.probe.data(), run.m);
    value += std::sqrt(s) * std::fabs(q - value) / (0.01 * std::sqrt(s));
    stop = stop || flag;
}

void OPT_MANAGER_GA_FUNC(int n, const double* u, double& value, bool& stop)
{
    OPTIM_RUN_STATE& run = optim_run();
    // The children of the last generation are evaluated but never ranked: the algorithm's result is
    // never one of them, and neither is the run's best point.
    int generation = 0;
    GA_GENERATION_COUNTER("get", generation);
    run.ga_unranked = generation >= 1 && generation >= run.manager->ga_generations;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = run.lower[i] + (run.upper[i] - run.lower[i]) * u[i];
    OPT_MANAGER_SCALAR_FUNC(n, x.data(), value, stop);
}

void OPT_MANAGER_MONITOR(int iteration, int n, const double* x, int m, const double*, double value, bool& stop)
{
    OPTIM_RUN_STATE& run = optim_run();
    stop = false;
    (void)m;
    if (run.manager->iteration_log &&
        OPTIM_MANAGER_ITER_LOG(iteration == -1 ? 1 : 2, iteration, n, x, value, run.newest_best) != 0) {
        stop = true;
        return;
    }
    if (lsi().gui_mode) {
        int st = 0;
        OPT_MAN_MONIT_GUI(iteration, n, run.m, run.best, st);
        if (st != 0) {
            stop = true;
            return;
        }
    } else {
        OPT_MAN_MONIT_CONSOLE(iteration, run.best);
    }
    if (iteration == -1)
        return;
    const int result =
        lsi().gui_mode ? OPTIM_MANAGER_GUI_INTERACT(iteration, stop) : OPT_MANAGER_KEY_INTERACT(iteration, stop);
    if (result != 0)
        stop = true;
}

}  // namespace zoral

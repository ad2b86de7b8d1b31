// optim_run.cpp — one optimisation run ("get_optimum"): the run state built from the goals, the
// checks, the horns before the run, the optimiser's driver, the end-of-run report, the best point
// left in the model, the summary, and the frequency subsets put back.
#include <algorithm>
#include <cmath>

#include "base/platform/atomic_file.h"
#include "base/platform/memory_bound.h"
#include "base/platform/platform.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "framework/name_aliases.h"
#include "optim/genetic_algorithm.h"
#include "optim/minimax.h"
#include "optim/nonlinear_lsq.h"
#include "optim/simplex.h"

namespace zoral {

OPTIM_RUN_STATE& optim_run()
{
    static OPTIM_RUN_STATE state;
    return state;
}

namespace {

// Ends the run on every path: the log closed, the tables freed, the manager no longer current.
struct RunGuard {
    ~RunGuard()
    {
        OPTIM_MANAGER_ITER_LOG(0, 0, 0, nullptr, 0.0, false);
        OPT_MANAGER_FREE_RUN_STATE();
    }
};

// The program's signal handlers, installed by the first run and kept for the process. At the console
// Ctrl+C then asks for the prompt at the next evaluation instead of ending the program.
class ConsoleInterrupt {
public:
    ConsoleInterrupt() : listening_(!lsi().gui_mode)
    {
        INSTALL_SIGNAL_HANDLERS(true, false, true);
        if (listening_)
            platform_listen_for_interrupt(true);
    }
    ~ConsoleInterrupt()
    {
        if (listening_)
            platform_listen_for_interrupt(false);
    }
    ConsoleInterrupt(const ConsoleInterrupt&) = delete;
    ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

private:
    bool listening_;
};

void send_to_source(int source, std::string_view word, int& status)
{
    std::string name, cls;
    OM_GET_NAME(source, name, status);
    if (status == 0)
        OM_GET_CLASS(source, cls, status);
    if (status == 0)
        OM_CLASS_MESSAGE(source, name, cls, word, 'O', status);
}

void OPT_MANAGER_HORN_SNAPSHOT()
{
    OPTIM_RUN_STATE& run = optim_run();
    run.snapshot.assign(run.sources.size(), {});
    for (const CurrentHorn& h : opt_manager_current_horns())
        run.snapshot[h.source_index] = {true, h.horn, h.summary, h.outer_radius};
}

}  // namespace

std::vector<CurrentHorn> opt_manager_current_horns()
{
    const OPTIM_RUN_STATE& run = optim_run();
    std::vector<CurrentHorn> horns;
    for (std::size_t i = 0; i < run.sources.size(); ++i) {
        if (run.sources[i] == 0)
            continue;
        CurrentHorn h;
        h.source_index = i;
        int st = 0;
        h.horn = SOURCE_HORN_SECTION(run.sources[i], st);
        if (st != 0)
            break;
        if (std::any_of(horns.begin(), horns.end(), [&](const CurrentHorn& o) { return o.horn == h.horn; }))
            continue;
        OM_GET_NAME(h.horn, h.name, st);
        if (st == 0)
            SOURCE_HORN_SUMMARY(run.sources[i], h.summary, h.outer_radius, st);
        if (st != 0)
            break;
        h.name = std::string(trimmed(h.name));
        horns.push_back(std::move(h));
    }
    return horns;
}

void OPT_MANAGER_RESIDUAL_TABLES(int n, int m)
{
    OPTIM_RUN_STATE& run = optim_run();
    run.lower.assign(static_cast<std::size_t>(n), 0.0);
    run.upper.assign(static_cast<std::size_t>(n), 0.0);
    for (auto* v : {&run.best_r, &run.goal_values, &run.best_goal_values, &run.start_r, &run.start_goal_values,
                    &run.probe, &run.work, &run.goal_targets, &run.weights})
        v->assign(static_cast<std::size_t>(m), 0.0);
    run.goal_types.assign(static_cast<std::size_t>(m), 0);
    run.goal_texts.assign(static_cast<std::size_t>(m), std::string(132, ' '));
    run.goal_codes.assign(static_cast<std::size_t>(m), "   ");
    std::vector<GoalInfo> info(static_cast<std::size_t>(m));
    const OPTIM_MANAGER_RECORD& rec = *run.manager;
    for (std::size_t i = 0; i < rec.goals.size(); ++i) {
        int st = 0;
        OPTIM_GOALS_INFO(rec.goals[i], run.slice_first[i], run.slice_first[i] + run.slice_count[i] - 1, info, st);
        if (st != 0) {
            run.summary = false;  // this run writes no summary; the manager's setting stays
            return;
        }
    }
    for (std::size_t i = 0; i < info.size(); ++i) {
        run.goal_types[i] = info[i].type;
        run.goal_texts[i] = fixed_text(info[i].label, 132);
        run.goal_codes[i] = fixed_text(info[i].unit, 3);
        run.goal_targets[i] = info[i].goal;
        run.weights[i] = info[i].weight;
    }
}

int OPT_MANAGER_LEGAL_BOUNDS(int variables, int n, const std::vector<double>& x, const std::vector<double>& lower,
                             const std::vector<double>& upper)
{
    constexpr std::string_view routine = "OPT_MANAGER_LEGAL_BOUNDS";
    std::vector<std::string> names;
    int count = 0, st = 0;
    OPTIM_VARIABLES_GET_NAMES(variables, count, names, st);
    names.resize(static_cast<std::size_t>(n));
    auto bad = [&](const std::string& text) {
        KAV_LSI_MESSAGE(routine, "FATAL", message80(text));
        return 1;
    };
    for (int i = 0; i < n; ++i)
        if (x[i] < lower[i])
            return bad("Initial value optim. parameter " + names[i] + " < lower bound");
    for (int i = 0; i < n; ++i)
        if (x[i] > upper[i])
            return bad("Initial value optim. parameter " + names[i] + " > upper bound");
    for (int i = 0; i < n; ++i)
        if (lower[i] >= upper[i])
            return bad("Lower bound > upper bound optim. parameter " + names[i]);
    return 0;
}

namespace {

struct Lines {
    const char* line1;
    const char* line2;
};

Lines text_minmax(int c)
{
    switch (c) {
    case 0:
    case 1:
        return {"Iteration successful:", "Required accuracy obtained!"};
    case 2:
        return {"Iteration stopped - maximum function calls", "used or required accuracy too small!"};
    case 3:
        return {"Iteration stopped!", "No feasible solution within bounds!"};
    case 4:
        return {"Iteration stopped!", "Max iterations used!"};
    case 5:
        return {"Iteration stopped!", "User interaction!"};
    default:
        return {"Iteration stopped!", " "};
    }
}

Lines text_leastsq(int c)
{
    switch (c) {
    case 2:
        return {"Iteration successful: Norm of", "vector function <= required accuracy!"};
    case 3:
        return {"Possibly successful termination at local", "minimum (but see Users Manual - CODE 3)!"};
    case 4:
        return {"Iteration successful: A local minimum", "has been found within required accuracy!"};
    case 5:
        return {"Probably successful termination at local", "minimum (but see Users Manual - CODE 5)!"};
    case 6:
        return {"Probably successful termination at local", "minimum (but see Users Manual - CODE 6)!"};
    case 7:
        return {"Probably successful termination at local", "minimum (but see Users Manual - CODE 7)!"};
    case 8:
        return {"Iteration stopped", "Max iterations used!"};
    case 9:
        return {"Iteration stopped", "... due to user interaction!"};
    default:
        return {"Iteration stopped!", "Internal error - contact KAVRO!"};
    }
}

Lines text_simplex(int c)
{
    switch (c) {
    case 0:
        return {"Iteration successful: A local minimum", "has been found within required accuracy!"};
    case 1:
        return {"Iteration stopped -", "maximum function calls used!"};
    case 2:
        return {"Probably successful termination at local", "minimum (but see Users Manual - CODE 2)!"};
    case 4:
        return {"Iteration stopped -", "Max iterations used!"};
    case 5:
        return {"Iteration stopped -", "... due to user interaction!"};
    default:
        return {"Iteration stopped!", "Internal error - contact KAVRO!"};
    }
}

Lines text_ga(int c)
{
    switch (c) {
    case 0:
        return {"Iteration stopped - specified", " no. of generations reached!"};
    case 1:
        return {"Iteration stopped -", "... due to user interaction!"};
    default:
        return {"Iteration stopped!", "Internal error - contact KAVRO!"};
    }
}

// Codes no optimiser returns: the run ended because an evaluation failed; the optimiser ended
// for a reason its table does not name.
constexpr int kEvaluationFailed = -100, kUnexplainedEnd = -101;

}  // namespace

int opt_manager_stop_code(int algorithm, int code)
{
    const OPTIM_RUN_STATE& run = optim_run();
    // The codes by which each optimiser's table says "stopped by the user" and "limit used", and
    // the codes the optimiser itself gives for something else (refused input, its own stop flag).
    struct Codes {
        int user, limit;
        int foreign[2];  // -1: none
    };
    Codes codes{};
    switch (algorithm) {
    case optim_code::minmax:
        codes = {5, 4, {4, 5}};
        break;
    case optim_code::least_squares:
        codes = {9, 8, {9, -1}};
        break;
    case optim_code::nm_simplex:
        codes = {5, 4, {4, 5}};
        break;
    case optim_code::genetic_algorithm:
        codes = {1, code, {-1, -1}};
        break;
    default:
        return code;
    }
    // The manager's own flags first: the optimisers see a stop only as a stop flag or zero residuals
    // and would report it as an ordinary end, a failed analysis even as success.
    const bool user = run.user_stop || run.user_break;
    if (run.evaluation_failed && !user)
        return kEvaluationFailed;
    if (user)
        return codes.user;
    if (run.limit_reached)
        return codes.limit;
    for (int f : codes.foreign)
        if (code == f)
            return kUnexplainedEnd;
    return code;
}

bool opt_manager_termination_text(int algorithm, int code, std::string& line1, std::string& line2)
{
    Lines l{};
    if (code == kEvaluationFailed && algorithm >= optim_code::minmax && algorithm <= optim_code::genetic_algorithm)
        l = {"Iteration stopped!", " "};  // the failed evaluation has been reported as a warning
    else if (algorithm == optim_code::minmax)
        l = text_minmax(code);
    else if (algorithm == optim_code::least_squares)
        l = text_leastsq(code);
    else if (algorithm == optim_code::nm_simplex)
        l = text_simplex(code);
    else if (algorithm == optim_code::genetic_algorithm)
        l = text_ga(code);
    else
        return false;
    line1 = l.line1;
    line2 = l.line2;
    return true;
}

void OPT_MANAGER_TERMINATION(int algorithm, int code, int& status)
{
    status = 0;
    std::string line1, line2;
    if (!opt_manager_termination_text(algorithm, code, line1, line2)) {
        status = 1;
        return;
    }
    if (lsi().gui_mode) {
        KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "PROGRESS2", "\n" + std::string(trimmed(line1)) + " " + line2);
        CHAN_SYNC();
        return;
    }
    KAV_LSI_ADD_LINE(line2);
    lsi().display_threshold = -1;  // the end of a run is always shown
    KAV_LSI_MESSAGE("OPTIMISATION_MANAGER", "INFORMATION", trimmed(line1));
    lsi().display_threshold = 1;
}

void OPT_MANAGER_RESET_FREQ_SUB_SET(int& status)
{
    status = 0;
    OPTIM_RUN_STATE& run = optim_run();
    for (int source : run.sources) {
        send_to_source(source, "reset_freq_sub_set", status);
        if (status != 0)
            return;
    }
    if (run.manager)
        for (int g : run.manager->goals) {
            OPTIM_GOALS_FREQ_SUB_SET(g, status);
            if (status != 0)
                return;
        }
}

void OPT_MANAGER_FREE_RUN_STATE()
{
    OPTIM_RUN_STATE& run = optim_run();
    const int iteration = run.iteration, evaluations = run.evaluations;
    const double analysis = run.analysis_seconds;
    run = OPTIM_RUN_STATE{};
    run.iteration = iteration;  // the counters outlive the tables
    run.evaluations = evaluations;
    run.analysis_seconds = analysis;
}

namespace {

// Step 1 of a run: the residual slices in goals order, m, and the sources the goals evaluate (each
// analysed once). false after a report.
bool run_slices_and_sources(const OPTIM_MANAGER_RECORD& rec, int& status)
{
    OPTIM_RUN_STATE& run = optim_run();
    int m = 0;
    for (int g : rec.goals) {
        const int count = OPTIM_GOALS_N_RESIDUALS(g, status);
        if (status != 0)
            return false;
        run.slice_first.push_back(m + 1);
        run.slice_count.push_back(count);
        m += count;
        std::vector<int> sources;
        sources.reserve(static_cast<std::size_t>(OPTIM_GOALS_N_SOURCES(g, status)));
        if (status != 0)
            return false;
        OPTIM_GOALS_SOURCE_NO(g, sources, status);
        if (status != 0)
            return false;
        for (int s : sources)
            if (std::find(run.sources.begin(), run.sources.end(), s) == run.sources.end())
                run.sources.push_back(s);
    }
    run.m = m;
    return true;
}

bool driver_prologue(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& status,
                     bool tables_first = false);

}  // namespace

void OPTIMISATION_MANAGER(int number, int& status)
{
    constexpr std::string_view routine = "OPTIMISATION_MANAGER";
    status = 0;
    OPTIM_RUN_STATE& run = optim_run();
    OPTIM_MANAGER_RECORD* rec = optim_manager_record(number);
    if (!rec)
        return fail(status, routine, "Illegal class name");
    if (run.manager)
        return fail(status, routine, "An optimisation is already running");
    OPT_MANAGER_FREE_RUN_STATE();
    RunGuard guard;
    ConsoleInterrupt interrupt;
    run.manager = rec;
    run.manager_number = number;
    run.algorithm = rec->optimisation_algorithm;
    run.objective_measure = rec->objective_measure;

    // 1. Residual slices in goals order, and the sources the goals evaluate (each analysed once).
    if (!run_slices_and_sources(*rec, status))
        return;
    const int m = run.m;

    // 2. The variables against the project.
    OPTIM_VARIABLES_CHECK_PARAMS(rec->variables, run.sources, status);
    if (status != 0)
        return;

    // 3.-5. Run mode, the horns before, the summary file, a fresh objective.
    KAV_LSI_DEMOTE_ON();
    OPT_MANAGER_HORN_SNAPSHOT();
    if (rec->summary_status == optim_code::summary_on) {
        // Only tried here: the summary is written whole at the end, and the earlier file stays until then.
        std::string error;
        run.summary = check_output_target(rec->summary_file, error) == 0;
        if (!run.summary) {
            // The run's result would be lost: it does not start.
            KAV_LSI_ADD_LINE(error);
            opt_manager_file_failure("OPTIM_MANAGER_SUMMARY", "Can't open optimisation summary file:");
            status = 1;
            return;
        }
    }
    run.genetic = run.algorithm == optim_code::genetic_algorithm;
    run.iteration = -1;
    run.evaluations = 0;
    run.analysis_seconds = 0.0;

    // Every source analyses only the frequencies its goals need from the first evaluation on.
    int st = 0;
    OPT_MANAGER_RESET_FREQ_SUB_SET(st);

    // 6. The optimiser.
    int n = 0, code = 0;
    std::vector<double> x;
    switch (run.algorithm) {
    case optim_code::minmax:
        OPT_MANAGER_MINMAX(*rec, m, n, x, code, status);
        break;
    case optim_code::least_squares:
        OPT_MANAGER_LEASTSQ(*rec, m, n, x, code, status);
        break;
    case optim_code::nm_simplex:
        OPT_MANAGER_SIMPLEX(*rec, m, n, x, code, status);
        break;
    case optim_code::genetic_algorithm:
        OPT_MANAGER_GA(*rec, m, n, x, code, status);
        break;
    default:
        return fail(status, routine, "Illegal optimisation algorithm");
    }
    if (status != 0 && !run.objective_called)
        return;  // refused before any evaluation: the driver has reported why
    status = 0;

    // 7. How it ended. Whatever its optimiser answered, a run that stopped before its first complete
    // analysis, or could not keep its iteration log, has stopped and fails: the same for every driver.
    // So does a run that an evaluation stopped later on (an analysis refused the horn): its best point
    // is kept, but the run did not end as asked and the command file must not go on as if it had.
    bool failed_run = run.evaluations == 0 || run.file_failed;
    int stop = opt_manager_stop_code(run.algorithm, code);
    if (failed_run && !run.user_stop && !run.user_break)
        stop = kEvaluationFailed;
    failed_run = failed_run || stop == kEvaluationFailed;
    OPT_MANAGER_TERMINATION(run.algorithm, stop, st);

    // 8. The model keeps the best point seen (every optimiser's, whatever point it returned, also
    // when the user stopped the run part way). Its independent part becomes the variables' start
    // values, as a save of the best solution makes it: the next run starts from the horn kept.
    if (!run.best_x.empty()) {
        std::vector<double> best = run.best_x;
        OPTIM_VARIABLES_SET_PARAMS(rec->variables, n, best, false, st);
        const OPTIM_VARIABLES_RECORD* variables = optim_variables_record(rec->variables);
        if (st == 0 && variables && variables->independent_count() > 0)
            OPTIM_VARIABLES_UPDATE_SELF(rec->variables, n, best, st);
    }
    if (run.algorithm == optim_code::genetic_algorithm)
        run.iteration = run.generations;  // the summary counts generations for this optimiser

    // 9.-11. Summary, full frequency sets again, end of the run (guard).
    const bool summary_failed = OPTIM_MANAGER_SUMMARY(true) != 0;
    OPT_MANAGER_RESET_FREQ_SUB_SET(st);
    if (failed_run || summary_failed)
        status = 1;
}

// ---- drivers ---------------------------------------------------------------------------------

namespace {

// A genetic algorithm's limit of evaluations, (G + 1) P: the population and each generation's as many
// again. The algorithm makes P + G (2 floor((P + 1) / 4) + 2), the population and per generation the
// children that replace its lower ranks, which for every population it takes (2, or 4 and more) is
// never more: the limit never ends a run before its last generation. The manager's max_iterations,
// which bounds the other optimisers, stays as the user set it.
int ga_evaluation_limit(const OPTIM_MANAGER_RECORD& rec)
{
    const long long P = rec.ga_population_size, G = rec.ga_generations;
    return static_cast<int>(std::min<long long>((G + 1) * P, kMaxCount));
}

// The common prologue: n, the start point and bounds, their check, the run's tables. The bounds are
// checked before the tables are made; the minimax driver makes its tables first.
bool driver_prologue(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& status, bool tables_first)
{
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double> lower, upper;
    OPTIM_VARIABLES_GET_BOUNDS(rec.variables, n, x, lower, upper, status);
    if (status != 0)
        return false;
    if (tables_first)
        OPT_MANAGER_RESIDUAL_TABLES(n, m);
    if (OPT_MANAGER_LEGAL_BOUNDS(rec.variables, n, x, lower, upper) != 0) {
        status = 1;
        return false;
    }
    if (!tables_first)
        OPT_MANAGER_RESIDUAL_TABLES(n, m);
    run.n = n;
    run.m = m;
    run.lower = lower;
    run.upper = upper;
    run.current = x;
    run.start_x = x;
    run.best_x = x;
    run.evaluation_limit = rec.max_iterations;
    // Forward-difference steps relative to the parameter, absolute near 0.
    run.h.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        run.h[i] = std::fabs(x[i]) >= 1e-16 ? rec.deriv_approx_delta * std::fabs(x[i]) : rec.deriv_approx_delta;
    return true;
}

}  // namespace

void OPT_MANAGER_MINMAX(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status)
{
    if (!driver_prologue(rec, m, n, x, status, true))
        return;
    OPTIM_RUN_STATE& run = optim_run();
    // Bounds as linear constraints: x_i - lower_i >= 0 first, then upper_i - x_i >= 0.
    std::vector<std::pair<int, double>> rows;  // (signed 1-based column, constant)
    for (int i = 0; i < n; ++i)
        if (run.lower[i] > kNoLowerBound)
            rows.push_back({i + 1, -run.lower[i]});
    for (int i = 0; i < n; ++i)
        if (run.upper[i] < kNoUpperBound)
            rows.push_back({-(i + 1), run.upper[i]});
    const int L = static_cast<int>(rows.size());
    const int lda = std::max(L, 1);
    std::vector<double> c(static_cast<std::size_t>(lda), 0.0), a(static_cast<std::size_t>(lda) * n, 0.0);
    for (int k = 0; k < L; ++k) {
        const int col = std::abs(rows[k].first) - 1;
        a[static_cast<std::size_t>(col) * lda + k] = rows[k].first > 0 ? 1.0 : -1.0;
        c[k] = rows[k].second;
    }
    double dx = 0.0;
    for (double v : x)
        dx = std::max(dx, 0.1 * std::fabs(v));
    if (dx < 1e-30)
        dx = 0.1;
    const int liw = lda + m + 2 * n + 2;
    const int lw = 3 * m + 3 * lda + n * (5 * n + 2 * m + 6) + 1;
    std::vector<double> w(static_cast<std::size_t>(lw));
    std::vector<int> iw(static_cast<std::size_t>(liw));
    run.iteration_limit = rec.max_iterations;
    // The kernel writes these back: copies, so the manager's settings stay as they are.
    double eps = rec.accuracy;
    int maxf = rec.max_iterations, kswitch = 3;
    const MinmaxFcn fcn = [](int nn, int mm, const double* xx, double* df, double* f, int& iflag) {
        bool flag = false;
        OPT_MANAGER_OBJFUNC_VECTOR(nn, mm, const_cast<double*>(xx), df, mm, f, flag);
        if (flag)
            iflag = -1;
    };
    MINMAX_OPTIMISE(fcn, n, m, L, 0, c.data(), a.data(), lda, x.data(), dx, eps, maxf, kswitch, w.data(), lw, iw.data(),
                    liw, code);
    status = 0;
}

void OPT_MANAGER_LEASTSQ(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status)
{
    if (!driver_prologue(rec, m, n, x, status))
        return;
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<int> ind(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool lo = run.lower[i] > kNoLowerBound, up = run.upper[i] < kNoUpperBound;
        ind[i] = lo && up ? 3 : (lo ? 1 : (up ? 2 : 4));
    }
    const int mcon = 0, ldfjac = mcon + m, q = mcon + 2 * n + 6, e = mcon >= 1 ? 1 : 0;
    const int liwa = 11 * n + 4 * mcon + 36;
    const int lwa = 38 * n + q * q + 9 * mcon + 4 * q + 5 * m + 5 * std::max(m, n) + 3 * q * e + 2 * e + 96;
    std::vector<int> iwa(static_cast<std::size_t>(liwa)), iopt{4, 1, 5, 2, 6, 3, 2, rec.max_iterations, 99};
    iopt.resize(17, 0);
    iwa[0] = lwa;
    iwa[1] = liwa;
    std::vector<double> wa(static_cast<std::size_t>(lwa)), rdata{rec.accuracy, rec.accuracy, rec.accuracy};
    std::vector<double> fj(static_cast<std::size_t>(std::max(ldfjac, 1)) * (n + 1));
    std::vector<double> xs = x, bl = run.lower, bu = run.upper;
    double fb = 0.0;
    code = 0;
    const DqedEvaluator ev = [](double* xx, double* fjv, int ld, int& icode, std::span<int>, std::span<const double>) {
        OPTIM_RUN_STATE& r = optim_run();
        bool flag = icode == 0;
        // A stop reaches the solver as a zero residual vector: it then ends on its own.
        OPT_MANAGER_OBJFUNC_VECTOR(r.n, r.m, xx, fjv, ld, fjv + static_cast<std::size_t>(ld) * r.n, flag);
    };
    DQED(ev, m, n, mcon, ind.data(), bl.data(), bu.data(), xs.data(), fj.data(), std::max(ldfjac, 1), fb, code, iopt,
         rdata, iwa, wa);
    status = 0;
}

void OPT_MANAGER_SIMPLEX(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status)
{
    if (!driver_prologue(rec, m, n, x, status))
        return;
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double> step(static_cast<std::size_t>(n)), variances(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        step[i] = 0.1 * std::fabs(x[i]);  // a parameter at 0 stays where it is
    run.iteration_limit = rec.max_iterations;
    run.simplex_clamped.assign(static_cast<std::size_t>(n), 0.0);
    run.simplex_pulled.assign(static_cast<std::size_t>(n), 0.0);
    double f = 0.0;
    const SimplexObjective objective = [](int nn, const double* p, double& value, int& stop) {
        bool s = false;
        OPT_MANAGER_SIMPLEX_FUNC(nn, p, value, s);
        stop = s ? 1 : 0;
    };
    // The budget of evaluations, max_iterations per parameter, held to what a count numbers.
    const int budget = static_cast<int>(std::min<long long>(static_cast<long long>(rec.max_iterations) * n, kMaxCount));
    SIMPLEX_MINIMISE(x, step, n, f, budget, -1, rec.accuracy, n,
                     rec.objective_measure == optim_code::measure_minmax ? 0 : 1, 0.1, variances, objective, code);
    status = code == 0 ? 0 : 1;
}

void OPT_MANAGER_GA(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status)
{
    if (!driver_prologue(rec, m, n, x, status))
        return;
    OPTIM_RUN_STATE& run = optim_run();
    double d = kNoLowerBound, magnitude = -kNoLowerBound;
    int st = 0;
    OPTIM_VARIABLES_DEFAULT_MIN(d, magnitude, st);
    if (st != 0)
        d = kNoLowerBound;  // no node of that name: the open-bound value itself
    for (int i = 0; i < n; ++i)
        if (!(run.lower[i] > d && run.upper[i] < std::fabs(d))) {
            return fail(status, "OPT_MANAGER_GA", "GA requires sensible lower and upper bounds on all parameters!");
        }
    const long long P = rec.ga_population_size;
    run.evaluation_limit = ga_evaluation_limit(rec);
    int generations = rec.ga_generations;
    std::vector<double> r(static_cast<std::size_t>(n), 0.5);
    const GaFitness fitness = [](int nn, const double* u, double& value, int& stop) {
        bool s = false;
        OPT_MANAGER_GA_FUNC(nn, u, value, s);
        stop = s ? 1 : 0;
    };
    // A population the memory cannot hold for this run's parameters is the user's setting, refused
    // before any evaluation: an error of the manager, not one of the warnings an analysis gives in
    // the run's mode.
    if (const std::optional<std::string> refusal = ga_memory_refusal(P, n, rec.ga_number_bits)) {
        KAV_LSI_DEMOTE_OFF();
        fail_object(status, rec.number, "OPT_MANAGER_GA", *refusal);
        KAV_LSI_DEMOTE_ON();
        code = 2;
        return;
    }
    int ga_status = 0;
    GA_OPTIMISE(rec.ga_mutation_probability, rec.ga_population_size, generations, rec.ga_number_bits, n, r.data(),
                fitness, rec.ga_seed >= 1 ? std::optional<int>(rec.ga_seed) : std::nullopt, ga_status);
    run.generations = generations;
    run.ga_unranked = false;
    if (ga_status != 0) {
        status = 1;
        code = 2;
        return;
    }
    // The run keeps the objective's best point, not the algorithm's result r: a run stopped part way
    // through a generation has evaluated children the algorithm has not ranked yet, and the best of
    // them is the best design so far, the one a save would have written. The last generation's
    // children, which the algorithm never ranks, never became the best point (OPT_MANAGER_GA_FUNC).
    code = generations < rec.ga_generations - 1 ? 1 : 0;
    for (int i = 0; i < n; ++i)
        x[i] = run.lower[i] + (run.upper[i] - run.lower[i]) * r[i];
    status = 0;
}

bool opt_manager_prepare_evaluations(int manager, int& n, std::vector<double>& x, int& status)
{
    status = 0;
    OPTIM_RUN_STATE& run = optim_run();
    OPTIM_MANAGER_RECORD* rec = optim_manager_record(manager);
    if (rec == nullptr || run.manager != nullptr) {
        fail(status, "OPTIMISATION_MANAGER", "Illegal class name");
        return false;
    }
    OPT_MANAGER_FREE_RUN_STATE();
    run.manager = rec;
    run.manager_number = manager;
    run.algorithm = rec->optimisation_algorithm;
    run.objective_measure = rec->objective_measure;
    run.iteration = -1;
    run.evaluations = 0;
    if (!run_slices_and_sources(*rec, status) || !driver_prologue(*rec, run.m, n, x, status))
        return false;
    if (run.algorithm == optim_code::genetic_algorithm)
        run.evaluation_limit = ga_evaluation_limit(*rec);
    return true;
}

}  // namespace zoral

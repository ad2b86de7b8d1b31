// optim_manager.h — the optimisation_manager class and its run: the manager record, the state of
// the one run in progress, the drivers of the four optimisers, the objective and its monitor, the
// progress reports and user requests, the iteration log and the summary file.
#pragma once
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// Codes of the settings as the record stores them.
namespace optim_code {
constexpr int measure_minmax = 0, measure_least_squares = 2;
constexpr int minmax = 3, least_squares = 4, nm_simplex = 5, genetic_algorithm = 6;
constexpr int summary_on = 7, summary_off = 8;
}  // namespace optim_code

struct OPTIM_MANAGER_RECORD {
    int variables = 0;       // object number of the optimisation_variables object
    std::vector<int> goals;  // object numbers of the goals objects, in the order given
    double accuracy = 1e-6;
    double deriv_approx_delta = 1e-7;
    int max_iterations = 200;
    int objective_measure = optim_code::measure_minmax;
    int optimisation_algorithm = optim_code::minmax;
    bool autoscaling = false;  // stored only: no run reads it
    int ga_population_size = 50;
    int ga_generations = 10;
    int ga_number_bits = 24;
    double ga_mutation_probability = 0.05;
    int ga_seed = 0;
    int summary_status = optim_code::summary_on;
    std::string summary_file = "optim_summary.osm";
    bool iteration_log = false;
    bool complete = true;
    int number = 0;
    ATTRIBUTE_TREE tree;
};

// The state of the one optimisation in progress; every table is freed at the end of a run.
struct OPTIM_RUN_STATE {
    OPTIM_MANAGER_RECORD* manager = nullptr;  // none outside a run
    int manager_number = 0;
    std::vector<int> slice_first, slice_count;  // per goals object: 1-based first residual and count
    std::vector<int> sources;                   // analysis objects re-run at every evaluation
    int m = 0, n = 0;
    int iteration_limit = 0;   // the driver's copy of the optimiser's budget; 0 stops the minimax kernel
    int evaluation_limit = 0;  // the objective stops when the iteration counter reaches it
    int objective_measure = 0;
    int algorithm = 0;
    int generations = 0;   // completed by a genetic-algorithm run
    bool genetic = false;  // progress texts in their generation form
    struct HornEntry {
        bool set = false;
        int horn = 0;
        std::array<double, 15> summary{};
        double outer_radius = 0.0;
    };
    std::vector<HornEntry> snapshot;  // per source, before the run
    std::vector<double> lower, upper, current, h;
    int iteration = -1;             // completed evaluations; -1 only inside the first
    int evaluations = 0;            // every analysis, finite-difference probes included
    double analysis_seconds = 0.0;  // wall time inside the sources' analyses (the rest is the run's own)
    double best = 1e99, initial = 0.0;
    bool newest_best = false;  // the last point measured became the best (its log line says "Best")
    // A genetic algorithm's result is a chromosome it ranked: the children of its last generation are
    // evaluated but never ranked, and become no best point (ga_unranked while they are evaluated).
    // A run stopped part way through an earlier generation keeps the best point evaluated, its
    // children's included: the best design so far.
    bool ga_unranked = false;
    std::vector<double> best_x, best_r, goal_values, best_goal_values, start_r, start_goal_values, start_x, probe;
    std::vector<double> work;  // residuals of the vector objective's own calls
    std::vector<double> simplex_clamped, simplex_pulled;
    // From the goals' descriptions: type, label, goal value, unit code and signed weight per residual.
    std::vector<int> goal_types;
    std::vector<std::string> goal_texts, goal_codes;
    std::vector<double> goal_targets, weights;
    bool summary = false;  // this run writes summaries (the manager's status may say otherwise)
    bool limit_reached = false, evaluation_failed = false, user_stop = false, user_break = false;
    bool objective_called = false;  // the optimiser asked for its first evaluation
    bool file_failed = false;       // the iteration log could not be opened or written: the run stops
};
OPTIM_RUN_STATE& optim_run();

// The class module.
void OPTIM_MANAGER_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                           int& status);
void OPTIM_MANAGER_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void OPTIM_MANAGER_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void OPTIM_MANAGER_SET(int number, std::string_view name, std::string_view class_name, int& status);
OPTIM_MANAGER_RECORD* optim_manager_record(int number);

// The run ("get_optimum"). status 0, or 1 after a report.
void OPTIMISATION_MANAGER(int number, int& status);
// The run state an evaluation of the objective needs, made as a run makes it before its optimiser
// starts: the residual slices and sources of the manager's goals, the variables' start point x (n),
// bounds, forward-difference steps and the limit of evaluations of its optimiser. false after a
// report. For a test that evaluates the
// objective itself; OPT_MANAGER_FREE_RUN_STATE ends it.
bool opt_manager_prepare_evaluations(int manager, int& n, std::vector<double>& x, int& status);
int OPT_MANAGER_LEGAL_BOUNDS(int variables, int n, const std::vector<double>& x, const std::vector<double>& lower,
                             const std::vector<double>& upper);
// The two lines of the end of a run for the optimiser's return code; false for an unknown algorithm.
bool opt_manager_termination_text(int algorithm, int code, std::string& line1, std::string& line2);
void OPT_MANAGER_TERMINATION(int algorithm, int code, int& status);
void OPT_MANAGER_RESET_FREQ_SUB_SET(int& status);
// The optimiser's own code, or the code standing for how the manager stopped the run.
int opt_manager_stop_code(int algorithm, int code);

// The horns behind the run's sources, each once, in source order, with their figures now; stops
// at the first that cannot be read (the failing routine has reported).
struct CurrentHorn {
    std::size_t source_index = 0;
    int horn = 0;
    std::string name;
    std::array<double, 15> summary{};
    double outer_radius = 0.0;
};
std::vector<CurrentHorn> opt_manager_current_horns();

// Drivers: each returns n, the optimiser's final point in x, its return code and a status.
void OPT_MANAGER_MINMAX(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status);
void OPT_MANAGER_LEASTSQ(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status);
void OPT_MANAGER_SIMPLEX(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status);
void OPT_MANAGER_GA(OPTIM_MANAGER_RECORD& rec, int m, int& n, std::vector<double>& x, int& code, int& status);

// The objective. flag in: true asks for values only; out: true asks the optimiser to stop.
void OPT_MANAGER_OBJFUNC_VECTOR(int n, int m, double* x, double* J, int ldj, double* f, bool& flag);
void OPT_MANAGER_SCALAR_FUNC(int n, const double* x, double& value, bool& stop);
void OPT_MANAGER_SIMPLEX_FUNC(int n, const double* x, double& value, bool& stop);
void OPT_MANAGER_GA_FUNC(int n, const double* u, double& value, bool& stop);
// The point x held inside the run's bounds, each parameter at the bound it passed.
void opt_manager_hold_in_bounds(std::vector<double>& x);
// The finite-difference step h of a parameter at x and its direction: forward where it fits below
// the upper bound, else backward where it fits above the lower one, else cut to the larger room.
struct FiniteDifferenceStep {
    double h;
    bool forward;
};
FiniteDifferenceStep opt_manager_difference_step(double x, double h, double lower, double upper);
// Objective measure of r (least squares clips r at 0 in place), keeping the best point seen.
double OPT_MANAGER_OBJ_MEASURE(int n, int m, const double* x, double* r, const double* g);
// The scalar the derivative-free optimisers minimise: sum of squares or the largest residual from 0.
double opt_manager_scalar_value(int measure, const double* r, int m);
void OPT_MANAGER_MONITOR(int iteration, int n, const double* x, int m, const double* f, double value, bool& stop);

// Progress and interaction.
void OPT_MAN_MONIT_CONSOLE(int iteration, double best);
void OPT_MAN_MONIT_GUI(int iteration, int n, int m, double best, int& status);
int OPT_MANAGER_KEY_INTERACT(int iteration, bool& stop);
int OPTIM_MANAGER_GUI_INTERACT(int iteration, bool& stop);
// Whether the GUI has asked to stop or break the run since it was last asked; looked at before
// every evaluation, so that a request never lets another evaluation start. Other requests that
// arrived meanwhile stay queued for OPTIM_MANAGER_GUI_INTERACT. Always false outside GUI mode.
bool opt_manager_stop_requested();
std::string opt_manager_console_progress(int iteration, double best);
std::string opt_manager_gui_progress(int iteration, double best);

// A file of the run (iteration log, summary) that cannot be opened or written: FATAL under
// `routine`, also while the run shows its analysis errors as warnings.
void opt_manager_file_failure(std::string_view routine, std::string_view text);
// Iteration log: mode 1 opens it, 2 writes a line, any other closes it. 0, or 1 after a report. best:
// the line's point became the best of the run (a tie keeps the earlier point, which stays the best).
int OPTIM_MANAGER_ITER_LOG(int mode, int iteration, int n, const double* x, double value, bool best);
std::string opt_manager_log_line(int iteration, int n, const double* x, double value, bool best);
const std::string& opt_manager_log_name();
void OPT_MANAGER_FREE_RUN_STATE();

// Summary: final writes to the run's file; otherwise an "_@iter_<k>" file. 0, or 1 after a report.
int OPTIM_MANAGER_SUMMARY(bool final);
std::string opt_manager_intermediate_name(const std::string& file, int iteration);
// The stem of the current object file (all before its last "."), "geometry" when none is set.
std::string opt_manager_object_stem(bool set_default);

}  // namespace zoral

// optim_goal_kinds.h — what the goal kinds share inside the goals module: reports on behalf of the
// goals object, the attribute readers every kind uses (source, action words, frequency weights,
// super-weight) with their echo lines, the expanded frequency weights, and the operations of the
// reflection-coefficient and return-loss kinds that the dispatch calls.
#pragma once
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "class/optimisation/optim_goals.h"
#include "util/vector3.h"

namespace zoral {

struct FIELD_BLOCK;

// A FATAL report on behalf of goals object `number`, the text whole at any length; status 1.
void goal_report(int number, std::string_view routine, const std::string& text, int& status, bool internal = false);

// "maximise" 1, "minimise" 2, "target" 3 (case ignored, blanks trimmed); 0 for any other word.
int goal_action_code(std::string_view word);
// Residual slots of one goal instance of an action: 2 for "target", 1 otherwise.
inline int goal_action_slots(int action) { return action == 3 ? 2 : 1; }
// w·(g − v) for "maximise" and the first slot of "target", −w·(g − v) for "minimise".
inline double goal_residual(int action, double goal, double value, double weight)
{
    return action == 2 ? (goal - value) * -weight : (goal - value) * weight;
}

// Writes the residual of a value v against its goal (over `scale`) and the value at residual q,
// the negative residual and the value again at q + 1 for a target; q moves past them.
inline void goal_put_residual(int action, double goal, double v, double weight, double scale, double* r, double* a,
                              std::size_t& q)
{
    a[q] = v;
    r[q] = goal_residual(action, goal, v, weight) / scale;
    if (action == 3) {
        r[q + 1] = -r[q];
        a[q + 1] = v;
    }
    q += static_cast<std::size_t>(goal_action_slots(action));
}

// The goals object's super-weight, one factor over all its residuals and over the weights its
// information lists, so that a goals object can be weighed against the others as a whole: the
// residuals [0, count) scaled, and a residual's weight as the information gives it.
inline void goal_super_weight(double super_weight, double* residuals, int count)
{
    if (super_weight != 1.0)
        for (int i = 0; i < count; ++i)
            residuals[i] *= super_weight;
}
inline double goal_super_weighted(double weight, double super_weight)
{
    return super_weight != 1.0 ? weight * super_weight : weight;
}

// A level in dB from a squared magnitude, floored at −1000 dB where the logarithm has no finite value.
double goal_db_power(double squared);

// The source attribute: " Source : name" echoed, the name resolved (a ghost object when unknown).
// Returns false after an internal report under `routine` with `error_text`.
bool goal_read_source(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                      int& source, int& status);

// The coor_sys attribute: " Coor_sys : name" echoed, the name resolved. False after an internal
// report under `routine` with `error_text`.
bool goal_read_coor_sys(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                        int& coor_sys, int& status);

// The ref_beam_source attribute (a source and one of its frequency indices, the index rounded
// halves away from zero) with its two echo lines. False after a report.
bool goal_read_ref_beam_source(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                               int& ref_source, int& ref_frequency, int& status);

// The refusal of a cone's edge in degrees (0 < theta_max <= 180), or an empty text.
std::string goal_theta_max_refusal(double theta_max_degrees);

// How a goal class writes the numbers of its echo: G (most classes) or F fixed-point fields.
enum class GoalEchoNumbers { general, fixed };

// The texts that head the echo of a goal table.
struct GoalTableHead {
    const char* count_line;
    const char* title;
    const char* header;
    const char* unit_line;
};
using GoalTableRow = std::function<std::string(int, const std::vector<double>&, const std::vector<std::string>&)>;
// A goal table: its rows counted and echoed (the head, one line per row from `echo`, a blank line),
// then read again and handed to `store` row by row. `echo` returns the row's line, `store` an
// empty text or the refusal (`error_text` itself marks an internal one). Every row must have
// `items` items. False after a report.
bool goal_read_table(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                     const std::string& attribute, int items, const GoalTableHead& head, const GoalTableRow& echo,
                     const GoalTableRow& store, int& status);

// The super_weight attribute with its echo and its check; false after a report.
bool goal_read_super_weight(ATTRIBUTE_TREE& tree, int number, std::string_view routine, std::string_view error_text,
                            double& super_weight, int& status, GoalEchoNumbers numbers = GoalEchoNumbers::general);

// The frequency_weights attribute: echo (the beam and radiation-pattern goals leave four blanks
// more before the weight than the reflection goals), then every row checked. Rows as (index,
// weight). False after a report; cut_refusal: a refusal of a row is cut to the 80 characters of the
// beam goals' message text.
bool goal_read_frequency_weights(ATTRIBUTE_TREE& tree, int number, std::string_view routine,
                                 std::string_view error_text, bool beam_layout,
                                 std::vector<std::pair<int, double>>& rows, int& status,
                                 GoalEchoNumbers numbers = GoalEchoNumbers::general, bool cut_refusal = false);
// The number of an echo line: G10.4 or F10.4 (G14.6 or F14.6 for the super-weight).
std::string goal_echo_number(double value, int width, int decimals, GoalEchoNumbers numbers);

// The per-frequency weights of a source with n frequencies: 1.0 unless a frequency-weight row
// says otherwise. Returns an empty text, or the refusal.
std::string goal_expand_frequency_weights(const std::vector<std::pair<int, double>>& rows, int n,
                                          std::vector<double>& weights);

// What the initialisation of a goal on a source reads of it.
struct GoalSourceInfo {
    int frequency_object = 0;
    int frequency_count = 0;
    int beams = 0, rays = 0, coor_sys = 0;
};
// The source's frequency object and count. Returns an empty text, or the refusal.
std::string goal_source_info(int source, GoalSourceInfo& info);
// The checks every goal on a source makes before it lays out its residuals: one beam, no ray output,
// one excitation mode, a frequency object and a coordinate system that resolves. Returns an empty
// text, or the refusal (`internal` set where no input can cause it).
std::string goal_source_checks(int source, const GoalSourceInfo& info, bool& internal);
// The first excitation mode of a source as the goals read it.
struct GoalModeInfo {
    int m = 0, count = 0, type = 0, polarisation = 0;  // type 1 TM, 2 TE; polarisation 1..4
    std::complex<double> ratio, amplitude;
    double rotation = 0.0;  // rad
};
// The mode of `source`; with `no_ratio` a polarisation ratio other than 0 is refused. Returns an
// empty text, or the refusal.
std::string goal_mode_info(int source, GoalModeInfo& mode, bool no_ratio);
// The checks of a goal that needs a pencil beam from the source's first excitation mode (`m` its
// excitation mode, `ratio` its polarisation ratio, `polarisation` 1..4). Returns an empty text with
// `co` the co-polar component (1 or 2), or the refusal, whose second line is already reported.
std::string pencil_beam_checks(int m, std::complex<double> ratio, int polarisation, int& co);

// The step every operation of a goal kind but the source list begins with: its initialisation,
// once per value of the object clock (`residual_time` keeps the last). False after "Not able to
// initialize object." from `routine`.
bool goal_bring_up_to_date(int number, int& residual_time, const std::function<bool(int&)>& initialise,
                           std::string_view routine, int& status);

// The checks of a reference beam when a goal is initialised: a source in the goal's coordinate
// system whose frequency `ref_frequency` exists and whose mode has no polarisation ratio. `used`
// gets the source's frequency flags with only `ref_frequency` set. Returns an empty text, or the
// refusal.
std::string goal_reference_beam_checks(int ref_source, int ref_frequency, int coor_sys, std::vector<bool>& used);
// The on-axis level (dB) of the reference beam's co-polar component at its frequency, in the
// goal's coordinate system; −1000 dB with a warning when it vanishes. False after a report under
// `routine` on behalf of goals object `number`.
bool goal_reference_level(int number, std::string_view routine, int ref_source, int ref_frequency, int coor_sys,
                          double& level, int& status);

// The latest change (object clock) of goals object `number`, its coordinate system (0: the global
// one) and the templates it reads, each with the objects they reference; false when a stamp
// cannot be read.
bool goal_latest_change(int number, int coor_sys, const std::vector<int>& templates, int& latest);

// The goals' shared far-field block: grown, never shrunk, while the program runs.
FIELD_BLOCK& goal_field_block();
// The block made ready for `points` far-field directions (E only) at wavenumber k, their E cleared;
// false when it cannot grow.
bool goal_field_block_points(int points, double k);
// The far field of `source` at frequency f at the block's points, turned into the goal's frame
// (origin o, axes x, y, z) and onto each direction's own axes, as the goals judge a pattern named
// by `pattern` ("beam", "horn", "tracking"). Returns an empty text, or the refusal (a subreflector
// in the analysis among them).
std::string goal_field_in_frame(int source, int frequency_object, int f, const std::string& pattern, const Vec3& o,
                                const Vec3& x, const Vec3& y, const Vec3& z);
// When the analysis of `source` includes the subreflector, the report a goal on the pattern named
// by `pattern` ("beam", "tracking") makes, its continuation lines queued; otherwise an empty text.
// status 1 when the analysis cannot tell.
std::string goal_subreflector_refusal(int source, const std::string& pattern, int& status);

// One goal row of the reflection-coefficient and return-loss kinds.
struct ReflCoefGoalRow {
    int frequency = 0;  // −1: every frequency of the source
    int action = 0;     // 1 maximise, 2 minimise, 3 target
    double goal = 0.0;  // dB
    double weight = 0.0;
};

// Goals on the reflection coefficient (kind 2, 20·log10|Γ|) or on the return loss (kind 16,
// −20·log10|Γ|) of a source at chosen frequencies.
struct REFL_COEF_GOAL_RECORD {
    bool return_loss = false;  // the return-loss kind: goal_spec, return loss instead of |Γ| in dB
    bool source_given = false;
    bool goals_given = false;
    bool frequency_weights_given = true;
    bool super_weight_given = true;
    int init_time = -2;
    int residual_time = -2;
    int source = 0;
    double super_weight = 1.0;
    std::vector<ReflCoefGoalRow> rows;
    std::vector<std::pair<int, double>> frequency_weight_rows;
    int frequency_count = 0;                // of the source, at the last initialisation
    std::vector<double> frequency_weights;  // expanded, one per frequency
    int residual_count = 0;
    std::vector<bool> frequency_used;
};

// The goals_2_sources container: the return-loss goal below it, if any.
struct GOALS_2_SOURCES_RECORD {
    std::unique_ptr<REFL_COEF_GOAL_RECORD> return_loss;
};

// Operations of the reflection-coefficient and return-loss kinds; `goals` is the goals object.
void refl_coef_set(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status);
int refl_coef_n_residuals(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status);
void refl_coef_get_all_residuals(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int first, int last,
                                 std::vector<double>& residuals, std::vector<double>& achieved, int& status);
void refl_coef_freq_sub_set(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status);
void refl_coef_info(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int first, int last,
                    std::vector<GoalInfo>& info, int& status);

// The residuals of a reflection-coefficient or return-loss record from the reflection coefficient
// of each frequency (gamma[k-1]): what GET_ALL_RESIDUALS writes after fetching them.
void refl_coef_residuals(const REFL_COEF_GOAL_RECORD& rec, const std::vector<std::complex<double>>& gamma,
                         double* residuals, double* achieved);

}  // namespace zoral

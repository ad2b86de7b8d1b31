// optim_goals_refl_coef.cpp — goals on a source's reflection coefficient: the
// optimisation_goals_reflection_coefficient kind (20·log10|Γ| in dB) and the return-loss kind below
// goals_2_sources (−20·log10|Γ|). One record, one echo, one initialisation; the two differ in the
// goal table's name, a few checks and texts, and the sign of the achieved value.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/optimisation/goal_limits.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// The routine names of the two kinds.
struct KindNames {
    const char* set;
    const char* init;
    const char* n_residuals;
    const char* residuals;
    const char* freq_sub_set;
    const char* info;
    const char* set_error;  // a fetch failure or a row of the wrong length
    const char* goal_table;
};
constexpr KindNames kReflCoef{"OPTIM_GOALS_REFL_COEF_SET",          "OPTIM_GOALS_REFL_COEF_INIT",
                              "OPTIM_GOALS_REFL_COEF_N_RESIDUALS",  "OPTIM_GOALS_REFL_COEF_GET_ALL_RESIDUALS",
                              "OPTIM_GOALS_REFL_COEF_FREQ_SUB_SET", "OPTIM_GOALS_REFL_COEF_INFO",
                              "Error in OPTIM_GOALS_REFL_COEF_SET", "goals"};
constexpr KindNames kReturnLoss{"GOALS_SOURCE_RETURN_LOSS_SET",          "GOALS_SOURCE_RETURN_LOSS_INIT",
                                "GOALS_SOURCE_RETURN_LOSS_N_RESIDUALS",  "GOALS_SOURCE_RETURN_LOSS_GET_ALL_RESIDUALS",
                                "GOALS_SOURCE_RETURN_LOSS_FREQ_SUB_SET", "GOALS_SOURCE_RETURN_LOSS_INFO",
                                "Error in goals_source_return_loss_set", "goal_spec"};

// Selects the texts and the table name by the record's return_loss flag, which therefore has to be
// set before the attributes are read.
const KindNames& names(const REFL_COEF_GOAL_RECORD& rec) { return rec.return_loss ? kReturnLoss : kReflCoef; }

// The goal table: echo, then every row checked and stored. False after a report.
bool read_goal_rows(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status)
{
    const KindNames& k = names(rec);
    const int number = goals.number;
    const std::string attribute = k.goal_table;
    int n = 0, st = 0;
    GET_SEQ_SEQ_NEL(goals.tree, attribute, n, st);
    if (st != 0) {
        goal_report(number, k.set, k.set_error, status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of goals defined: " + fmt::i_field(n, 4));
    // An empty table is an error at this point, so the attribute cannot be used to clear the goals
    // of an object.
    if (n == 0) {
        goal_report(number, k.set, "No goals specified in the attribute " + attribute, status);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Definition of goals :");
    KAV_LSI_WRITE_OUT("    No.   freq-index   action    goal     weight");
    KAV_LSI_WRITE_OUT("                                 [dB]");
    std::vector<double> values;
    std::vector<std::string> texts;
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_UN(goals.tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 4) {
            goal_report(number, k.set, k.set_error, status);
            return false;
        }
        // The log shows the action ahead of goal and weight, while the table holds it in the
        // fourth column. The index arrives as a double and is rounded for printing.
        KAV_LSI_WRITE_OUT("  " + fmt::i_field(j, 4) + "    " + fmt::i_field(std::lround(values[0]), 8) + "  " +
                          (std::string(trimmed(texts[3])) + "        ").substr(0, 8) + "    " + " " +
                          fmt::g_field(values[1], 10, 4) + " " + fmt::g_field(values[2], 10, 4));
    }
    KAV_LSI_WRITE_OUT(" ");
    // Rows stored earlier are gone from here on. After a refusal the list holds just the rows
    // ahead of the bad one, and goals_given remains false.
    rec.rows.clear();
    for (int j = 1; j <= n; ++j) {
        int count = 0;
        GET_SEQ_SEQ_ATT(goals.tree, attribute, j, values, texts, count, st);
        if (st != 0 || count != 4) {
            goal_report(number, k.set, k.set_error, status);
            return false;
        }
        ReflCoefGoalRow row;
        // Rounded rather than truncated, so that a value such as 2.9999999 becomes index 3 and not
        // 2.
        row.frequency = static_cast<int>(std::lround(values[0]));
        row.goal = values[1];
        row.weight = values[2];
        row.action = goal_action_code(texts[3]);
        std::string refusal;
        // An index is either -1, for all frequencies, or at least 1. The upper limit cannot be
        // tested here because it depends on the source; initialise does that. A goal below the
        // minimum is refused for return loss alone, as a reflection coefficient in dB is normally
        // negative. The negated comparisons also refuse NaN.
        if (row.frequency == 0)
            refusal = "A non-zero frequency-index must be specified in the attribute " + attribute;
        else if (row.frequency < -1)
            refusal = "An illegal, negative frequency-index has been specified in the attribute " + attribute;
        else if (row.action == 0)
            refusal = "Wrong valued specified for the optimisation action.";
        else if (rec.return_loss && !(row.goal >= goal_limits::kReturnLoss.minimum))
            refusal = "An illegal, negative goal has been specified to the return loss.";
        else if (!(row.weight >= goal_limits::kWeight.minimum))
            refusal = rec.return_loss ? "An illegal, negative weigth has been specified in the attribute."
                                      : "An illegal, negative weigth has been specified in the attribute " + attribute;
        if (!refusal.empty()) {
            goal_report(number, k.set, refusal, status);
            return false;
        }
        rec.rows.push_back(row);
    }
    return true;
}

// Brings the record up to date with its source (the full work only when the goal object or the
// source's frequency count changed). False after a report from the initialisation.
bool initialise(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status)
{
    const KindNames& k = names(rec);
    const int number = goals.number;
    auto failed = [&](const std::string& text, bool internal = false) {
        rec.frequency_count = -1;  // the next freshness test cannot pass
        goal_report(number, k.init, text, status, internal);
        return false;
    };
    // Just the goal object's own time enters the freshness test. A change in the source is noticed
    // through its frequency count, which is why the source is queried before the early return.
    int own = 0, referenced = 0, st = 0;
    OM_GET_TIMES(number, own, referenced, st);
    if (st != 0)
        return failed("Object times not available", true);
    GoalSourceInfo source;
    if (const std::string refusal = goal_source_info(rec.source, source); !refusal.empty())
        return failed(refusal);
    const int n = source.frequency_count;
    // With init_time 40 and an unchanged count, an own time of 40 returns at once and 41 leads to
    // a full rebuild.
    if (n == rec.frequency_count && own <= rec.init_time)
        return true;
    bool internal = false;
    if (const std::string refusal = goal_source_checks(rec.source, source, internal); !refusal.empty())
        return failed(refusal, internal);
    // The new count is stored before the rows are checked against it. That is harmless to the
    // freshness test because the failure path overwrites it with -1.
    rec.frequency_count = n;
    // Usage flags start cleared and are set row by row, so a frequency dropped from the table no
    // longer counts as used.
    rec.frequency_used.assign(static_cast<std::size_t>(n), false);
    int count = 0;
    for (const ReflCoefGoalRow& row : rec.rows) {
        if (row.action < 1 || row.action > 3)
            return failed("Illegal value specified for the optimisation action.");
        // A row for all frequencies takes its slots once per frequency. With 5 frequencies, a
        // target on -1 takes 2 * 5 = 10 slots and a maximise row on index 3 takes one more, 11 in
        // total.
        if (row.frequency == -1) {
            count += goal_action_slots(row.action) * n;
            std::fill(rec.frequency_used.begin(), rec.frequency_used.end(), true);
        } else if (row.frequency >= 1 && row.frequency <= n) {
            // The index counts from 1, the flags from 0.
            count += goal_action_slots(row.action);
            rec.frequency_used[static_cast<std::size_t>(row.frequency) - 1] = true;
        } else {
            // Reached by an index above the source's count, for example 6 with 5 frequencies. It
            // can turn up long after the table was read, if the source loses frequencies.
            return failed("Invalid frequency No.");
        }
    }
    rec.residual_count = count;
    // The weight rows are expanded to a list by frequency, which the residual and description
    // routines index with frequency minus 1. It has to be redone whenever the count changes.
    const std::string refusal = goal_expand_frequency_weights(rec.frequency_weight_rows, n, rec.frequency_weights);
    if (!refusal.empty())
        return failed(refusal);
    // The time is stamped last, so a run that stopped at an earlier check does not pass for a
    // finished one.
    rec.init_time = OM_GET_CLOCK();
    return true;
}

// Every routine that reads the derived fields (count, usage flags, expanded weights) calls this
// first; repeated calls are cheap because initialise returns early when nothing changed.
bool bring_up_to_date(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, std::string_view routine, int& status)
{
    return goal_bring_up_to_date(
        goals.number, rec.residual_time, [&](int& st) { return initialise(goals, rec, st); }, routine, status);
}

// The frequencies of one row in the order the slots take them.
template <typename F>
void for_each_frequency(const ReflCoefGoalRow& row, int n, F&& f)
{
    // Used by both the residuals and their descriptions, which keeps their slot order identical. A
    // single index is passed on unchecked, since initialise has already confined it to 1 to n.
    if (row.frequency == -1)
        for (int k = 1; k <= n; ++k)
            f(k);
    else
        f(row.frequency);
}

}  // namespace

// Attributes absent from the tree keep their present values. Each flag is lowered before reading
// and raised after success, so a failed update leaves the object incomplete even if an older value
// was good.
void refl_coef_set(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status)
{
    const KindNames& k = names(rec);
    ATTRIBUTE_TREE& tree = goals.tree;
    auto failed = [&] { goals.complete = false; };
    status = 0;
    if (ATT_INDEX(tree, "source")) {
        rec.source_given = false;
        if (!goal_read_source(tree, goals.number, k.set, k.set_error, rec.source, status))
            return failed();
        rec.source_given = true;
    }
    // The two kinds look for their goals under different attribute names, so the name comes from
    // the kind's table.
    if (ATT_INDEX(tree, k.goal_table)) {
        rec.goals_given = false;
        if (!read_goal_rows(goals, rec, status))
            return failed();
        rec.goals_given = true;
    }
    if (ATT_INDEX(tree, "frequency_weights")) {
        rec.frequency_weights_given = false;
        if (!goal_read_frequency_weights(tree, goals.number, k.set, k.set_error, false, rec.frequency_weight_rows,
                                         status))
            return failed();
        rec.frequency_weights_given = true;
    }
    if (ATT_INDEX(tree, "super_weight")) {
        rec.super_weight_given = false;
        if (!goal_read_super_weight(tree, goals.number, k.set, k.set_error, rec.super_weight, status))
            return failed();
        rec.super_weight_given = true;
    }
    // An object that was incomplete on entry is left that way, without the warning about missing
    // goals.
    if (!goals.complete)
        return;
    if (rec.rows.empty())
        OM_OBJECT_MESSAGE(goals.number, k.set, "WARNING",
                          " No goals have been specified in the optimisation-goal object.");
    // Rows are tested apart from goals_given, because the flag alone does not prove that a goal is
    // stored.
    goals.complete = rec.source_given && rec.goals_given && rec.frequency_weights_given && rec.super_weight_given &&
                     !rec.rows.empty();
}

// Yields 0 when the update fails; status tells this apart from a real count.
int refl_coef_n_residuals(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status)
{
    return bring_up_to_date(goals, rec, names(rec).n_residuals, status) ? rec.residual_count : 0;
}

// Pure arithmetic on coefficients already fetched. It needs an initialised record, gamma indexed
// by frequency minus 1, and output pointers to the first slot with room for residual_count values.
// Entries of unused frequencies are not read.
void refl_coef_residuals(const REFL_COEF_GOAL_RECORD& rec, const std::vector<std::complex<double>>& gamma,
                         double* residuals, double* achieved)
{
    int p = 0;
    for (const ReflCoefGoalRow& row : rec.rows)
        for_each_frequency(row, rec.frequency_count, [&](int k) {
            const std::complex<double> g = gamma[static_cast<std::size_t>(k) - 1];
            // The squared magnitude is passed, so no square root is needed: |Γ| = 0.1 gives 0.01,
            // which is -20 dB, or a return loss of 20 dB after the change of sign.
            const double level = goal_db_power(g.real() * g.real() + g.imag() * g.imag());
            const double v = rec.return_loss ? -level : level;
            // A positive residual means the goal is missed. With unit weights and |Γ| = 0.1,
            // maximising a return loss towards 25 gives 25 - 20 = 5, and minimising the
            // coefficient towards -25 gives (-25 + 20) * -1 = 5. Once the goal is exceeded the
            // value turns negative.
            const double w = row.weight, f = rec.frequency_weights[static_cast<std::size_t>(k) - 1];
            // (g − v)·(±w)·f_k, the products in this order
            residuals[p] = row.action == 2 ? (row.goal - v) * -w * f : (row.goal - v) * w * f;
            achieved[p] = v;
            // A target adds the mirrored value, here 5 and -5, so that a deviation in either
            // direction gives one positive residual.
            if (row.action == 3) {
                residuals[p + 1] = -residuals[p];
                achieved[p + 1] = v;
            }
            // The step must agree with the slots counted in initialise, otherwise later rows would
            // land in the wrong places or beyond the range.
            p += goal_action_slots(row.action);
        });
    // p has now reached the number of slots written, so the super weight covers exactly these.
    goal_super_weight(rec.super_weight, residuals, p);
}

void refl_coef_get_all_residuals(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int first, int last,
                                 std::vector<double>& residuals, std::vector<double>& achieved, int& status)
{
    const KindNames& k = names(rec);
    if (!bring_up_to_date(goals, rec, k.residuals, status))
        return;
    // The range counts from 1 and has to match the count just brought up to date; a caller holding
    // an older count is refused before anything is written.
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return goal_report(goals.number, k.residuals, "Illegal number of residuals as input to routine", status);
    // Of these values just the frequency object is used, as an argument to the coefficient calls
    // below.
    int frequency = 0, beams = 0, rays = 0, coor = 0, st = 0;
    SOURCE_INFO(rec.source, frequency, beams, rays, coor, st);
    if (st != 0)
        return goal_report(goals.number, k.residuals, "Not able to get info about the source.", status);
    // The reflection coefficient of every frequency a row uses, fetched once.
    std::vector<std::complex<double>> gamma(static_cast<std::size_t>(rec.frequency_count));
    for (int f = 1; f <= rec.frequency_count; ++f) {
        // Skipped entries keep the value 0 from the vector's construction. Rows that share a
        // frequency also share a single fetch.
        if (!rec.frequency_used[static_cast<std::size_t>(f) - 1])
            continue;
        GET_REFL_COEF(rec.source, frequency, f, 0, {0.0, 0.0}, gamma[static_cast<std::size_t>(f) - 1], st);
        if (st != 0) {
            // Two reports are made: the inner one takes the local st, the outer one takes the
            // caller's status. No residual has been written at this point.
            goal_report(goals.number, "GET_RESIDUAL", "Not able to get reflection coefficient from source.", st);
            return goal_report(goals.number, k.residuals, "Not able to calculate residual.", status, true);
        }
    }
    refl_coef_residuals(rec, gamma, &residuals[static_cast<std::size_t>(first) - 1],
                        &achieved[static_cast<std::size_t>(first) - 1]);
}

void refl_coef_freq_sub_set(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int& status)
{
    const KindNames& k = names(rec);
    if (!bring_up_to_date(goals, rec, k.freq_sub_set, status))
        return;
    int st = 0;
    // Passes on the frequencies that occur in some row, so a table naming indices 1 and 3 of 5
    // flags those two and leaves the rest false.
    SOURCE_UPDATE_FREQ_SUB_SET(rec.source, rec.frequency_count, rec.frequency_used, st);
    if (st != 0)
        goal_report(goals.number, k.freq_sub_set, "Not able to set frequency information.", status);
}

void refl_coef_info(OPTIM_GOALS_RECORD& goals, REFL_COEF_GOAL_RECORD& rec, int first, int last,
                    std::vector<GoalInfo>& info, int& status)
{
    const KindNames& k = names(rec);
    if (!bring_up_to_date(goals, rec, k.info, status))
        return;
    if (last - first + 1 != rec.residual_count || first < 1 || last > static_cast<int>(info.size()))
        return goal_report(goals.number, k.info, "Illegal number of residuals as input to routine", status);
    const std::string label = fixed_text(rec.return_loss ? "Return Loss" : "Reflection Coeff.", 132);
    const int type = rec.return_loss ? 16 : 2;
    // Converts the 1-based first into the index of the first entry; p then runs on across rows and
    // frequencies.
    std::size_t p = static_cast<std::size_t>(first) - 1;
    for (const ReflCoefGoalRow& row : rec.rows)
        for_each_frequency(row, rec.frequency_count, [&](int f) {
            // The listed weight combines row, frequency and super weight: 2 for the row and 0.5
            // for the frequency make 1 before the super weight is applied.
            const double w = goal_super_weighted(row.weight * rec.frequency_weights[static_cast<std::size_t>(f) - 1],
                                                 rec.super_weight);
            GoalInfo i{type, label, row.goal, "dB ", row.action == 2 ? -w : w};
            info[p++] = i;
            // The second entry of a target differs in the sign of its weight alone, matching the
            // mirrored residual in that slot.
            if (row.action == 3) {
                i.weight = -i.weight;
                info[p++] = i;
            }
        });
}

}  // namespace zoral

// optim_files.cpp — the text files of a run: the iteration log (one line per evaluation) and the
// optimisation summary (project, horns before and after, variables, goals, residuals, figures).
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sstream>

#include "base/platform/atomic_file.h"
#include "base/platform/output_file.h"
#include "base/platform/platform.h"
#include "base/platform/run_inputs.h"
#include "base/strings/vstr.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "framework/name_aliases.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Written in place as the run goes, each line handed to the system as it is written.
struct IterationLog {
    std::string name;  // survives the run: summaries of this and later runs show it
    OutputFile file;
};

// One log for the whole program, made on first use: the calls that open, write and close it reach
// the same file through here.
IterationLog& iteration_log()
{
    static IterationLog log;
    return log;
}

// A line built as a formatted write with column tabs: text placed at column c (1-based)
// overwrites what is there, blanks fill any gap.
class Line {
public:
    Line& at(int column, std::string_view text)
    {
        // Columns count from 1, so `column` must be at least 1.
        const std::size_t p = static_cast<std::size_t>(column - 1);
        if (s_.size() < p)
            s_.resize(p, ' ');
        // No more characters are replaced than the line still has after p, and the rest of the
        // text extends it: "XYZ" at column 2 of "abc" gives "aXYZ".
        s_.replace(p, std::min(text.size(), s_.size() - p), text);
        return *this;
    }
    // Appends at the present end of the line, whatever the column; a later at() may still
    // overwrite it.
    Line& add(std::string_view text)
    {
        s_ += text;
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// Indexed by goal type less one, so the order must follow the type codes 1 to 16. "Max. variation
// of Phase Centre." has 31 characters, one more than type_name allows, and prints as "Max.
// variation of Phase Cent..".
constexpr const char* kGoalTypeNames[16] = {"Raidation Pattern",
                                            "Reflection Coefficient",
                                            "Tracking Pattern",
                                            "Horn Parameters",
                                            "Goals to Beam Parameters",
                                            "Directivity",
                                            "On-Axis Directivity",
                                            "Max. level of cx-pol.",
                                            "Min. level of XPD.",
                                            "Position of Phase Centre.",
                                            "Max. variation of Phase Centre.",
                                            "Max. level of Tracking Lobe.",
                                            "Direction of Tracking Lobe.",
                                            "Aperture Efficiency.",
                                            "Goals to Source Parameters.",
                                            "Return Loss."};

// A goal type's name in 30 characters; a longer name ends in "..".
std::string type_name(int type)
{
    // A type outside 1 to 16 gives 30 blanks, so the columns after it keep their place.
    std::string name = type >= 1 && type <= 16 ? kGoalTypeNames[type - 1] : "";
    if (name.size() > 30)
        name = name.substr(0, 28) + "..";
    name.resize(30, ' ');
    return name;
}

// Empty when no object file is named; the log's header then shows the label alone.
std::string object_file() { return om_object_file_name().value_or(""); }

}  // namespace

// The object file's name without its last extension: "horn.v2.kob" gives "horn.v2". With no name
// set, geometry.kob is assumed, but it is stored as the current name only when `set_default` asks
// for it, and then other readers of the name see it too.
std::string opt_manager_object_stem(bool set_default)
{
    std::optional<std::string>& current = om_object_file_name();
    if (!current && set_default)
        current = "geometry.kob";
    const std::string name = current.value_or("geometry.kob");
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Empty until a log is first started, which makes the summary leave out its log line.
const std::string& opt_manager_log_name() { return iteration_log().name; }

// The values run on without separators, 17 columns each, so a reader splits them by column. The
// marker is four characters either way, which keeps the ends of the lines aligned.
std::string opt_manager_log_line(int iteration, int n, const double* x, double value, bool best)
{
    std::string line = fmt::i_field(iteration, 5) + " ";
    for (int i = 0; i < n; ++i)
        line += fmt::gp_field(x[i], 17, 8);
    line += fmt::gp_field(value, 17, 8);
    return line + (best ? "Best" : "    ");
}

// Clears the demotion of errors for this one message, so it is reported as fatal even while the
// run shows analysis errors as warnings.
void opt_manager_file_failure(std::string_view routine, std::string_view text)
{
    // The run reports its analysis errors as warnings; a file of the run it cannot write fails it.
    const bool demoted = lsi().demote_errors;
    lsi().demote_errors = false;
    KAV_LSI_MESSAGE(routine, "FATAL", text);
    // Restored to what it was, not simply set, so a caller outside the demoted state keeps its own
    // setting.
    lsi().demote_errors = demoted;
}

// Mode 1 starts the log, mode 2 adds the line of one evaluation and any other mode closes it; 0 is
// success and 1 a reported failure. Mode 1 must come first, as mode 2 fails on a log that is not
// open. Mode 1 uses only `n` of the remaining arguments.
int OPTIM_MANAGER_ITER_LOG(int mode, int iteration, int n, const double* x, double value, bool best)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_ITER_LOG";
    IterationLog& log = iteration_log();
    // The log is the run's record: a run that cannot keep it fails, with the file and the system's
    // reason on the report's second line, also while the run shows its analysis errors as warnings.
    auto failed_because = [&](std::string_view text, const std::string& why) {
        // The reason is added before the message is issued, as in the summary's own failure
        // report.
        KAV_LSI_ADD_LINE(why);
        opt_manager_file_failure(routine, text);
        // The flag marks the run as failed beyond the return value; it is set only while a run has
        // a manager.
        if (OPTIM_RUN_STATE& run = optim_run(); run.manager)
            run.file_failed = true;
        return 1;
    };
    auto failed = [&](std::string_view text, const std::string& reason) {
        return failed_because(text, log.name + ": " + reason);
    };
    auto write_line = [&](const std::string& text) {
        // The line end is added here, so callers pass text without one.
        return log.file.write(text + "\n") ? 0
                                           : failed("Can't write iteration log file!", std::strerror(log.file.error()));
    };
    if (mode == 1) {
        // Named before the file is opened because the failure reports quote the name. The stem is
        // asked for without setting the default, so starting a log does not change the current
        // object file.
        log.name = opt_manager_object_stem(false) + "_iteration.log";
        // Written from its start, the log would empty a command or object file of that name.
        if (const std::optional<std::string> refusal = run_file_refusal(log.name))
            return failed_because("Can't open iteration log file!", *refusal);
        if (const FileFault fault = log.file.open(log.name); fault.error != 0)
            return failed("Can't open iteration log file!", fault.reason);
        // The header ends with the number of variables, which tells a reader how many value
        // columns stand before the objective in each line that follows.
        return write_line("ZORAL_OPTIM iteration sequence\nKob-file:" + object_file() + "\n" + fmt::i_field(n, 6) +
                          " (No of optim. params)");
    }
    if (mode == 2) {
        // No system call has failed here to give a reason, so a general input/output error stands
        // in for one.
        if (!log.file.is_open())
            return failed("Can't write iteration log file!", std::strerror(EIO));
        return write_line(opt_manager_log_line(iteration, n, x, value, best));
    }
    log.file.close();
    return 0;
}

std::string opt_manager_intermediate_name(const std::string& file, int iteration)
{
    const std::size_t dot = file.find('.');
    if (dot == std::string::npos || dot == 0)
        return file;
    return file.substr(0, dot) + "_@iter_" + std::to_string(iteration) + file.substr(dot);
}

namespace {

void summary_project(std::ostream& out)
{
    out << Line().at(23, "ZORAL Optimisation Summary").str() << "\n"
        << Line().at(20, std::string(32, '*')).str() << "\n \nProject data:\n=============\n \n";
    // Lines whose value is not known are left out, not printed empty: the two files, the log and,
    // when its lookup reports a status other than 0, the user name.
    if (om_object_file_name())
        out << "Kob file     : " << *om_object_file_name() << "\n";
    if (om_last_command_file())
        out << "Kmd file     : " << *om_last_command_file() << "\n";
    if (!opt_manager_log_name().empty())
        out << "Iteration log: " << opt_manager_log_name() << "\n";
    std::string user;
    int st = 0;
    GET_USER_NAME(user, st);
    if (st == 0)
        out << "User name    : " << trimmed(user) << "\n";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);  // the "Z" says UTC, so the time is UTC
    // The stamp takes 20 characters and its terminator, so 32 leave room.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string when = stamp;
    when.resize(80, ' ');
    out << "Date & Time  : " << when << "\n";
}

void summary_horns(std::ostream& out)
{
    const OPTIM_RUN_STATE& run = optim_run();
    out << " \n \nHorn geometry summary:\n======================\n";
    for (const CurrentHorn& h : opt_manager_current_horns()) {
        const std::array<double, 15>& now = h.summary;
        const double outer = h.outer_radius;
        // A horn is matched to its state before the run by source_index, not by its place in this
        // list. An index past the snapshot gets a default entry instead of a read beyond the end.
        const OPTIM_RUN_STATE::HornEntry before =
            h.source_index < run.snapshot.size() ? run.snapshot[h.source_index] : OPTIM_RUN_STATE::HornEntry{};
        out << " \n Horn-section:\n"
            << Line().at(3, h.name).str() << "\n"
            << Line().at(40, "Initial value").at(60, "Optimum value").str() << "\n " << std::string(74, '-') << "\n";
        auto row = [&](const char* label, double a, double b, const char* unit) {
            out << Line()
                       .at(5, label)
                       .at(40, fmt::gp_field(a, 13, 6) + " " + unit)
                       .at(60, fmt::gp_field(b, 13, 6) + " " + unit)
                       .str()
                << "\n";
        };
        // `k` counts the summary's figures from 1, so item 10 reads element 9 of both arrays.
        auto item = [&](const char* label, int k, const char* unit) {
            row(label, before.summary[static_cast<std::size_t>(k) - 1], now[static_cast<std::size_t>(k) - 1], unit);
        };
        out << Line().at(3, "Length:").str() << "\n";
        item("Total length of horn section:", 1, "m");
        out << Line().at(3, "Radii:").str() << "\n";
        item("Input radius:", 2, "m");
        item("Aperture radius:", 3, "m");
        item("Minimum radius inside horn:", 4, "m");
        item("Maximum radius inside horn:", 5, "m");
        out << Line().at(3, "Corrugation layout:").str() << "\n";
        // Element 11 is item 12, the smallest width to depth ratio. Only the present horn is
        // tested, so corrugations found in the initial state alone are not listed.
        if (now[11] <= 0.0) {
            out << Line().at(3, "  No corrugations defined.").str() << "\n";
        } else {
            item("Min. tooth-width:", 10, "m");
            item("Max. tooth-width:", 11, "m");
            item("Min. width:", 6, "m");
            item("Max. width:", 7, "m");
            item("Min. depth:", 8, "m");
            item("Max. depth:", 9, "m");
            item("Min. width/depth ratio:", 12, " ");
            item("Max. width/depth ratio:", 13, " ");
            item("Min. depth/horn-diameter ratio:", 14, " ");
            item("Max. depth/horn-diameter ratio:", 15, " ");
        }
        out << Line().at(3, "Horn exterior:").str() << "\n";
        // As with the corrugations, the present horn decides whether the row appears.
        if (outer <= 0.0)
            out << Line().at(3, "  No horn exterior defined.").str() << "\n";
        else
            row("Max. Outer Horn Radius:", before.outer_radius, outer, "m");
    }
}

// Lists each variable with its start, its best value and the bound it rests on. It uses
// run.manager without a test, so it must be called after OPTIM_MANAGER_SUMMARY has made sure there
// is one.
void summary_variables(std::ostream& out)
{
    const OPTIM_RUN_STATE& run = optim_run();
    out << " \n \nOptimisation Variables Summary:\n===============================\n \n"
        << Line()
               .at(2, "Index")
               .at(10, "Variable name")
               .at(40, "Initial value")
               .at(60, "Optimum value")
               .at(76, "Active bound")
               .str()
        << "\n " << std::string(87, '-') << "\n";
    std::vector<std::string> names;
    int n = 0, st = 0;
    OPTIM_VARIABLES_GET_NAMES(run.manager->variables, n, names, st);
    // The heading is already written at this point, so a failed lookup of the names leaves a table
    // without rows.
    if (st != 0)
        return;
    // The best point may hold fewer values than there are names; the shorter of the two sets the
    // number of rows.
    for (int i = 0; i < n && i < static_cast<int>(run.best_x.size()); ++i) {
        std::string name = names[static_cast<std::size_t>(i)];
        // Cut to 14 characters with the dots, well short of the next column at 40.
        if (name.size() > 14)
            name = name.substr(0, 12) + "..";
        // The distance to a bound is taken relative to x, and as it stands when x is practically
        // 0. For x = 0.05 and a lower bound of 0.050000001 it is 2e-8, under the limit of 1e-7, so
        // the bound counts as active.
        const double x = run.best_x[i], s = std::fabs(x) > 1e-20 ? std::fabs(x) : 1.0;
        std::string bound = "    none      ";
        // The lower bound is tried first and is the one shown when both lie this close. The text
        // has 14 characters in each case, bound or "none".
        if (i < static_cast<int>(run.lower.size()) && std::fabs(x - run.lower[i]) / s < 1e-7)
            bound = fmt::gp_field(run.lower[i], 13, 7) + " ";
        else if (i < static_cast<int>(run.upper.size()) && std::fabs(x - run.upper[i]) / s < 1e-7)
            bound = fmt::gp_field(run.upper[i], 13, 7) + " ";
        const double start = i < static_cast<int>(run.start_x.size()) ? run.start_x[i] : 0.0;
        out << Line()
                   .add(fmt::i_field(i + 1, 5))
                   .at(10, name)
                   .at(40, fmt::gp_field(start, 13, 6))
                   .at(60, fmt::gp_field(x, 13, 6))
                   .at(76, bound)
                   .str()
            << "\n";
    }
}

void summary_goals(std::ostream& out)
{
    const OPTIM_RUN_STATE& run = optim_run();
    const int m = run.m;
    // Without residuals from both the start and the best point there is nothing to compare, so the
    // whole section is left out, heading included.
    if (m <= 0 || run.start_r.empty() || run.best_r.size() < static_cast<std::size_t>(m))
        return;
    const std::vector<double>& r = run.best_r;
    // The starting extremes lie far outside any usual residual, so the first one replaces both.
    double max = -1e99, min = 1e99, sum = 0.0, sq = 0.0;
    for (double v : r) {
        max = std::max(max, v);
        min = std::min(min, v);
        sum += v;
        sq += v * v;
    }
    const double mean = sum / m;
    double var = 0.0;
    for (double v : r)
        var += (v - mean) * (v - mean);
    // The deviation of a sample, divided by m - 1; a single residual has none and would divide by
    // zero.
    const double stddev = m > 1 ? std::sqrt(var / (m - 1)) : 0.0;
    // Every measure except minmax is summed up as least squares. Residuals 3 and 4 give an
    // objective of 5 that way and 4 under minmax.
    const bool lsq = run.manager->objective_measure != optim_code::measure_minmax;
    const double final_objective = lsq ? std::sqrt(sq) : max;
    // Seventeen places let the type codes 1 to 16 index directly; place 0 stays unused. Least
    // squares collects sums of squares in them, minmax the largest residual.
    double initial_k[17] = {}, optimum_k[17] = {};
    bool occurs[17] = {};
    for (int i = 0; i < m; ++i) {
        const int k = run.goal_types[static_cast<std::size_t>(i)];
        // A residual of another type is left out of the table by type but still counts in the
        // objective and has its row in the table of residuals.
        if (k < 1 || k > 16)
            continue;
        const double a = run.start_r[static_cast<std::size_t>(i)], b = r[static_cast<std::size_t>(i)];
        if (lsq) {
            initial_k[k] += a * a;
            optimum_k[k] += b * b;
        } else {
            // The first residual of a type is taken as it is. Comparing it with the initial 0
            // would hide a negative one: a type whose only residual is -2 must show -2.
            initial_k[k] = occurs[k] ? std::max(initial_k[k], a) : a;
            optimum_k[k] = occurs[k] ? std::max(optimum_k[k], b) : b;
        }
        occurs[k] = true;
    }
    out << " \n \nOptimisation Goals Summary:\n===========================\n \n";
    Line head;
    head.at(9, "Goal type").at(40, "Initial value").at(60, "Optimum value");
    head.at(76, lsq ? "Contribution" : "(value of worst case residual)");
    out << head.str() << "\n " << std::string(lsq ? 87 : 108, '-') << "\n";
    out << Line()
               .at(9, "All (= objective value)")
               .at(44, fmt::f_field(run.initial, 7, 2))
               .at(64, fmt::f_field(final_objective, 7, 2))
               .str()
        << "\n";
    for (int k = 1; k <= 16; ++k) {
        if (!occurs[k])
            continue;
        Line l;
        l.at(9, type_name(k));
        if (lsq) {
            // Squares are compared because they add up to the squared objective: residuals 3 and 4
            // of two types contribute 9/25 = 36% and 16/25 = 64%. With an objective of 0 the
            // division is avoided and each type present reads 100.
            const long long share =
                final_objective > 0.0 ? std::llround(100.0 * optimum_k[k] / (final_objective * final_objective)) : 100;
            l.at(44, fmt::f_field(std::sqrt(initial_k[k]), 7, 2)).at(64, fmt::f_field(std::sqrt(optimum_k[k]), 7, 2));
            l.at(76, fmt::i_field(share, 7) + "%");
        } else {
            l.at(44, fmt::f_field(initial_k[k], 7, 2)).at(64, fmt::f_field(optimum_k[k], 7, 2));
        }
        out << l.str() << "\n";
    }
    out << " \n \nTable of Residuals:\n===================\n \n"
        << Line()
               .at(2, "Index")
               .at(9, "Goal type")
               .at(43, "Initial")
               .at(52, "Goal value")
               .at(64, "Achieved")
               .at(78, "Weight")
               .at(91, "Residual")
               .at(101, "Critical")
               .str()
        << "\n " << std::string(107, '-') << "\n";
    // A residual is critical when it lies in the top hundredth of the spread and also within a
    // hundredth of the largest. For 10, 9.95 and 0 both thresholds are 9.9 and the first two are
    // marked. A negative maximum needs the factor 1.01: for -10 the threshold is -10.1, while 0.99
    // would put it above the maximum itself. When all residuals are equal none is marked.
    const double t1 = min + 0.99 * (max - min), t2 = max >= 0.0 ? 0.99 * max : 1.01 * max;
    for (int i = 0; i < m; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::string code = run.goal_codes[k];
        const bool critical = r[k] > t1 && r[k] > t2;
        // Goal values that were not recorded print as 0. The goal's code follows each of the three
        // values directly, while the weight and the residual carry none.
        out << Line()
                   .add(fmt::i_field(i + 1, 5))
                   .at(9, type_name(run.goal_types[k]))
                   .at(41, fmt::f_field(run.start_goal_values.size() > k ? run.start_goal_values[k] : 0.0, 7, 2) + code)
                   .at(52, fmt::f_field(run.goal_targets[k], 7, 2) + code)
                   .at(63, fmt::f_field(run.best_goal_values.size() > k ? run.best_goal_values[k] : 0.0, 7, 2) + code)
                   .at(76, fmt::gp_field(run.weights[k], 13, 6))
                   .at(89, fmt::gp_field(r[k], 14, 7))
                   .at(104, critical ? "**" : "  ")
                   .str()
            << "\n";
    }
    out << " \n \nOptimisation summary:\n=====================\n \n";
    out << (run.algorithm == optim_code::genetic_algorithm ? "Number of generations:     "
                                                           : "Number of iterations:      ")
        << fmt::i_field(run.iteration, 5) << "\n";
    out << "Number of function evals.: " << fmt::i_field(run.evaluations, 5) << "\n";
    out << "Initial objective value:   " << fmt::gp_field(run.initial, 13, 6) << "\n";
    out << "Final objective value:     " << fmt::gp_field(final_objective, 13, 6) << "\n";
    out << "Worst case residual is:    " << fmt::gp_field(max, 13, 6) << "\n";
    // Mean and deviation say nothing about a single residual, so they are left out then.
    if (m > 1) {
        out << "Mean value of residuals:   " << fmt::gp_field(mean, 13, 6) << "\n";
        out << "Residuals std.dev.:        " << fmt::gp_field(stddev, 13, 6) << "\n";
    }
}

}  // namespace

// Writes the summary at the end of a run (`final`) or during it, under a name that carries the
// iteration. Returns 0 when it is written or not wanted, 1 after a failure.
int OPTIM_MANAGER_SUMMARY(bool final)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_SUMMARY";
    OPTIM_RUN_STATE& run = optim_run();
    // This test also guards the sections below, which read the manager without checking it.
    if (!run.manager || run.manager->summary_status == optim_code::summary_off)
        return 0;
    std::string name = run.manager->summary_file;
    auto failed = [&] {
        KAV_LSI_ADD_LINE(name);
        KAV_LSI_MESSAGE(routine, "FATAL", "Can't open optimisation summary file:");
        return 1;
    };
    if (!run.summary)
        return final ? 0 : failed();  // the run's file could not be opened (already reported)
    // From here on `name` is the file actually written, and the closing message quotes it.
    if (!final)
        name = opt_manager_intermediate_name(name, run.iteration);
    // The sections are put together in memory first, so the file is written in a single call with
    // the complete text.
    std::ostringstream out;
    summary_project(out);
    summary_horns(out);
    summary_variables(out);
    summary_goals(out);
    std::string error;
    if (write_file_atomically(name, out.str(), error) != 0) {
        opt_manager_file_failure(routine, error);  // a summary that could not be written is lost
        return 1;
    }
    KAV_LSI_MESSAGE(routine, "INFORMATION", "Optimisation summary in file " + name);
    return 0;
}

}  // namespace zoral

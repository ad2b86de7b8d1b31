// zoral-analysis over the loopback channel, the GUI's way: requests that reach a running
// optimisation. A save request's keyword is known in any letter case while its file name keeps
// its own, the save also makes the best point the variables' new start, and "stop" ends the run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "gui_peer.h"
#include "optim_e2e_support.h"

namespace {

using zoral_test::record;

// zoral-analysis started in dir against the GUI's end, connected and told where its definitions are.
void start(zoral_test::GuiPeer& gui, const zoral_test::ScratchDir& dir)
{
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    ASSERT_EQ(gui.receive(), record("ok"));
}

// The number that the pattern's first group finds in text, or nothing.
std::optional<double> number_after(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern)))
        return std::nullopt;
    return std::stod(m[1].str());
}

TEST(OptimisationGuiRequestsE2E, SaveInCapitalsKeepsTheNameAndTheNewStartThenStop)
{
    const zoral_test::ScratchDir dir("zoral_optim_gui_requests_");
    std::filesystem::create_directories(dir.path() / "Run");
    zoral_test::GuiPeer gui;
    ASSERT_NO_FATAL_FAILURE(start(gui, dir));
    // The flare's length is 2 t with t free (bounds 0 and 0), towards 100 mm in all: t = 40.
    const std::string setup =
        optim_test::kFeedAndFlare +
        "command object vars create optimisation_variables\n"
        "command object vars set ( independent_variables : table(\"t\" 30 0 0), "
        "dependent_parameters : table(\"flare_profile\" \"length\" \"2*t\") )\n"
        "command object g create optimisation_goals_horn_parameters\n"
        "command object g set ( source : ref(horn1), total_length : struct(status : on, goal : 100 mm, "
        "weight : 1, action : target) )\n"
        "command object om create optimisation_manager\n"
        "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
        "optimisation_algorithm : nm_simplex, max_iterations : 100000, accuracy : 1e-300 )\n"
        "files write all geometry_orig.kob\n";
    for (const std::string& line : zoral_test::lines(setup)) {
        gui.send(line);
        ASSERT_TRUE(gui.receive()) << line;
    }
    gui.send("command object om get_optimum");

    auto keyword = [](const std::string& m) { return m.size() >= 132 ? m.substr(0, 132) : std::string(); };
    bool asked = false, saved = false, stopped = false, ended = false;
    std::string end_text, last;
    for (int guard = 0; guard < 100000 && !ended; ++guard) {
        const std::optional<std::string> m = gui.receive(60000);
        ASSERT_TRUE(m) << "no message after: " << last;
        last = *m;
        if (!asked && keyword(*m) == record("PROGRESS_VARIABLES")) {
            double iteration = 0;
            std::memcpy(&iteration, m->data() + 132, 8);
            if (iteration >= 3) {
                gui.send(record("SAVE_BEST_SOLUTION Run/Best.kob"));
                asked = true;
            }
        } else if (*m == "ok_save_best_solution ") {
            saved = true;
            gui.send("stop");
            stopped = true;
        } else if (m->find("Iteration stopped") != std::string::npos) {
            end_text = *m;
        } else if (stopped && (m->rfind(record("ok"), 0) == 0 || m->rfind(record("error"), 0) == 0 ||
                               m->rfind(record("warning"), 0) == 0)) {
            ended = m->size() == 132 || m->find("Iteration") == std::string::npos;
        }
    }
    ASSERT_TRUE(saved) << last;
    EXPECT_TRUE(ended) << last;
    EXPECT_NE(end_text.find("\nIteration stopped - ... due to user interaction!"), std::string::npos) << end_text;

    // The file as named, in its folder: no lower-cased name beside it.
    ASSERT_TRUE(dir.exists("Run/Best.kob"));
    EXPECT_FALSE(dir.exists("run"));
    const std::string saved_model = dir.read("Run/Best.kob");
    // The save holds one point: the flare's length is twice the start the variables now carry.
    const std::optional<double> length =
        number_after(saved_model, "flare_profile[^(]*\\([^)]*length *: *([-0-9.eE+]+) *mm");
    const std::optional<double> t =
        number_after(saved_model, "independent_variables\\s*:\\s*table\\s*\\(\\s*\"?t\"?\\s+([-0-9.eE+]+)");
    ASSERT_TRUE(length && t) << saved_model;
    EXPECT_NE(*t, 30.0) << saved_model;
    EXPECT_NEAR(*length, 2.0 * *t, 1e-4 * *length) << saved_model;

    gui.send("quit");
    gui.receive();
    EXPECT_EQ(gui.wait_exit(), 0);
}

// The first 132 bytes of a message: its kind record (a record of its own for the special replies).
std::string kind_of(const std::string& m) { return m.substr(0, std::min<std::size_t>(m.size(), 132)); }

// A message the GUI reads as the final reply of the run: every kind but the progress reports, the
// warnings and the answer to a save (an empty message, too, ends the run for the GUI, as "ok").
bool is_final(const std::string& m)
{
    static const std::vector<std::string> passing = {
        "progress",           "progress2", "PROGRESS_NAMES_VARIABLES", "PROGRESS_NAMES_RESIDUALS", "PROGRESS_VARIABLES",
        "PROGRESS_RESIDUALS", "warning"};
    if (m == "ok_save_best_solution ")
        return false;
    for (const std::string& k : passing)
        if (kind_of(m) == record(k))
            return false;
    return true;
}

}  // namespace

// An optimisation run the GUI's way (a function instance and "compute") that an analysis stops: the
// reason arrives as a warning reply, then the run's failure as one error reply, and the GUI's next
// request gets its own answer. Nothing between them ends the run early: an empty message reaches the
// GUI as "ok", which a run stopped after its first evaluation used to send before its error, so
// that the run looked successful and the error answered the next request instead.
TEST(OptimisationGuiRequestsE2E, AStoppedRunEndsWithItsErrorAndTheNextRequestGetsItsOwnAnswer)
{
    // The feed's radius follows t and the flare it joins does not: a start of 9.0 mm leaves a radius
    // mismatch at once, a start of 9.5 mm at the optimiser's first step.
    struct Row {
        const char* name;
        const char* start;
        bool evaluated;  // a complete evaluation came before the failing one
    };
    const Row rows[] = {{"at its first evaluation", "9.0", false}, {"after its first evaluation", "9.5", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const zoral_test::ScratchDir dir("zoral_optim_gui_stopped_");
        zoral_test::GuiPeer gui;
        ASSERT_NO_FATAL_FAILURE(start(gui, dir));
        const std::string setup =
            optim_test::kFeedAndFlare +
            "command object vars create optimisation_variables\n"
            "command object vars set ( independent_variables : table(\"t\" " +
            row.start +
            " 0 0), dependent_parameters : table(\"feed\" \"radius\" \"t\" \"flare_profile\" \"output_radius\" "
            "\"2*t\") )\n"
            "command object g create optimisation_goals_horn_parameters\n"
            "command object g set ( source : ref(horn1), "
            "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
            "command object om create optimisation_manager\n"
            "command object om set ( variables : ref(vars), goals : sequence(ref(g)), max_iterations : 5 )\n"
            "command function c_00000 create get_optimum om\n"
            "command function c_00000 set ()\n"
            "command function c_00000 activate\n";
        for (const std::string& line : zoral_test::lines(setup)) {
            gui.send(line);
            ASSERT_EQ(gui.receive(), record("ok")) << line;
        }
        gui.send("compute");
        std::vector<std::string> run;
        while (run.empty() || !is_final(run.back())) {
            const std::optional<std::string> m = gui.receive(60000);
            ASSERT_TRUE(m) << "no final reply after " << run.size() << " messages";
            run.push_back(*m);
        }
        bool evaluated = false, stopped = false;
        for (const std::string& m : run) {
            evaluated = evaluated || kind_of(m) == record("PROGRESS_VARIABLES");
            stopped = stopped || (kind_of(m) == record("warning") &&
                                  m.find("Error during analysis - optimisation stopped!") != std::string::npos);
        }
        EXPECT_EQ(evaluated, row.evaluated);
        EXPECT_TRUE(stopped) << "the reason comes before the end";
        EXPECT_EQ(run.back(), record("error") + zoral_test::dbl(6) + "ERROR:" + zoral_test::dbl(28) +
                                  "Not able to execute message." + zoral_test::dbl(0));
        // The run is over: the next request is answered for itself.
        EXPECT_EQ(gui.ask("command object om set ( max_iterations : 6 )"), record("ok"));
        gui.send("quit");
        gui.receive();
        EXPECT_NE(gui.wait_exit(), -2);
    }
}

namespace {

// The n values of a PROGRESS_VARIABLES or PROGRESS_RESIDUALS message, with its iteration.
std::vector<double> progress_values(const std::string& m, double& iteration)
{
    double count = 0;
    std::memcpy(&iteration, m.data() + 132, 8);
    std::memcpy(&count, m.data() + 140, 8);
    std::vector<double> values(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < values.size() && 148 + 8 * (i + 1) <= m.size(); ++i)
        std::memcpy(&values[i], m.data() + 148 + 8 * i, 8);
    return values;
}

}  // namespace

// A genetic algorithm (population 8: six children per generation) broken off, as the GUI's Stop does,
// as soon as one of its children has become the best point part way through its generation: the run
// keeps the best point evaluated (that child, or a later one where the break came later), not the
// best the algorithm ranked when the generation began. Kept means in the model when the run has
// ended (written to a file here) and in the summary. The aperture radius
// a and the flare length l have the closed-form minimax objective max(|25 - a| / 25, |80 - l| / 100)
// (horn parameters), against which the iteration log's lines are checked as well.
TEST(OptimisationGuiRequestsE2E, AGeneticAlgorithmBrokenOffPartWayThroughAGenerationKeepsTheBestPointEvaluated)
{
    constexpr int population = 8, generations = 20, children = 6;
    const zoral_test::ScratchDir dir("zoral_optim_gui_ga_break_");
    zoral_test::GuiPeer gui;
    ASSERT_NO_FATAL_FAILURE(start(gui, dir));
    const std::string setup =
        optim_test::kFeedAndFlare +
        "command object vars create optimisation_variables\n"
        "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
        "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
        "command object g create optimisation_goals_horn_parameters\n"
        "command object g set ( source : ref(horn1), "
        "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
        "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
        "command object om create optimisation_manager\n"
        "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
        "optimisation_algorithm : genetic_algorithm, ga_population_size : " +
        std::to_string(population) + ", ga_generations : " + std::to_string(generations) +
        ", ga_seed : 5, iteration_log : on )\n"
        "files write all geometry_orig.kob\n"
        "command function c_00000 create get_optimum om\n"
        "command function c_00000 set ()\n"
        "command function c_00000 activate\n";
    for (const std::string& line : zoral_test::lines(setup)) {
        gui.send(line);
        ASSERT_EQ(gui.receive(), record("ok")) << line;
    }
    gui.send("compute");
    // "break" right after the best point moved to a child that leaves at least one more child of its
    // generation to come (the break may still let the next evaluation end).
    std::vector<double> best;
    int improved_at = -1;
    std::vector<std::string> run;
    while (run.empty() || !is_final(run.back())) {
        const std::optional<std::string> m = gui.receive(60000);
        ASSERT_TRUE(m) << "no final reply after " << run.size() << " messages";
        run.push_back(*m);
        if (improved_at >= 0 || kind_of(*m) != record("PROGRESS_VARIABLES"))
            continue;
        double iteration = 0;
        const std::vector<double> x = progress_values(*m, iteration);
        const int i = static_cast<int>(iteration);
        const int child = i >= population ? (i - population) % children + 1 : 0;
        if (!best.empty() && x != best && child >= 1 && child <= children - 2 &&
            i < population + (generations - 1) * children) {
            improved_at = i;
            gui.send("break");
        }
        best = x;
    }
    ASSERT_GE(improved_at, population) << "no child became the best point part way through a generation";

    // Every evaluation the log holds, and the best of them: the first of the lowest objective, the
    // last generation's children apart (the break lands where the program has come to by then,
    // which on a busy machine may be later than the evaluation it reacted to).
    const std::vector<std::string> log = zoral_test::lines(dir.read("geometry_orig_iteration.log"));
    ASSERT_GT(log.size(), 3u + improved_at);
    int best_row = -1;
    double best_value = 1e99, best_a = 0, best_l = 0;
    for (std::size_t k = 3; k < log.size(); ++k) {
        const std::string& line = log[k];
        ASSERT_GE(line.size(), 57u) << line;
        const int row = std::stoi(line.substr(0, 5));
        const double a = std::stod(line.substr(6, 17)), l = std::stod(line.substr(23, 17));
        const double value = std::stod(line.substr(40, 17));
        EXPECT_NEAR(value, std::max(std::abs(25.0 - a) / 25.0, std::abs(80.0 - l) / 100.0), 1e-7) << line;
        if (value < best_value && row < population + (generations - 1) * children) {
            best_value = value;
            best_row = row;
            best_a = a;
            best_l = l;
        }
    }
    EXPECT_GE(best_row, improved_at);

    // The model kept the best point: written out after the run.
    EXPECT_EQ(gui.ask("files write all kept.kob"), record("ok"));
    const std::string kept = dir.read("kept.kob");
    const std::optional<double> a = number_after(kept, "flare_profile[^(]*\\([^)]*output_radius *: *([-0-9.eE+]+) *mm");
    const std::optional<double> l = number_after(kept, "flare_profile[^(]*\\([^)]*length *: *([-0-9.eE+]+) *mm");
    ASSERT_TRUE(a && l) << kept;
    EXPECT_NEAR(*a, best_a, 1e-7 * best_a) << kept;
    EXPECT_NEAR(*l, best_l, 1e-7 * best_l) << kept;
    EXPECT_NEAR(std::max(std::abs(25.0 - *a) / 25.0, std::abs(80.0 - *l) / 100.0), best_value, 1e-7);
    // The summary's optimum is the same point.
    const std::string summary = dir.read("optim_summary.osm");
    const std::optional<double> summary_a = number_after(summary, "\n +1 +a +[-0-9.E+]+ +([-0-9.E+]+)");
    ASSERT_TRUE(summary_a) << summary;
    EXPECT_NEAR(*summary_a, best_a, 5e-6 * best_a) << summary;
    gui.send("quit");
    gui.receive();
    EXPECT_NE(gui.wait_exit(), -2);
}

// zoral-analysis over the loopback channel, the GUI's way: requests that reach a running
// optimisation. A save request's keyword is known in any letter case while its file name keeps
// its own, the save also makes the best point the variables' new start, and "stop" ends the run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "analysis_run.h"
#include "gui_peer.h"
#include "optim_e2e_support.h"

namespace {

using zoral_test::record;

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
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    ASSERT_EQ(gui.receive(), record("ok"));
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

}  // namespace

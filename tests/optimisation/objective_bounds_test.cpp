// objective_bounds_test.cpp — the objective of an optimisation evaluated in this process on the run
// state a run makes before its optimiser starts: a trial point past the variables' bounds, as an
// optimiser's rounding or its own step may give one, is evaluated at the bounds it passed, and the
// model, the residuals and the best point are those of that point.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "module_harness.h"

namespace {

using namespace zoral;

class ObjectiveBounds : public test::ClassModuleTest {
protected:
    ObjectiveBounds() : ClassModuleTest("zoral_objective_bounds_") {}
    void TearDown() override
    {
        OPT_MANAGER_FREE_RUN_STATE();
        ClassModuleTest::TearDown();
    }
};

// A feed and a conical flare whose output radius (15 to 21 mm) and length (40 to 100 mm) are the
// variables, against targets of their own: the residuals change with every parameter. The analysis
// writes its results into the test's own folder.
std::string objects(const std::filesystem::path& dir)
{
    return "f1 frequency (frequency_list : sequence(15 GHz))\n"
           "feed circular_waveguide_section (radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m)\n"
           "flare_profile linear_profile (input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm)\n"
           "flare smooth_walled_section (profile : ref(flare_profile), conductivity : 5.8e7 S/m)\n"
           "horn combined_horn_section (horn_sections : sequence(ref(feed), ref(flare)))\n"
           "horn1 corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
           "output_file_name : \"" +
           (dir / "horn1.edi").string() +
           "\")\n"
           "vars optimisation_variables (explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 21 "
           "\"l\" \"flare_profile\" \"length\" 40 100))\n"
           "g optimisation_goals_horn_parameters (source : ref(horn1), "
           "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
           "aperture_radius : struct(status : on, goal : 10 mm, weight : 1, action : target))\n"
           "om optimisation_manager (variables : ref(vars), goals : sequence(ref(g)))\n";
}

// The parameters the model holds now, as the variables read them from their targets.
std::vector<double> model_parameters(int variables)
{
    int n = 0, status = 0;
    std::vector<double> x, lower, upper;
    OPTIM_VARIABLES_GET_BOUNDS(variables, n, x, lower, upper, status);
    EXPECT_EQ(status, 0);
    return x;
}

TEST_F(ObjectiveBounds, ATrialPointPastItsBoundsIsEvaluatedAtThem)
{
    const std::string read = read_objects(objects(dir_));
    ASSERT_TRUE(complete("om")) << read;
    int n = 0, status = 0;
    std::vector<double> start;
    std::string said = reports([&] { opt_manager_prepare_evaluations(number("om"), n, start, status); });
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(n, 2);
    const int m = optim_run().m;
    ASSERT_GT(m, 0);

    // The residuals of one evaluation of x, values only, with the point the model holds after it.
    const auto evaluate = [&](std::vector<double> x, std::vector<double>& model) {
        std::vector<double> f(static_cast<std::size_t>(m), -1.0);
        double scratch = 0;
        bool flag = true;
        said = reports([&] { OPT_MANAGER_OBJFUNC_VECTOR(n, m, x.data(), &scratch, m, f.data(), flag); });
        EXPECT_FALSE(flag) << said;
        model = model_parameters(number("vars"));
        return f;
    };
    struct Row {
        const char* name;
        std::vector<double> trial, held;
    };
    const Row rows[] = {
        {"below both lower bounds", {14.0, 39.0}, {15.0, 40.0}},
        {"above both upper bounds", {21.5, 120.0}, {21.0, 100.0}},
        {"past a bound by a rounding", {14.999999999999998, 100.00000000000001}, {15.0, 100.0}},
        {"below one, above the other", {3.0, 1e9}, {15.0, 100.0}},
        {"inside", {17.0, 70.0}, {17.0, 70.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> model, held_model;
        const std::vector<double> trial = evaluate(row.trial, model);
        const std::vector<double> held = evaluate(row.held, held_model);
        EXPECT_EQ(model, row.held);
        EXPECT_EQ(held_model, row.held);
        EXPECT_EQ(trial, held);  // the residuals of the point evaluated, bit for bit
    }
    // The best point seen is one the bounds allow: the held point of a row, never its trial.
    const OPTIM_RUN_STATE& run = optim_run();
    bool held_point = false;
    for (const Row& row : rows)
        held_point = held_point || run.best_x == row.held;
    EXPECT_TRUE(held_point) << run.best_x[0] << ", " << run.best_x[1];
}

// A genetic algorithm's run is stopped by its own limit of evaluations only after (G + 1) P of them,
// whatever max_iterations says: the algorithm makes P + G (2 floor((P + 1) / 4) + 2), the
// population and each generation's children, and a limit of exactly that (or of max_iterations)
// would end a run whose kernel made a single evaluation more. The objective counts from 0 and stops
// at the evaluation that reaches the limit: of P = 5 and G = 2, whose kernel makes 13, calls 1 to 15
// evaluate and go on, the 16th evaluates and stops the run with the limit reached.
TEST_F(ObjectiveBounds, AGeneticAlgorithmStopsAfterGPlusOneTimesItsPopulation)
{
    std::string text = objects(dir_);
    const std::string manager = "goals : sequence(ref(g))";
    ASSERT_NE(text.find(manager), std::string::npos);
    text.insert(text.find(manager) + manager.size(),
                ", optimisation_algorithm : genetic_algorithm, ga_population_size : 5, ga_generations : 2, "
                "max_iterations : 5");
    const std::string read = read_objects(text);
    ASSERT_TRUE(complete("om")) << read;
    int n = 0, status = 0;
    std::vector<double> start;
    std::string said = reports([&] { opt_manager_prepare_evaluations(number("om"), n, start, status); });
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(n, 2);
    const std::vector<double> u = {0.25, 0.5};
    for (int call = 1; call <= 16; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        double value = 0;
        bool stop = false;
        said = reports([&] { OPT_MANAGER_GA_FUNC(n, u.data(), value, stop); });
        EXPECT_EQ(stop, call == 16) << said;
        EXPECT_EQ(optim_run().limit_reached, call == 16);
        EXPECT_EQ(optim_run().evaluations, call);
        if (stop)
            break;
    }
}

}  // namespace

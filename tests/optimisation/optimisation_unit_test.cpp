// The optimisation family's pure parts: attribute paths, the 1P,G number field, the end-of-run
// texts chosen from the manager's flags, the objective measures and the best point, the log line,
// the horn-parameter residuals and the template interpolation.
#include <gtest/gtest.h>

#include <cmath>

#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_template.h"
#include "class/optimisation/optim_variables.h"
#include "util/fortran_format.h"

namespace {

using namespace zoral;

struct PathCase {
    const char* text;
    int kind, first, second;
    const char* name;
    const char* member;
};

TEST(OptimisationPaths, KindsAndIndices)
{
    const PathCase cases[] = {
        {"radius", 1, -1, -1, "radius", ""},   {"a(b)", 2, -1, -1, "a", "b"},
        {"a,b", 2, -1, -1, "a", "b"},          {"a(3)", 3, 3, -1, "a", ""},
        {"a(:)", 3, 0, -1, "a", ""},           {"a(2,b)", 4, 2, -1, "a", "b"},
        {"a(2,3)", 5, 2, 3, "a", ""},          {"a(:,3)", 5, 0, 3, "a", ""},
        {"a(2,:)", 5, 2, 0, "a", ""},          {"a((3))", 3, 3, -1, "a", ""},
        {"3(a)", 0, -1, -1, "", ""},           {"a(1.5)", 0, -1, -1, "a", ""},
        {"a(-2)", 3, -2, -1, "a", ""},         {"corrugations(1,3)", 5, 1, 3, "corrugations", ""},
        {"a(2)(b) extra", 4, 2, -1, "a", "b"}, {"", 0, -1, -1, "", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.text);
        const OptimPath p = OPTIM_VARIABLES_PARSE_PATH(c.text);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.second, c.second);
        if (c.kind != 0) {
            EXPECT_EQ(p.name, c.name);
            EXPECT_EQ(p.member, c.member);
        }
        EXPECT_EQ(p.member_position, -1);
    }
}

// 1P,Gw.d: fixed for 0.1 <= |v| < 10^d (and 0), else one digit before the point, d after it.
TEST(OptimisationNumbers, ScaledGeneralField)
{
    struct Case {
        double v;
        int w, d;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 17, 8, "    1.5000000    "},   {2.0, 17, 8, "    2.0000000    "},     {0.0, 17, 8, "    0.0000000    "},
        {1.5e9, 17, 8, "   1.50000000E+09"}, {-2.5e-3, 17, 8, "  -2.50000000E-03"}, {0.1, 13, 6, " 0.100000    "},
        {123456.0, 13, 6, "  123456.    "},  {1234567.0, 13, 6, " 1.234567E+06"},   {-1e-20, 14, 7, "-1.0000000E-20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(fmt::gp_field(c.v, c.w, c.d), c.text);
        EXPECT_EQ(fmt::gp_field(c.v, c.w, c.d).size(), static_cast<std::size_t>(c.w));
    }
}

TEST(OptimisationLog, LineLayout)
{
    const double x[2] = {1.5, 2.0};
    const std::string best = opt_manager_log_line(0, 2, x, 3.0, true);
    EXPECT_EQ(best, "    0     1.5000000        2.0000000        3.0000000    Best");
    EXPECT_EQ(best.size(), 6u + 17u * 3u + 4u);
    const std::string other = opt_manager_log_line(12, 2, x, 3.5, false);
    EXPECT_EQ(other.substr(0, 6), "   12 ");
    EXPECT_EQ(other.substr(other.size() - 4), "    ");
}

TEST(OptimisationSummary, IntermediateNames)
{
    EXPECT_EQ(opt_manager_intermediate_name("optim_summary.osm", 12), "optim_summary_@iter_12.osm");
    EXPECT_EQ(opt_manager_intermediate_name("run.a.b", 3), "run_@iter_3.a.b");  // before the first "."
    EXPECT_EQ(opt_manager_intermediate_name("summary", 3), "summary");
    EXPECT_EQ(opt_manager_intermediate_name(".osm", 3), ".osm");
}

// The manager's own flags decide before the optimiser's code: a failed analysis never reads as a
// success, a user stop never as a normal end.
TEST(OptimisationTermination, FlagsBeforeCodes)
{
    struct Case {
        const char* what;
        int algorithm, code;
        bool failed, user, limit;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"lsq success", optim_code::least_squares, 2, false, false, false, "Iteration successful: Norm of",
         "vector function <= required accuracy!"},
        {"lsq stop by the user ends as code 2", optim_code::least_squares, 2, false, true, false, "Iteration stopped",
         "... due to user interaction!"},
        {"lsq failed analysis ends as code 2", optim_code::least_squares, 2, true, false, false, "Iteration stopped!",
         " "},
        {"lsq limit", optim_code::least_squares, 2, false, false, true, "Iteration stopped", "Max iterations used!"},
        {"lsq refused input 9", optim_code::least_squares, 9, false, false, false, "Iteration stopped!",
         "Internal error - contact KAVRO!"},
        {"minmax success", optim_code::minmax, 1, false, false, false,
         "Iteration successful:", "Required accuracy obtained!"},
        {"minmax limit", optim_code::minmax, 2, false, false, true, "Iteration stopped!", "Max iterations used!"},
        {"minmax break", optim_code::minmax, 0, false, true, false, "Iteration stopped!", "User interaction!"},
        {"minmax infeasible", optim_code::minmax, 3, false, false, false, "Iteration stopped!",
         "No feasible solution within bounds!"},
        {"simplex success", optim_code::nm_simplex, 0, false, false, false, "Iteration successful: A local minimum",
         "has been found within required accuracy!"},
        {"simplex limit", optim_code::nm_simplex, 5, false, false, true, "Iteration stopped -", "Max iterations used!"},
        {"simplex user", optim_code::nm_simplex, 5, false, true, false, "Iteration stopped -",
         "... due to user interaction!"},
        {"ga end", optim_code::genetic_algorithm, 0, false, false, false, "Iteration stopped - specified",
         " no. of generations reached!"},
        {"ga user in the first population", optim_code::genetic_algorithm, 0, false, true, false, "Iteration stopped -",
         "... due to user interaction!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OPTIM_RUN_STATE& run = optim_run();
        run.evaluation_failed = c.failed;
        run.user_break = c.user;
        run.user_stop = false;
        run.limit_reached = c.limit;
        std::string l1, l2;
        ASSERT_TRUE(opt_manager_termination_text(c.algorithm, opt_manager_stop_code(c.algorithm, c.code), l1, l2));
        EXPECT_EQ(l1, c.line1);
        EXPECT_EQ(l2, c.line2);
    }
    OPT_MANAGER_FREE_RUN_STATE();
    std::string l1, l2;
    EXPECT_FALSE(opt_manager_termination_text(7, 0, l1, l2));
}

TEST(OptimisationObjective, MeasuresAndBestPoint)
{
    OPTIM_RUN_STATE& run = optim_run();
    run = OPTIM_RUN_STATE{};
    run.objective_measure = optim_code::measure_least_squares;
    run.best = 1e99;
    double x[1] = {7.0};
    double r[3] = {-2.0, 3.0, 4.0};
    const double g[3] = {1, 2, 3};
    EXPECT_DOUBLE_EQ(OPT_MANAGER_OBJ_MEASURE(1, 3, x, r, g), 5.0);
    EXPECT_EQ(r[0], 0.0);  // a met goal contributes nothing
    EXPECT_EQ(run.best, 5.0);
    EXPECT_EQ(run.best_x, std::vector<double>{7.0});
    EXPECT_TRUE(run.newest_best);
    double x2[1] = {8.0};
    double same[3] = {0.0, 4.0, 3.0};
    OPT_MANAGER_OBJ_MEASURE(1, 3, x2, same, g);
    EXPECT_EQ(run.best_x, std::vector<double>{7.0});  // a tie keeps the earlier point
    EXPECT_FALSE(run.newest_best);                    // and its log line is not marked "Best"

    run.objective_measure = optim_code::measure_minmax;
    double r2[2] = {-2.0, -3.0};
    EXPECT_EQ(OPT_MANAGER_OBJ_MEASURE(1, 2, x, r2, g), -2.0);
    EXPECT_EQ(opt_manager_scalar_value(optim_code::measure_minmax, r2, 2), 0.0);
    const double r3[3] = {0.0, 3.0, 4.0};
    EXPECT_EQ(opt_manager_scalar_value(optim_code::measure_least_squares, r3, 3), 25.0);
    OPT_MANAGER_FREE_RUN_STATE();
}

// A finite-difference probe never leaves the bounds: forward where the step fits below the upper
// bound, backward where it fits above the lower one, else cut to the larger room.
TEST(OptimisationObjective, DifferenceStepsStayInsideTheBounds)
{
    struct Case {
        double x, h, lower, upper;
        double step;
        bool forward;
    };
    const Case cases[] = {
        {20, 1e-6, 15, 30, 1e-6, true},   // room above
        {30, 1e-6, 15, 30, 1e-6, false},  // at the upper bound: backward
        {20, 10, 15, 21, 5, false},       // a step of 0.5 x fits neither way: the larger room, below
        {16, 8, 15, 21, 5, true},         // the larger room above
        {15, 10, 15, 21, 6, true},        // at the lower bound, too little room above
        {20, 10, -1e99, 21, 10, false},   // no lower bound: backward whatever the size
        {20, 10, 15, 1e99, 10, true},     // no upper bound: always forward
        {18, 3, 15, 21, 3, false},        // exactly the room below: the bound itself is taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " step " << c.h << " in " << c.lower << ".." << c.upper);
        const FiniteDifferenceStep s = opt_manager_difference_step(c.x, c.h, c.lower, c.upper);
        EXPECT_DOUBLE_EQ(s.h, c.step);
        EXPECT_EQ(s.forward, c.forward);
        const double probe = s.forward ? c.x + s.h : c.x - s.h;
        EXPECT_GE(probe, c.lower);
        EXPECT_LE(probe, c.upper);
    }
}

TEST(OptimisationProgress, ConsoleAndGuiTexts)
{
    optim_run().genetic = false;
    EXPECT_EQ(opt_manager_console_progress(7, 1.5), "===> Iteration no.     7, Best Obj.Func. value:   0.1500000E+01");
    EXPECT_EQ(opt_manager_gui_progress(7, 1.5), "===> Iteration no. 7    , Best Obj.Func. value: 0.1500000E+01");
}

// maximise: w (g - v) / g; minimise its negative; target both signs, each with the achieved value.
TEST(HornParameterGoals, ResidualsAgainstHandValues)
{
    HORN_PARAM_GOAL_RECORD rec;
    rec.goals[0] = {true, 0.5, 1.0, 1};
    const double length_04[4] = {0.4, 0, 0, 0};
    double r[8] = {}, a[8] = {};
    std::string error;
    ASSERT_EQ(horn_parameter_residuals(rec, length_04, r, a, error), 0);
    EXPECT_NEAR(r[0], 0.2, 1e-15);
    EXPECT_EQ(a[0], 0.4);
    rec.goals[0].action = 2;
    horn_parameter_residuals(rec, length_04, r, a, error);
    EXPECT_NEAR(r[0], -0.2, 1e-15);
    rec.goals[0].action = 3;
    const double length_055[4] = {0.55, 0, 0, 0};
    horn_parameter_residuals(rec, length_055, r, a, error);
    EXPECT_NEAR(r[0], -0.1, 1e-15);
    EXPECT_NEAR(r[1], 0.1, 1e-15);
    EXPECT_EQ(a[1], 0.55);
    // A ratio goal on a horn without corrugations: v = 0, the residual is the weight.
    HORN_PARAM_GOAL_RECORD ratio;
    ratio.goals[2] = {true, 2.0, 1.5, 1};
    ratio.super_weight = 2.0;
    const double none[4] = {0.3, 0.02, 0.0, 0.0};
    horn_parameter_residuals(ratio, none, r, a, error);
    EXPECT_NEAR(r[0], 3.0, 1e-15);  // weight 1.5 times the super weight
    HORN_PARAM_GOAL_RECORD zero;
    zero.goals[0] = {true, 0.0, 1.0, 1};
    EXPECT_EQ(horn_parameter_residuals(zero, length_04, r, a, error), 1);
    EXPECT_EQ(error, "Illegal goal length specified.");
}

TEST(PatternTemplate, LinearInterpolationAndLimits)
{
    PATTERN_TEMPLATE_DATA d;
    const double deg = 0.017453292519943295;
    d.theta = {0.0, 10 * deg, 30 * deg};
    d.level = {0.0, -3.0, -20.0};
    double level = 1.0;
    EXPECT_EQ(pattern_template_level(d, 5 * deg, level), 0);
    EXPECT_NEAR(level, -1.5, 1e-12);
    EXPECT_EQ(pattern_template_level(d, 30 * deg, level), 0);
    EXPECT_NEAR(level, -20.0, 1e-12);
    EXPECT_EQ(pattern_template_level(d, 0.0, level), 0);
    EXPECT_NEAR(level, 0.0, 1e-12);
    EXPECT_EQ(pattern_template_level(d, 30.0001 * deg, level), 2);
    EXPECT_EQ(pattern_template_level(d, -1e-9, level), 1);
}

}  // namespace

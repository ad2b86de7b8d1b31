// The goal classes' pure parts: Brent's minimiser, the cone samples, the searches between samples
// of a pattern, the conflict rule of goals at one frequency, the expanded frequency weights, the
// reflection-coefficient and return-loss residuals, and the tracking-pattern goal's template
// angles and slot tables.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "class/optimisation/goal_pattern_measures.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/optimisation/optim_goals_beam.h"
#include "class/optimisation/optim_goals_pattern.h"
#include "class/optimisation/optim_goals_tracking.h"
#include "util/fmin_brent.h"

namespace {

using namespace zoral;
using cplx = std::complex<double>;

TEST(FminBrent, FindsTheMinimumOfAParabolaToItsTolerance)
{
    int calls = 0;
    const double x = FMIN_BRENT(
        1.0, 2.0,
        [&](double t) {
            ++calls;
            return (t - 1.3) * (t - 1.3);
        },
        1e-6);
    EXPECT_NEAR(x, 1.3, 2e-6);
    EXPECT_LT(calls, 40);
}

TEST(FminBrent, EdgeCases)
{
    int calls = 0;
    EXPECT_EQ(FMIN_BRENT(
                  1.5, 1.5,
                  [&](double t) {
                      ++calls;
                      return t;
                  },
                  1e-6),
              1.5);
    EXPECT_EQ(calls, 1) << "an empty interval costs one evaluation";
    // Monotone functions end at the end they fall towards.
    EXPECT_NEAR(FMIN_BRENT(
                    2.0, 3.0, [](double t) { return t; }, 1e-6),
                2.0, 1e-5);
    EXPECT_NEAR(FMIN_BRENT(
                    2.0, 3.0, [](double t) { return -t; }, 1e-6),
                3.0, 1e-5);
    const double flat = FMIN_BRENT(
        2.0, 3.0, [](double) { return 7.0; }, 1e-6);
    EXPECT_GE(flat, 2.0);
    EXPECT_LE(flat, 3.0);
    // A minimum of cos on [3, 4] is at pi.
    EXPECT_NEAR(FMIN_BRENT(
                    3.0, 4.0, [](double t) { return std::cos(t); }, 1e-8),
                M_PI, 1e-6);
}

struct SampleCase {
    double theta_max_deg;
    std::size_t count;
    double last_regular_deg;  // the sample before theta_max
};

// 0, the half-degree grid up to theta_max, less a grid angle within 0.001 rad below it, and theta_max.
TEST(GoalThetaSamples, HalfDegreeGridEndingAtThetaMax)
{
    const SampleCase cases[] = {{10.0, 21, 9.5},  {30.0, 61, 29.5}, {1.0, 3, 0.5},  {0.2, 2, 0.0},
                                {10.03, 21, 9.5}, {10.1, 22, 10.0}, {0.56, 3, 0.5}, {0.5, 2, 0.0}};
    const double deg = M_PI / 180.0;
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.theta_max_deg);
        const std::vector<double> t = goal_theta_samples(c.theta_max_deg * deg);
        ASSERT_EQ(t.size(), c.count);
        EXPECT_EQ(t.front(), 0.0);
        EXPECT_DOUBLE_EQ(t.back(), c.theta_max_deg * deg);
        EXPECT_NEAR(t[t.size() - 2], c.last_regular_deg * deg, 1e-15);
        for (std::size_t i = 1; i + 1 < t.size(); ++i)
            EXPECT_NEAR(t[i] - t[i - 1], 0.5 * deg, 1e-15);
    }
}

TEST(XpdMinSearch, RatiosOnTheCutFromTheThirdSampleOn)
{
    // A linear ratio |co|/|cx| falling from 100 to 10 over 11 samples: the smallest is the last.
    std::vector<cplx> co(11), cx(11);
    for (int i = 0; i < 11; ++i) {
        co[i] = {1.0, 0.0};
        cx[i] = {0.0, 1.0 / (100.0 - 9.0 * i)};
    }
    // (The search ends within its tolerance, 1e-6 of a step, of the last sample: 9e-6 in the ratio.)
    EXPECT_NEAR(XPD_MIN_SEARCH(co.data(), cx.data(), 11), 10.0, 1e-5);
    // A dip on the first steps is not searched: the axis and the first two steps are neighbours only.
    cx[1] = {1.0, 0.0};
    EXPECT_NEAR(XPD_MIN_SEARCH(co.data(), cx.data(), 11), 10.0, 1e-5);
    // No cross-polar field anywhere: every ratio is 1e6 (120 dB).
    std::vector<cplx> none(11);
    EXPECT_DOUBLE_EQ(XPD_MIN_SEARCH(co.data(), none.data(), 11), 1e6);
    // Fewer than four samples: 0, which the goal reports as -1000 dB.
    EXPECT_EQ(XPD_MIN_SEARCH(co.data(), cx.data(), 3), 0.0);
}

TEST(SampledMaximum, RefinedBetweenSamples)
{
    // The parabola through 0.2, 1.0, 0.9 peaks at 1 + 0.7/1.8 (sample position 2.389) at 1.0681.
    double x = 0.0;
    const double a = sampled_maximum({0.2, 1.0, 0.9}, &x);
    EXPECT_NEAR(a, 1.0 + 0.7 * 0.7 / (8 * 0.9), 1e-9);
    EXPECT_NEAR(x, 1.0 + 1.0 + 0.7 / 1.8, 1e-5);
    // Two samples: the straight line, so the larger sample.
    EXPECT_EQ(sampled_maximum({0.3, 0.7}, &x), 0.7);
    EXPECT_EQ(x, 2.0);
}

// A field whose phase is 2π c cos θ with an amplitude falling below -3 dB inside the first half of
// the cut has its phase centre c wavelengths out along the axis; a constant phase gives 0.
TEST(PhaseCentreCut, LinearPhaseInCosThetaGivesItsSlope)
{
    const double deg = M_PI / 180.0, lambda = 0.02, k = 2 * M_PI / lambda, c = 0.37;
    std::vector<double> theta;
    std::vector<cplx> e, flat;
    for (int i = 0; i <= 40; ++i) {
        const double t = 0.5 * i * deg;
        theta.push_back(t);
        const double amplitude = std::exp(-std::pow(t / (6 * deg), 2));  // -3 dB near 5 degrees
        e.push_back(std::polar(amplitude, 2 * M_PI * c * std::cos(t)));
        flat.push_back(std::polar(amplitude, 0.4));
    }
    EXPECT_NEAR(PHASE_CENTRE_CUT(e.data(), theta, k, -3.0), lambda * c, 1e-9 * lambda * c);
    EXPECT_NEAR(PHASE_CENTRE_CUT(flat.data(), theta, k, -3.0), 0.0, 1e-9 * lambda);
    // A phase wrapping through ±π on the way is unwrapped first.
    std::vector<cplx> far = e;
    for (std::size_t i = 0; i < far.size(); ++i)
        far[i] = std::polar(std::abs(e[i]), 2 * M_PI * 3.4 * std::cos(theta[i]));
    EXPECT_NEAR(PHASE_CENTRE_CUT(far.data(), theta, k, -3.0), lambda * 3.4, 1e-9 * lambda * 3.4);
}

// The tracking lobe: the first largest sample stands unless the interpolant is strictly larger.
TEST(LobeMaxSearch, FirstLargestSampleUnlessTheCurveRisesAboveIt)
{
    double x = 0.0;
    EXPECT_EQ(LOBE_MAX_SEARCH({0, 0, 0, 0}, x), 0.0);
    EXPECT_EQ(x, 1.0) << "no field: the first sample";
    EXPECT_EQ(LOBE_MAX_SEARCH({0, 1, 2, 1, 0}, x), 2.0);
    EXPECT_EQ(x, 3.0) << "a symmetric peak on a sample";
    EXPECT_EQ(LOBE_MAX_SEARCH({0.3, 0.7}, x), 0.7);
    EXPECT_EQ(x, 2.0);
    EXPECT_NEAR(LOBE_MAX_SEARCH({0.2, 1.0, 0.9}, x), 1.0 + 0.7 * 0.7 / (8 * 0.9), 1e-9);
    EXPECT_NEAR(x, 2.0 + 0.7 / 1.8, 1e-5);
}

// The radiation-pattern goal's range rule: at least 4 equal steps from theta_min, theta_max left
// out; its template rule: the template's ends with the half-degree grid between, a grid angle within
// 0.001 rad of the last end dropped.
TEST(PatternGoalAngles, RangeAndTemplateRules)
{
    const double deg = M_PI / 180.0;
    std::vector<double> t = pattern_range_angles(5 * deg, 5 * deg);
    ASSERT_EQ(t.size(), 4u);
    for (double x : t)
        EXPECT_EQ(x, 5 * deg);
    t = pattern_range_angles(3 * deg, 4.2 * deg);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[3], 3.9 * deg, 1e-15);
    t = pattern_range_angles(0.0, 10.2 * deg);
    ASSERT_EQ(t.size(), 21u);
    EXPECT_NEAR(t[20], 10.2 * deg * 20 / 21, 1e-15);

    t = pattern_template_angles(1.2 * deg, 20.2 * deg);
    ASSERT_EQ(t.size(), 40u);
    EXPECT_EQ(t[0], 1.2 * deg);
    EXPECT_NEAR(t[1], 1.5 * deg, 1e-15);
    EXPECT_NEAR(t[38], 20.0 * deg, 1e-15);
    EXPECT_EQ(t[39], 20.2 * deg);
    t = pattern_template_angles(1.2 * deg, 1.4 * deg);
    ASSERT_EQ(t.size(), 2u);
    t = pattern_template_angles(1.2 * deg, 20.03 * deg);
    ASSERT_EQ(t.size(), 39u);
    EXPECT_NEAR(t[37], 19.5 * deg, 1e-15);
    t = pattern_template_angles(0.0, 20 * deg);
    ASSERT_EQ(t.size(), 41u) << "a grid end gives the same samples whichever way its quotient rounds";
    EXPECT_NEAR(t[39], 19.5 * deg, 1e-15);
}

TEST(PatternMeasures, MinimumXpdAndRipple)
{
    // No cross-polar field: every ratio is 1e6 (120 dB).
    std::vector<cplx> co(17, cplx{1.0, 0.0}), none(17);
    EXPECT_DOUBLE_EQ(PATTERN_MIN_XPD(co.data(), none.data(), 17), 1e6);
    // A flat ring has no ripple; one that is zero everywhere neither (-1000 dB against -1000 dB).
    EXPECT_NEAR(PATTERN_MAX_RIPPLE(std::vector<double>(17, 0.5)), 0.0, 1e-12);
    EXPECT_EQ(PATTERN_MAX_RIPPLE(std::vector<double>(17, 0.0)), 0.0);
    // A ring of 1 + 0.1 cos(2 phi) sampled every 22.5 degrees: the extremes lie on samples.
    std::vector<double> ring;
    for (int k = 0; k <= 16; ++k)
        ring.push_back(1.0 + 0.1 * std::cos(2 * k * M_PI / 8));
    EXPECT_NEAR(PATTERN_MAX_RIPPLE(ring), 20 * std::log10(1.1 / 0.9), 2e-3);
}

BEAM_GOAL_RECORD two_rows(int a1, double g1, int a2, double g2)
{
    BEAM_GOAL_RECORD rec;
    rec.rows.resize(2);
    rec.rows[0].action = a1;
    rec.rows[0].goal = g1;
    rec.rows[1].action = a2;
    rec.rows[1].goal = g2;
    rec.instance_row = {0, 1};
    rec.instance_frequency = {1, 1};
    rec.by_frequency = {{0, 1}};
    return rec;
}

struct ConflictCase {
    int a1;
    double g1;
    int a2;
    double g2;
    bool conflict;
};

// maximise g: at least g; minimise g: at most g; target g: exactly g. A pair conflicts when no value
// meets both.
TEST(BeamGoalConflict, NoValueMeetsBoth)
{
    const ConflictCase cases[] = {
        {1, 30, 2, 25, true}, {1, 25, 2, 30, false}, {1, 20, 2, 20, false}, {1, 20, 2, 19.9, true},
        {3, 20, 3, 21, true}, {3, 20, 3, 20, false}, {1, 20, 1, 40, false}, {2, 20, 2, 10, false},
        {2, 20, 3, 21, true}, {2, 20, 3, 19, false}, {1, 20, 3, 19, true},  {3, 20, 1, 21, true},
        {3, 20, 2, 19, true}, {3, 20, 2, 21, false},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a1) + " " + std::to_string(c.g1) + " / " + std::to_string(c.a2) + " " +
                     std::to_string(c.g2));
        const std::string text = beam_goal_conflict(two_rows(c.a1, c.g1, c.a2, c.g2));
        EXPECT_EQ(text, c.conflict ? "Conflict between goal specifications 1 and 2." : "");
    }
}

TEST(GoalFrequencyWeights, ExpandedPerFrequency)
{
    std::vector<double> w;
    EXPECT_EQ(goal_expand_frequency_weights({}, 3, w), "");
    EXPECT_EQ(w, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(goal_expand_frequency_weights({{-1, 0.5}}, 3, w), "");
    EXPECT_EQ(w, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(goal_expand_frequency_weights({{2, -3.0}}, 3, w), "") << "a negative weight is kept as given";
    EXPECT_EQ(w, (std::vector<double>{1, -3, 1}));
    EXPECT_EQ(goal_expand_frequency_weights({{4, 2.0}}, 3, w),
              "An index specified in the frequency-weight attribute exceeds the number of frequencies.");
}

REFL_COEF_GOAL_RECORD refl_record(bool return_loss, std::vector<ReflCoefGoalRow> rows, int n)
{
    REFL_COEF_GOAL_RECORD rec;
    rec.return_loss = return_loss;
    rec.rows = std::move(rows);
    rec.frequency_count = n;
    rec.frequency_weights.assign(static_cast<std::size_t>(n), 1.0);
    return rec;
}

// Maximising a return loss of 20 dB asks for |Gamma| <= 0.1: met exactly at 0.1, missed by 6.02 dB at
// 0.2. The reflection-coefficient goal measures 20 log10 |Gamma| itself.
TEST(ReflCoefResiduals, SignsTargetsWeightsAndTheFloor)
{
    const std::vector<cplx> gamma = {{0.1, 0.0}, {0.0, 0.2}, {0.0, 0.0}};
    const double rl2 = -20.0 * std::log10(0.2);
    {
        REFL_COEF_GOAL_RECORD rec = refl_record(true, {{-1, 1, 20.0, 1.0}}, 3);
        rec.frequency_weights = {1.0, 2.0, 1.0};
        double r[3], a[3];
        refl_coef_residuals(rec, gamma, r, a);
        EXPECT_NEAR(r[0], 0.0, 1e-12);
        EXPECT_NEAR(a[1], rl2, 1e-12);
        EXPECT_NEAR(r[1], 2.0 * (20.0 - rl2), 1e-12) << "frequency weight 2";
        EXPECT_EQ(a[2], 1000.0) << "no reflection reads as 1000 dB of return loss";
        EXPECT_EQ(r[2], 20.0 - 1000.0);
    }
    {
        REFL_COEF_GOAL_RECORD rec = refl_record(false, {{2, 3, -20.0, 2.0}, {1, 2, -20.0, 1.0}}, 3);
        rec.super_weight = 0.5;
        double r[3], a[3];
        refl_coef_residuals(rec, gamma, r, a);
        const double v = 20.0 * std::log10(0.2);
        EXPECT_NEAR(a[0], v, 1e-12);
        EXPECT_EQ(a[1], a[0]);
        EXPECT_NEAR(r[0], 0.5 * 2.0 * (-20.0 - v), 1e-12);
        EXPECT_EQ(r[1], -r[0]);
        EXPECT_NEAR(r[2], 0.5 * -(-20.0 - (-20.0)), 1e-12) << "minimise -20 dB at |Gamma| = 0.1";
    }
}

}  // namespace

namespace {

// Degrees of a list of angles in radians.
std::vector<double> degrees(const std::vector<double>& rad)
{
    std::vector<double> d;
    for (double r : rad)
        d.push_back(r / 0.017453292519943295);
    return d;
}

// The template's ends and the half-degree angles between them; a grid angle within 0.001 rad of
// either end is left out so that no two samples nearly coincide.
TEST(TrackingTemplateAngles, EndsAndTheHalfDegreeGridBetween)
{
    constexpr double deg = 0.017453292519943295;
    const std::vector<double> a = degrees(tracking_template_angles(2 * deg, 20 * deg));
    ASSERT_EQ(a.size(), 37u);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], 2.0 + 0.5 * static_cast<double>(i), 1e-12) << i;
    const std::vector<double> b = degrees(tracking_template_angles(1.98 * deg, 5 * deg));
    const std::vector<double> want{1.98, 2.5, 3, 3.5, 4, 4.5, 5};
    ASSERT_EQ(b.size(), want.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], want[i], 1e-12) << i;
    // No grid angle inside: the two ends alone.
    EXPECT_EQ(tracking_template_angles(2.1 * deg, 2.3 * deg).size(), 2u);
    // The last grid angle 0.05 degrees (below 0.001 rad) under the end is dropped.
    const std::vector<double> c = degrees(tracking_template_angles(0.0, 3.05 * deg));
    ASSERT_EQ(c.size(), 7u);  // 0, 0.5, ..., 2.5, 3.05
    EXPECT_NEAR(c[5], 2.5, 1e-12);
}

// Instances row by row (a row for every frequency gives one per frequency), residual ends running
// on, and the instances grouped by frequency.
TEST(GoalLayOutInstances, RowsFrequenciesAndResidualPositions)
{
    GoalInstances g;
    // Row 1 at frequency 2, maximise: one residual; row 2 at every frequency, target: two.
    goal_lay_out_instances(g, {2, -1}, 2, {1, 2});
    EXPECT_EQ(g.instance_row, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(g.instance_frequency, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(g.residual_end, (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(g.residual_count, 5);
    EXPECT_EQ(g.by_frequency, (std::vector<std::vector<int>>{{1}, {0, 2}}));  // instances 2; 1, 3 counted from 1
    // A template target row of 7 points at three frequencies: 14 residuals per instance.
    GoalInstances t;
    goal_lay_out_instances(t, {-1}, 3, {14});
    EXPECT_EQ(t.residual_end, (std::vector<int>{0, 14, 28, 42}));
    EXPECT_EQ(t.by_frequency, (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    // A table without rows still has a (empty) list for every frequency, as the walks read it.
    GoalInstances none;
    goal_lay_out_instances(none, {}, 2, {});
    EXPECT_EQ(none.residual_count, 0);
    EXPECT_EQ(none.residual_end, (std::vector<int>{0}));
    EXPECT_EQ(none.by_frequency, (std::vector<std::vector<int>>{{}, {}}));
}

}  // namespace

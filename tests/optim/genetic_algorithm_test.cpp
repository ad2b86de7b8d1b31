// Genetic algorithm: evaluation count, decoding grid, reproducibility, stop rules, refused sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optim/genetic_algorithm.h"
#include "util/random.h"

namespace {

// What one run left behind. The starting G, status and calls are overwritten or counted up by
// run_ga; points keeps a copy of each evaluated chromosome in call order.
struct GaRun {
    std::vector<double> x;
    int G = 0;
    int status = -1;
    int calls = 0;
    std::vector<std::vector<double>> points;
};

// Runs the optimiser with a fitness that records its calls. The result starts at -7, outside the
// decoded range (0, 1), so an unwritten x cannot pass for a found point. G goes in as the
// generation limit and comes back as the generation reached.
template <class F>
GaRun run_ga(int n, int b, int P, int G, double pm, std::optional<int> seed, F f, int stop_at = 0)
{
    GaRun r;
    r.x.assign(n, -7.0);
    r.G = G;
    zoral::GaFitness fitness = [&](int nn, const double* x, double& value, int& stop) {
        ++r.calls;
        r.points.emplace_back(x, x + nn);
        value = f(x);
        // A stop value of -1 ends the run. Calls are counted from 1 before this test, so the
        // default stop_at of 0 never matches.
        stop = r.calls == stop_at ? -1 : 0;
    };
    zoral::GA_OPTIMISE(pm, P, r.G, b, n, r.x.data(), fitness, seed, r.status);
    return r;
}

double parabola(const double* x) { return (x[0] - 0.3) * (x[0] - 0.3); }

// Each step multiplies the state by 16807 modulo 2^31 - 1, and the returned number is the new
// state divided by that modulus. The state is a whole number held in a double, hence the exact
// comparisons.
TEST(RandomUniform, ParkMillerSequenceFromSeedOne)
{
    double state = 1.0;
    const double expected[] = {16807, 282475249, 1622650073, 984943658, 1144108930};
    const double first = zoral::RANDOM_UNIFORM(state);
    EXPECT_DOUBLE_EQ(first, 16807.0 / 2147483647.0);
    EXPECT_EQ(state, expected[0]);
    for (int i = 1; i < 5; ++i) {
        zoral::RANDOM_UNIFORM(state);
        EXPECT_EQ(state, expected[i]);
    }
    // Ten thousand steps from seed 1 must end on the generator's well-known check value, which
    // would expose a rounding slip too rare for the first five steps.
    state = 1.0;
    for (int i = 0; i < 10000; ++i)
        zoral::RANDOM_UNIFORM(state);
    EXPECT_EQ(state, 1043618065.0);
}

// P + G(2 floor((P+1)/4) + 2) calls; the result lies on the grid (2k+1)/2^(b+1) near the optimum.
TEST(GeneticAlgorithm, EvaluationCountAndGrid)
{
    struct Case {
        int n, b, P, G, calls;
    };
    // For P = 10 and G = 3, floor(11/4) = 2 gives 2 * 2 + 2 = 6 calls per generation, so 10 + 3 *
    // 6 = 28. P = 2 has a floor of 0 and still makes 2 calls per generation.
    const Case cases[] = {{1, 8, 20, 50, 620}, {1, 8, 100, 10, 620}, {1, 8, 2, 5, 12},
                          {1, 8, 4, 5, 24},    {1, 8, 5, 5, 25},     {1, 8, 10, 3, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P=" << c.P << " G=" << c.G);
        const GaRun r = run_ga(c.n, c.b, c.P, c.G, 0.01, 1, parabola);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_EQ(r.G, c.G);
        // Solves x = (2k+1)/512 for k, which is whole only on the grid: 155/512 gives k = 77. The
        // arithmetic is exact in binary, so no tolerance is needed.
        const double k = (r.x[0] * 512.0 - 1.0) / 2.0;
        EXPECT_EQ(k, std::floor(k));
        for (const auto& p : r.points) {
            EXPECT_GT(p[0], 0.0);
            EXPECT_LT(p[0], 1.0);
        }
    }
}

TEST(GeneticAlgorithm, FindsTheGridOptimumAndIsReproducible)
{
    const GaRun a = run_ga(1, 8, 20, 50, 0.01, 1, parabola);
    // One cell is 1/256 wide, so 0.02 allows about five cells either side of the minimum.
    EXPECT_LT(std::fabs(a.x[0] - 0.3), 0.02);
    const GaRun b = run_ga(1, 8, 20, 50, 0.01, 1, parabola);
    EXPECT_EQ(a.x, b.x);
    // Comparing every point in order checks the whole path of the search, not just where it ended.
    EXPECT_EQ(a.points, b.points);

    auto bowl = [](const double* x) {
        double s = 0.0;
        for (int i = 0; i < 3; ++i)
            s += (x[i] - 0.25) * (x[i] - 0.25);
        return s;
    };
    const GaRun c = run_ga(3, 10, 40, 100, 0.01, 7, bowl);
    // floor(41/4) = 10 gives 22 calls per generation: 40 + 100 * 22 = 2240.
    EXPECT_EQ(c.calls, 2240);
    for (double xi : c.x)
        EXPECT_NEAR(xi, 0.25, 0.01);
}

// The result is the best of the ranked chromosomes: never worse than any value seen in a ranking.
TEST(GeneticAlgorithm, ResultIsAnEvaluatedPoint)
{
    const GaRun r = run_ga(2, 6, 10, 20, 0.05, 3, [](const double* x) { return x[0] + x[1]; });
    bool seen = false;
    // Exact equality holds only if the result is decoded the same way as the chromosomes passed to
    // the fitness.
    for (const auto& p : r.points)
        seen = seen || p == r.x;
    EXPECT_TRUE(seen);
}

// Huge fitness values everywhere (above the old 1e10 start of the best record).
TEST(GeneticAlgorithm, HugeFitnessStillGivesAnEvaluatedPoint)
{
    // Doubles near 1e12 are about 0.0001 apart, finer than the 1/256 grid step, so the chromosomes
    // still rank differently.
    const GaRun r = run_ga(1, 8, 6, 3, 0.01, 5, [](const double* x) { return 1e12 + x[0]; });
    bool seen = false;
    for (const auto& p : r.points)
        seen = seen || p == r.x;
    EXPECT_TRUE(seen);
}

TEST(GeneticAlgorithm, StopRules)
{
    // Stop on the very first evaluation: that chromosome is the result, the run ended in the
    // initial population (generation 0).
    const GaRun first = run_ga(1, 8, 20, 50, 0.01, 1, parabola, 1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.x, first.points[0]);
    EXPECT_EQ(first.G, 0);
    // Stop while breeding generation 3 of P = 10 (10 + 2*6 calls before it).
    const GaRun mid = run_ga(1, 8, 10, 50, 0.01, 1, parabola, 10 + 2 * 6 + 4);
    // 22 calls come before generation 3, so call 26 is the fourth of its six, and G reports that
    // unfinished generation.
    EXPECT_EQ(mid.calls, 26);
    EXPECT_EQ(mid.G, 3);
}

// Reads both counters from inside the fitness. Generation 0 is the initial population, and
// chromosomes are numbered from 1 again in each generation; P = 4 gives four calls in all three.
TEST(GeneticAlgorithm, CountersFollowTheRun)
{
    std::vector<std::pair<int, int>> seen;
    zoral::GaFitness fitness = [&](int, const double* x, double& v, int& stop) {
        int g = -1, c = -1;
        zoral::GA_GENERATION_COUNTER("get", g);
        zoral::GA_CHROMOSOME_COUNTER("get", c);
        seen.emplace_back(g, c);
        v = x[0];
        stop = 0;
    };
    std::vector<double> x(1);
    int G = 2, status = -1;
    zoral::GA_OPTIMISE(0.01, 4, G, 8, 1, x.data(), fitness, 1, status);
    const std::vector<std::pair<int, int>> expected{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2},
                                                    {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
    EXPECT_EQ(seen, expected);
    // An unknown action leaves the argument untouched.
    int v = 77;
    zoral::GA_GENERATION_COUNTER("xyz", v);
    EXPECT_EQ(v, 77);
}

// A refusal sets status to 1 and leaves x and G as they were. The last case would need 2e9 * 64 *
// 1000 four-byte ints, while x here has a single element.
TEST(GeneticAlgorithm, RefusedSettingsMakeNoCall)
{
    struct Case {
        int P, G, b, n;
    };
    // The last: a population of 512 TB, refused before anything is allocated.
    const Case cases[] = {{1, 5, 8, 1}, {3, 5, 8, 1},  {0, 5, 8, 1}, {4, 0, 8, 1},
                          {4, 5, 0, 1}, {4, 5, 65, 1}, {4, 5, 8, 0}, {2000000000, 5, 64, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P=" << c.P << " G=" << c.G << " b=" << c.b << " n=" << c.n);
        std::vector<double> x(1, -7.0);
        int G = c.G, status = 0, calls = 0;
        zoral::GaFitness f = [&](int, const double*, double& v, int&) {
            ++calls;
            v = 0;
        };
        zoral::GA_OPTIMISE(0.01, c.P, G, c.b, c.n, x.data(), f, 1, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(x[0], -7.0);
        EXPECT_EQ(G, c.G);
    }
}

// Bits are read highest first into k, and the result is the middle of cell k: 00000101 is 5,
// giving (2 * 5 + 1)/512. The extremes stay half a cell inside 0 and 1.
TEST(GeneticAlgorithm, DecodingIsTheCellCentre)
{
    const int zeros[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const int ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const int five[8] = {0, 0, 0, 0, 0, 1, 0, 1};
    double x = 0.0;
    zoral::GA_DECODE_CHROMOSOME(zeros, &x, 1, 8);
    EXPECT_EQ(x, 1.0 / 512);
    zoral::GA_DECODE_CHROMOSOME(ones, &x, 1, 8);
    EXPECT_EQ(x, 511.0 / 512);
    zoral::GA_DECODE_CHROMOSOME(five, &x, 1, 8);
    EXPECT_EQ(x, 11.0 / 512);
}

}  // namespace

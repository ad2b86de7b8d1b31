// genetic_algorithm.cpp — GA_OPTIMISE: truncation selection, single-point crossover always applied,
// independent bit mutation, best-so-far taken from the ranking at the start of each generation.
// Algorithm: the binary-coded genetic algorithm of J. H. Holland, "Adaptation in Natural and
// Artificial Systems" (1975), as set out by D. E. Goldberg, "Genetic Algorithms in Search,
// Optimization, and Machine Learning" (1989); the selection here is by truncation.
#include "optim/genetic_algorithm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "util/random.h"
#include "util/sorting.h"

namespace zoral {
namespace {

int g_generation = 0;
int g_chromosome = 0;

void counter(int& store, std::string_view action, int& value)
{
    if (action == "set")
        store = value;
    else if (action == "get")
        value = store;
}

void set_counter(void (*which)(std::string_view, int&), int value) { which("set", value); }

// Decodes row and calls fitness; the decoded values live only for the call.
double evaluate_chromosome(const int* row, int n, int b, const GaFitness& fitness, int& stop)
{
    std::vector<double> x(n);
    GA_DECODE_CHROMOSOME(row, x.data(), n, b);
    double value = 0.0;
    fitness(n, x.data(), value, stop);
    return value;
}

}  // namespace

void GA_GENERATION_COUNTER(std::string_view action, int& value) { counter(g_generation, action, value); }
void GA_CHROMOSOME_COUNTER(std::string_view action, int& value) { counter(g_chromosome, action, value); }

void GA_DECODE_CHROMOSOME(const int* chromosome, double* x, int n, int b)
{
    const double cells = std::ldexp(1.0, b + 1);
    for (int j = 0; j < n; ++j) {
        const int* gene = chromosome + static_cast<std::ptrdiff_t>(j) * b;
        double sum = 1.0, weight = 2.0;
        for (int e = 1; e <= b; ++e, weight *= 2.0)
            sum += weight * gene[b - e];  // least significant first
        x[j] = sum / cells;
    }
}

double ga_memory_bytes(long long P, long long n, long long b)
{
    const double chromosomes = static_cast<double>(std::max(P, 0LL));
    const double bits = static_cast<double>(std::max(n, 0LL)) * static_cast<double>(std::max(b, 0LL));
    return chromosomes * (bits * sizeof(int) + sizeof(double) + sizeof(int)) + bits * sizeof(int);
}

std::optional<std::string> ga_memory_refusal(long long P, long long n, long long b)
{
    return memory_refusal(ga_memory_bytes(P, n, b), "The genetic algorithm",
                          "a population of " + std::to_string(P) + " (ga_population_size) of " + std::to_string(n) +
                              (n == 1 ? " parameter" : " parameters") + " of " + std::to_string(b) +
                              " bits (ga_number_bits)");
}

void ga_breed_pair(int* population, int L, const int* rank, int D, int pair, double pm, double& state)
{
    auto row = [&](int i) { return population + static_cast<std::ptrdiff_t>(i - 1) * L; };
    const int cut = static_cast<int>(RANDOM_UNIFORM(state) * L);
    const int ra = std::max(1, static_cast<int>(RANDOM_UNIFORM(state) * D));
    const int rb = std::max(1, static_cast<int>(RANDOM_UNIFORM(state) * D));
    const int* pa = row(rank[ra - 1]);
    const int* pb = row(rank[rb - 1]);
    int* ca = row(rank[pair - 2]);
    int* cb = row(rank[pair - 1]);
    for (int l = 1; l <= L; ++l) {
        if (l < cut) {
            ca[l - 1] = pa[l - 1];
            cb[l - 1] = pb[l - 1];
        } else {
            ca[l - 1] = pb[l - 1];
            cb[l - 1] = pa[l - 1];
        }
        if (RANDOM_UNIFORM(state) < pm)
            ca[l - 1] = 1 - ca[l - 1];
        if (RANDOM_UNIFORM(state) < pm)
            cb[l - 1] = 1 - cb[l - 1];
    }
}

double ga_start_state(std::optional<int> seed)
{
    if (seed && static_cast<double>(*seed) >= 1.0)
        return static_cast<double>(*seed);
    // Any integer inside the generator's cycle 1 .. 2^31 - 2 will do; such runs are not repeatable.
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<double>(static_cast<unsigned long long>(ticks) % 2147483646ULL + 1ULL);
}

void GA_OPTIMISE(double pm, int P, int& G, int b, int n, double* x, const GaFitness& fitness, std::optional<int> seed,
                 int& status)
{
    constexpr std::string_view routine = "GA_OPTIMISE";
    status = 0;
    if (P < 1 || P == 1 || P == 3)  // the first pair would replace rank 0: outside the ranking
        return fail(
            status, routine,
            "GA population size " + std::to_string(P) + " leaves no room for a pair of children: use 2 or at least 4");
    if (G < 1)
        return fail(status, routine, "Number of GA generations must be positive");
    if (n < 1)
        return fail(status, routine, "GA needs at least one parameter");
    if (b < 1 || b > 64)
        return fail(status, routine, "GA bits per parameter must be between 1 and 64");

    // Nothing is allocated for a population the memory cannot hold.
    if (const std::optional<std::string> refusal = ga_memory_refusal(P, n, b))
        return fail(status, routine, *refusal);
    if (static_cast<long long>(n) * b > std::numeric_limits<int>::max())
        return fail(status, routine,
                    "GA chromosome of " + std::to_string(n) + " parameters of " + std::to_string(b) +
                        " bits is longer than " + std::to_string(std::numeric_limits<int>::max()) + " bits");
    const int L = n * b;
    std::vector<int> population(static_cast<std::size_t>(P) * static_cast<std::size_t>(L));
    std::vector<double> fit(P);
    std::vector<int> rank(P);
    std::vector<int> best(L);
    auto row = [&](int i) { return population.data() + static_cast<std::ptrdiff_t>(i - 1) * L; };
    double state = ga_start_state(seed);
    int stop = 0;

    // Initial population: L draws per row, row by row, each row evaluated once filled.
    set_counter(GA_GENERATION_COUNTER, 0);
    for (int i = 1; i <= P; ++i) {
        int* r = row(i);
        for (int l = 0; l < L; ++l)
            r[l] = RANDOM_UNIFORM(state) > 0.5 ? 1 : 0;
        set_counter(GA_CHROMOSOME_COUNTER, i);
        fit[i - 1] = evaluate_chromosome(r, n, b, fitness, stop);
        if (stop & 1) {
            // Stopped before any ranking: hand back the best chromosome evaluated so far, so the
            // caller never maps a point that was not looked at.
            int ib = 1;
            for (int k = 2; k <= i; ++k)
                if (fit[k - 1] < fit[ib - 1])
                    ib = k;
            GA_DECODE_CHROMOSOME(row(ib), x, n, b);
            G = 0;
            return;
        }
    }

    bool has_best = false;  // filled from the first ranking whatever its fitness
    double best_fit = std::numeric_limits<double>::infinity();
    const int q0 = P - 2 * ((P + 1) / 4);
    const int D = q0 - 1;  // parents come from ranks 1 .. D (rank 1 twice as likely)
    int g = 1;
    for (; g <= G; ++g) {
        set_counter(GA_GENERATION_COUNTER, g);
        int count = 0;
        SORT_INDEX(P, Strided<const double>(fit.data()), Strided<int>(rank.data()));
        if (!has_best || fit[rank[0] - 1] < best_fit) {
            has_best = true;
            best_fit = fit[rank[0] - 1];
            const int* r1 = row(rank[0]);
            best.assign(r1, r1 + L);
        }
        bool stopped = false;
        for (int q = q0; q <= P && !stopped; q += 2) {
            // Later pairs read rows earlier pairs wrote (P = 2 and 4 breed from the overwritten
            // rank-1 row).
            ga_breed_pair(population.data(), L, rank.data(), D, q, pm, state);
            for (int child : {rank[q - 2], rank[q - 1]}) {
                set_counter(GA_CHROMOSOME_COUNTER, ++count);
                fit[child - 1] = evaluate_chromosome(row(child), n, b, fitness, stop);
                if (stop & 1) {
                    stopped = true;
                    break;
                }
            }
        }
        if (stopped)
            break;
    }
    G = std::min(g, G);
    GA_DECODE_CHROMOSOME(best.data(), x, n, b);
}

}  // namespace zoral

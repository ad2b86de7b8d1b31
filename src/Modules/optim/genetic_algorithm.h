// genetic_algorithm.h — binary-coded genetic algorithm over normalised parameters in ]0,1[, and the
// two process-wide counters through which progress monitors follow a run.
// Algorithm: the binary-coded genetic algorithm of J. H. Holland, "Adaptation in Natural and
// Artificial Systems" (1975), as set out by D. E. Goldberg, "Genetic Algorithms in Search,
// Optimization, and Machine Learning" (1989); the selection here is by truncation.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// fitness(n, x, value, stop): x holds n values in ]0,1[; writes value (to be minimised) and stop
// (lowest bit 1 ends the run) on every call.
using GaFitness = std::function<void(int n, const double* x, double& value, int& stop)>;

// Minimises fitness with P chromosomes of n genes of b bits over G generations (pm: probability of
// flipping one bit of a child). seed >= 1 makes the run repeatable; absent or below 1 takes a start
// value from the clock. On return x holds the best ranked chromosome decoded to ]0,1[ and G the
// generation in which the run ended (0 when the stop flag ended it during the initial population;
// x is then the best chromosome evaluated so far). Without a stop the run makes exactly
// P + G*(2*floor((P+1)/4) + 2) fitness calls.
// status: 0 ran; 1 settings refused (reported, no fitness call): P = 1 or 3 or below 1 (no room
// for a pair of children beside the survivors), G < 1, n < 1, b outside 1..64, or a population
// larger than the memory available (ga_memory_refusal).
void GA_OPTIMISE(double pm, int P, int& G, int b, int n, double* x, const GaFitness& fitness, std::optional<int> seed,
                 int& status);

// Bytes a run of P chromosomes of n genes of b bits holds: the population's bits, one int each,
// and per chromosome its fitness and rank (64-bit arithmetic: P, n and b are taken as given).
double ga_memory_bytes(long long P, long long n, long long b);
// Nothing when such a run fits in the memory available; else the refusal with the estimate, the
// sizes and the attributes that give them, and the memory available.
std::optional<std::string> ga_memory_refusal(long long P, long long n, long long b);

// Decodes one chromosome (n genes of b bits, most significant bit first) into x: gene value k gives
// (2k + 1) / 2^(b+1), the centre of the k-th of 2^b cells of [0, 1].
void GA_DECODE_CHROMOSOME(const int* chromosome, double* x, int n, int b);

// One pair of children of a generation, bred in place in a population of rows of L bits (row i,
// 1-based, at population + (i - 1) L) ranked by rank (rank[k] the row of rank k + 1): a cut point
// and two parents drawn from ranks 1 .. D (rank 1 twice as likely), single-point crossover always
// applied, and each child's bit flipped with probability pm, bit by bit, child a before child b.
// The children replace the rows of ranks pair - 1 and pair, written in this order, so that a child
// written over a parent's row is what the later bits read. state is the generator's state.
void ga_breed_pair(int* population, int L, const int* rank, int D, int pair, double pm, double& state);

// action "set" stores value, "get" returns the stored number in value, anything else does nothing.
// The generation counter is 0 while the initial population is evaluated.
void GA_GENERATION_COUNTER(std::string_view action, int& value);
void GA_CHROMOSOME_COUNTER(std::string_view action, int& value);

// The generator state for a seed: the seed itself when it is 1 or more, else a count of the clock.
double ga_start_state(std::optional<int> seed);

}  // namespace zoral

// genetic_excitations.cpp — the array-excitation driver of the genetic algorithm: the same
// selection, crossover, mutation and draw order as GA_OPTIMISE, a minimax fitness over residues of
// the excitations, per-generation reports and the "STOP" file as its only way out.
// Algorithm: the binary-coded genetic algorithm of J. H. Holland, "Adaptation in Natural and
// Artificial Systems" (1975), as set out by D. E. Goldberg, "Genetic Algorithms in Search,
// Optimization, and Machine Learning" (1989); the selection here is by truncation.
#include "optim/genetic_excitations.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "optim/genetic_algorithm.h"
#include "optim/stop_file.h"
#include "util/constants.h"
#include "util/fortran_format.h"
#include "util/random.h"
#include "util/sorting.h"

namespace zoral {
namespace {

// The integer value of one gene, most significant bit first.
double gene_value(const int* gene, int b)
{
    // Horner's scheme: bits 1, 0, 1 run through 1, 2 and 5. The value is built in a double, which
    // holds integers exactly up to 2^53, so the driver's limit of 30 bits loses nothing.
    double k = 0.0;
    for (int e = 0; e < b; ++e)
        k = 2.0 * k + gene[e];
    return k;
}

// Fitness of one chromosome: decodes the row, lets residual fill the p residues and returns the
// largest, the number the run minimises. The buffers are new and zeroed on every call, so nothing
// carries over between evaluations.
double evaluate_excitations(const int* row, int q, int b, int mode, int p, const ExcitationResidual& residual)
{
    // Mode 1 makes a cosine and a sine from each gene, mode 0 uses two genes for two numbers. With
    // q = 5 in mode 0 the count is 5, the decoder fills 4 and the fifth stays 0.
    const int count = mode == 1 ? 2 * q : q;
    std::vector<double> excitations(count, 0.0), work(static_cast<std::size_t>(std::max(p, 0)) * count),
        residues(std::max(p, 0));
    GA_DECODE_EXCITATIONS(row, excitations.data(), q, b, mode);
    int flag = 0;
    residual(count, p, excitations.data(), work.data(), residues.data(), flag);
    // An empty residue vector has no maximum to dereference. Every chromosome then ties at 0,
    // although residual has still been called.
    if (p < 1)
        return 0.0;
    return *std::max_element(residues.begin(), residues.end());
}

}  // namespace

void GA_DECODE_EXCITATIONS(const int* chromosome, double* excitations, int q, int b, int mode)
{
    // The gene value is at most 2^b - 1, so phases stay below 2 pi and amplitudes below 1. For b =
    // 2 the phases are 0, pi/2, pi and 3 pi/2: zero can be reached, unlike with the cell centres
    // of GA_DECODE_CHROMOSOME.
    const double levels = std::ldexp(1.0, b);
    if (mode == 1) {
        for (int e = 0; e < q; ++e) {
            const double phi = two_pi * gene_value(chromosome + static_cast<long>(e) * b, b) / levels;
            excitations[2 * e] = std::cos(phi);
            excitations[2 * e + 1] = std::sin(phi);
        }
        return;
    }
    // Genes are taken in pairs, amplitude first. An odd last gene is ignored and its output entry
    // is left as the caller set it.
    for (int e = 0; e < q / 2; ++e) {
        const double amplitude = gene_value(chromosome + static_cast<long>(2 * e) * b, b) / levels;
        const double phi = two_pi * gene_value(chromosome + static_cast<long>(2 * e + 1) * b, b) / levels;
        excitations[2 * e] = amplitude * std::cos(phi);
        excitations[2 * e + 1] = amplitude * std::sin(phi);
    }
}

void GA_ENCODE_PHASES(int* chromosome, const double* phases, int count, int b)
{
    const double levels = std::ldexp(1.0, b);
    for (int i = 0; i < count; ++i) {
        // Adding half a level turns the truncation below into rounding to the nearest level. With
        // b = 2, a phase of 3.0 becomes 3.785 and m = 2.41, hence level 2, which decodes to pi;
        // 6.0 passes 2 pi and wraps to level 0.
        double phi = std::fmod(phases[i] + two_pi / std::ldexp(1.0, b + 1), two_pi);
        // fmod keeps the sign of its argument, so a negative phase has to be lifted by one turn
        // before its bits are taken.
        if (phi < 0.0)
            phi += two_pi;
        double m = levels * phi / two_pi;
        // Bits are peeled off from the highest weight down: m = 2.41 with b = 2 gives 1 at weight
        // 2, leaves 0.41, and gives 0 at weight 1.
        double level = std::ldexp(1.0, b - 1);
        int* gene = chromosome + static_cast<long>(i) * b;
        for (int e = 0; e < b; ++e, level /= 2.0) {
            const double times = std::floor(m / level);
            gene[e] = times != 0.0 ? 1 : 0;
            m -= level * times;
        }
    }
}

void GA_WRITE_ARRAY_PATTERN(int row, const int* population, int row_length, int label, int count, int b, int& status)
{
    constexpr std::string_view routine = "GA_WRITE_ARRAY_PATTERN";
    status = 0;
    const int* r = population + static_cast<long>(row - 1) * row_length;
    const double levels = std::ldexp(1.0, b);
    std::vector<double> phase(count);
    for (int g = 0; g < count; ++g)
        phase[g] = two_pi * gene_value(r + static_cast<long>(g) * b, b) / levels;
    std::ostringstream out;
    out << " p=" << fmt::i_field(label, 2) << ", m=0.1, dx=0.5, nch=" << fmt::i_field(count, 2)
        << " ch=" << fmt::i_field(b, 2) << '\n';
    out << " -90.  1.  181  0.  3  1  3\n";
    for (int deg = -90; deg <= 90; ++deg) {
        const double s = std::sin(deg * std::numbers::pi / 180.0);
        std::complex<double> f = 0.0;
        // Element g adds a unit phasor. With equal phases the elements add up fully at 0 degrees,
        // while at 90 degrees neighbours differ by pi and cancel in pairs.
        for (int g = 0; g < count; ++g)
            f += std::polar(1.0, two_pi * 0.5 * g * s + phase[g]);
        // norm is the squared magnitude, hence 10 log10 and not 20: four elements in phase give
        // 16, or 12.04 dB. An exact zero has no logarithm and is written as 0.
        const double power = std::norm(f);
        out << ' ' << fmt::f_field(f.real(), 18, 10, fmt::kListingStyle)
            << fmt::f_field(f.imag(), 18, 10, fmt::kListingStyle)
            << fmt::f_field(power > 0.0 ? 10.0 * std::log10(power) : 0.0, 18, 10, fmt::kListingStyle) << "  0.\n";
    }
    std::string error;
    if (write_file_atomically("pattern.cut", out.str(), error) != 0)
        return fail(status, routine, error);
}

void GA_OPTIMISE_EXCITATIONS(double pm, int P, int G, int b, int q, double* excitations, int mode, int p,
                             const ExcitationResidual& residual, std::optional<int> seed, int& status)
{
    constexpr std::string_view routine = "GA_OPTIMISE_EXCITATIONS";
    status = 0;
    if (mode != 0 && mode != 1)
        return fail(status, routine, "The coding mode must be 0 or 1.");
    // For P = 1 or 3 the first pair would start at q0 = 1 and replace rank 0, which does not
    // exist.
    if (P < 1 || P == 1 || P == 3)
        return fail(
            status, routine,
            "GA population size " + std::to_string(P) + " leaves no room for a pair of children: use 2 or at least 4");
    if (G < 1)
        return fail(status, routine, "Number of GA generations must be positive");
    if (q < 1)
        return fail(status, routine, "The array needs at least one gene");
    if (b < 1 || b > 30)
        return fail(status, routine, "GA bits per gene must be between 1 and 30");

    // Nothing is allocated for a population the memory cannot hold.
    if (const std::optional<std::string> refusal = ga_memory_refusal(P, q, b))
        return fail(status, routine, *refusal);
    // The product is formed in 64 bits because L below is an int; this test must stay ahead of
    // that multiplication.
    if (static_cast<long long>(q) * b > std::numeric_limits<int>::max())
        return fail(status, routine, "GA chromosome of " + std::to_string(q) + " genes is too long");
    const int L = q * b;
    std::vector<int> population(static_cast<std::size_t>(P) * static_cast<std::size_t>(L)), rank(P), best(L);
    std::vector<double> fit(P);
    auto row = [&](int i) { return population.data() + static_cast<long>(i - 1) * L; };
    // One generator state serves the initial bits and all breeding, so an added, dropped or
    // reordered draw changes every seeded run.
    double state = ga_start_state(seed);

    for (int i = 1; i <= P; ++i) {  // initial population
        int* r = row(i);
        for (int l = 0; l < L; ++l)
            r[l] = RANDOM_UNIFORM(state) > 0.5 ? 1 : 0;
        fit[i - 1] = evaluate_excitations(r, q, b, mode, p, residual);
    }

    bool has_best = false;  // filled from the first ranking whatever its fitness
    double best_fit = 0.0;
    bool improved_last = true, progress_showing = false;
    // q0 is the lower rank of the first replaced pair, and P - q0 is even, so the pairs end
    // exactly at P. P = 10 gives q0 = 6 and D = 5: ranks 1 to 4 survive, and pairs 6, 8 and 10
    // replace ranks 5 to 10.
    const int q0 = P - 2 * ((P + 1) / 4);
    const int D = q0 - 1;
    for (int g = 1; g <= G; ++g) {
        // Ranking opens the generation, so children are ranked one generation after they are bred.
        // Those of the last generation are evaluated but can no longer become the result.
        SORT_INDEX(P, Strided<const double>(fit.data()), Strided<int>(rank.data()));
        const double top = fit[rank[0] - 1];
        const bool improvement = !has_best || top < best_fit;
        if (improvement) {
            has_best = true;
            best_fit = top;
            // A copy is needed, since small populations do not spare rank 1: with P = 2 or 4, q0
            // is 2 and the first pair overwrites ranks 1 and 2.
            best.assign(row(rank[0]), row(rank[0]) + L);
        }
        const std::string line = " Generation # " + fmt::i_field(g, 5) +
                                 (improvement ? " New max. residue :" : " Value            :") +
                                 fmt::f_field(improvement ? best_fit : top, 10, 6, fmt::kListingStyle);
        if (improvement) {
            // The two flags choose the display call: an improvement right after an unimproved
            // generation goes to the progress line still showing, and the next unimproved one ends
            // that line before starting its own.
            if (progress_showing && !improved_last) {
                KAV_LSI_PROGRESS(line);
            } else {
                KAV_LSI_PROGRESS_LINE(line);
                progress_showing = false;
            }
            KAV_LSI_WRITE_OUT(line);
            improved_last = true;
        } else {
            if (progress_showing && improved_last)
                KAV_LSI_PROGRESS_END();
            KAV_LSI_PROGRESS(line);
            progress_showing = true;
            improved_last = false;
        }

        // rank stays fixed during the loop although rows change: the first pair overwrites rank D,
        // which later pairs may still draw as a parent.
        for (int pair = q0; pair <= P; pair += 2) {
            ga_breed_pair(population.data(), L, rank.data(), D, pair, pm, state);
            // Both replaced rows need a new fitness before the next ranking; index pair - 2 is
            // rank pair - 1 counted from zero.
            fit[rank[pair - 2] - 1] = evaluate_excitations(row(rank[pair - 2]), q, b, mode, p, residual);
            fit[rank[pair - 1] - 1] = evaluate_excitations(row(rank[pair - 1]), q, b, mode, p, residual);
        }
        if (stop_file_exists())
            break;
    }
    GA_DECODE_EXCITATIONS(best.data(), excitations, q, b, mode);
}

}  // namespace zoral

// genetic_excitations.h — a stand-alone genetic-algorithm driver that synthesises the element
// excitations of a linear array (phase-only or amplitude-and-phase genes), with its phase encoder
// and a writer of the array pattern of one chromosome.
#pragma once
#include <functional>
#include <optional>

namespace zoral {

// residual(count, p, excitations, work, residues, flag): excitations holds count numbers (real and
// imaginary parts interleaved, element after element); work is a p x count scratch matrix;
// residues receives p values. flag is handed over and never examined.
using ExcitationResidual =
    std::function<void(int count, int p, const double* excitations, double* work, double* residues, int& flag)>;

// Minimises the largest of the p residues over P chromosomes of q genes of b bits for G
// generations (mode 1: gene e is the phase 2 pi k / 2^b of element e, 2q values; mode 0: genes
// 2e-1, 2e are amplitude k / 2^b and phase of element e, 2 floor(q/2) of q reserved values).
// Each generation is reported on the progress display and the out file; a "STOP" file in the
// working directory ends the run after the generation's children. excitations receives the best
// ranked chromosome. status 1 (reported, nothing evaluated): mode not 0 or 1, P = 1, 3 or below 1,
// G < 1, q < 1, b outside 1..30.
void GA_OPTIMISE_EXCITATIONS(double pm, int P, int G, int b, int q, double* excitations, int mode, int p,
                             const ExcitationResidual& residual, std::optional<int> seed, int& status);

// Decodes one chromosome into excitations (layout as above).
void GA_DECODE_EXCITATIONS(const int* chromosome, double* excitations, int q, int b, int mode);

// Writes genes 1..count of chromosome from count phases in radians, each rounded to the nearest
// of the 2^b levels (half a level below 2 pi and above wraps to level 0).
void GA_ENCODE_PHASES(int* chromosome, const double* phases, int count, int b);

// Writes "pattern.cut" in the working directory: the far-field array factor, -90..90 degrees in
// 1-degree steps, of count elements half a wavelength apart with the phases coded in the first
// count genes of row `row` (1-based) of population (rows of L = count_genes * b bits, passed as
// row_length). status 1 when the file cannot be written (reported).
void GA_WRITE_ARRAY_PATTERN(int row, const int* population, int row_length, int label, int count, int b, int& status);

}  // namespace zoral

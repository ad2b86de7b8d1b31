// mm_test_support.h — small fixtures shared by the mode-matching core tests.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"

namespace zoral::test {

using cplx = std::complex<double>;

// A dense complex matrix for checks, column-major, 0-based.
struct Dense {
    int rows = 0, cols = 0;
    std::vector<cplx> v;
    Dense(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * c) {}
    cplx& operator()(int i, int j) { return v[i + static_cast<std::size_t>(j) * rows]; }
    cplx operator()(int i, int j) const { return v[i + static_cast<std::size_t>(j) * rows]; }
};

// Largest |(A^H A - I)(i,j)| over the given rows/columns of a square A.
inline double unitarity_error(const Dense& a, const std::vector<int>& keep)
{
    double worst = 0;
    for (int j : keep)
        for (int k : keep) {
            cplx s{};
            for (int i : keep)
                s += std::conj(a(i, j)) * a(i, k);
            worst = std::max(worst, std::abs(s - (j == k ? 1.0 : 0.0)));
        }
    return worst;
}

// Largest |A(i,j) - A(j,i)| relative to the largest element.
inline double symmetry_error(const Dense& a)
{
    double worst = 0, scale = 0;
    for (int j = 0; j < a.cols; ++j)
        for (int i = 0; i < a.rows; ++i) {
            worst = std::max(worst, std::abs(a(i, j) - a(j, i)));
            scale = std::max(scale, std::abs(a(i, j)));
        }
    return worst / scale;
}

// Composite Simpson rule of f over [lo, hi] with an even number of panels.
template <class F>
double simpson(F f, double lo, double hi, int panels)
{
    const double h = (hi - lo) / panels;
    double s = f(lo) + f(hi);
    for (int i = 1; i < panels; ++i)
        s += (i % 2 ? 4.0 : 2.0) * f(lo + i * h);
    return s * h / 3.0;
}

inline HornModule module(double r_in, double r_out, double stub_c = 0, double stub_len = 0, double sigma = 1e30)
{
    HornModule m;
    m.input_radius = r_in;
    m.output_radius = r_out;
    m.stub_inner_radius = stub_c;
    m.stub_length = stub_len;
    m.conductivity = sigma;
    return m;
}

// The core set up for `modes` modes per family on one module, for star products of blocks made up
// by the test: blocks of the core's leading dimension, filled from a seeded generator.
struct CascadeCore {
    std::mt19937 rng;
    int n_max = 0;
    CascadeCore(int modes, unsigned seed) : rng(seed)
    {
        COR_HORN_MM_RUN run;
        run.n_modes = modes;
        run.aperture_radius = 0.01;
        int status = 0;
        SCAT_MATRIX_INIT(0, run, 1, 1, {module(0.01, 0.01)}, status);
        n_max = mm_core().N_MAX;
    }
    CMatrix block() const
    {
        CMatrix m;
        m.resize(2 * n_max, 2 * n_max);
        return m;
    }
    // Entries with real and imaginary parts uniform in (-scale, scale).
    void fill(CMatrix& m, int rows, int cols, double scale = 0.3)
    {
        std::uniform_real_distribution<double> u(-scale, scale);
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i) {
                // Drawn in a fixed order (a constructor's arguments are evaluated in an order each
                // compiler chooses): the same entries whatever builds the tests.
                const double im = u(rng);
                const double re = u(rng);
                m(i, j) = cplx(re, im);
            }
    }
};

}  // namespace zoral::test

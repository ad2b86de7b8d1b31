// exterior_test_support.h — a straight circular guide with a closed outer body: the smallest horn
// whose outside the exterior method of moments can solve, and the far-field power integral.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"

namespace zoral::test {

// A guide of radius a ending in the plane z = 0, in a body of wall thickness t and length len
// closed at the back: aperture disc, rim, outer wall, back plate. counts: elements per segment.
inline HORN_EXTERIOR_MESH guide_exterior(double a, double t, double len, std::vector<int> counts)
{
    HORN_EXTERIOR_MESH mesh;
    mesh.counts = std::move(counts);
    mesh.types = {1, 0, 0, 1};
    mesh.z = {0.0, 0.0, 0.0, -len, -len};
    mesh.rho = {0.0, a, a + t, a + t, 0.0};
    return mesh;
}

// One analysis of the TE11-excited guide of radius a (length of the interior guide len_in) at
// frequency freq_hz: interior, then optionally the exterior.
struct GuideRun {
    COR_HORN_MM_RUN run;
    HORN_INTERIOR_MESH interior;
    double k = 0;
    int status = -1;

    GuideRun(double a, double freq_hz, int n_ref = 6, double len_in = 0.02)
    {
        HornModule m;
        m.input_radius = m.output_radius = a;
        m.output_shift = len_in;
        m.conductivity = 1e30;
        interior = {m};
        run.mode_m = 1;
        run.mode_n = 1;
        run.mode_type = 2;
        run.run_mode_m = 1;
        run.run_mode_type = 2;
        run.n_modes = n_ref;
        run.aperture_radius = a;
        k = 2 * pi * freq_hz / c0;
        SCAT_MATRIX_INIT(0, run, 1, 1, interior, status);
    }
    int interior_only()
    {
        SCAT_MATRIX(0, run, 1, "f", "1", k, 1, interior, nullptr, status, nullptr, true);
        return status;
    }
    int with_exterior(const HORN_EXTERIOR_MESH& ext)
    {
        EXTERIOR_MOM_INIT(0, run, 1, ext, status);
        if (status != 0)
            return status;
        if (interior_only() != 0)
            return status;
        EXTERIOR_MOM(0, run, 1, k, ext, status);
        return status;
    }
};

// Far-field pattern on m polar points from theta = 1e-6 to pi - 1e-6.
struct Pattern {
    std::vector<double> theta, s, c;
    std::vector<cplx> p;
    explicit Pattern(int m) : theta(m), s(m), c(m), p(3 * static_cast<std::size_t>(m))
    {
        for (int i = 0; i < m; ++i) {
            theta[i] = 1e-6 + (pi - 2e-6) * i / (m - 1);
            s[i] = std::sin(theta[i]);
            c[i] = std::cos(theta[i]);
        }
    }
    int m() const { return static_cast<int>(theta.size()); }
    // The integral of (|A|^2 + |B|^2) sin(theta) over theta (Simpson), the pattern's power up to
    // the convention's constant factor.
    double power_integral() const
    {
        auto f = [&](int i) { return (std::norm(p[3 * i]) + std::norm(p[3 * i + 1])) * s[i]; };
        const int n = m() - 1;
        const double h = (theta.back() - theta.front()) / n;
        double sum = f(0) + f(n);
        for (int i = 1; i < n; ++i)
            sum += (i % 2 ? 4.0 : 2.0) * f(i);
        return sum * h / 3.0;
    }
};

}  // namespace zoral::test

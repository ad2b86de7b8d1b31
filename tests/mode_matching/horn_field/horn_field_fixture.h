// horn_field_fixture.h — what the object-level horn field tests share: a fresh object table with
// the project's class definitions, objects read from text, field blocks, an open-ended guide
// analysed by hand, and the integral of the far field over the sphere.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/report/kav_lsi.h"
#include "class/skeleton/class_module.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"
#include "text_checks.h"
#include "util/constants.h"

namespace zoral::horn_field_test {

namespace fs = std::filesystem;

// A fresh object table with the project's class definitions and an empty source table, an out file
// and reports captured; the test runs in its scratch directory, where result files land.
class HornField : public zoral::test::ClassModuleTest {
protected:
    HornField() : ClassModuleTest("zoral_horn_field_") {}
    void SetUp() override
    {
        ClassModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        source_reset_for_tests();
        previous_ = fs::current_path();
        fs::current_path(dir_);  // result files the run writes land here
    }
    void TearDown() override
    {
        if (!previous_.empty())
            fs::current_path(previous_);
        ClassModuleTest::TearDown();
    }

    int instance(const std::string& name) { return source_instance(number(name)); }
    std::string get_modes(const std::string& name)
    {
        return reports([&] { OM_OBJECT(name, "get_modes"); });
    }

    fs::path previous_;
};

using zoral_test::has;

// 14 to 16 GHz; a 10 mm guide carries only TE11 of the first azimuthal order there.
inline const std::string kFrequencies =
    "f1 frequency_range (frequency_range : struct(start_frequency : 14 GHz, end_frequency : 16 GHz,"
    " number_of_frequencies : 3))\n"
    "f2 frequency_range (frequency_range : struct(start_frequency : 14 GHz, end_frequency : 16 GHz,"
    " number_of_frequencies : 3))\n";
inline const std::string kGuide =
    "wg circular_waveguide_section (radius : 10 mm, length : 40 mm, conductivity : 5.8e7 S/m)\n";

inline std::string horn_object(const std::string& name, const std::string& extra = "")
{
    return name + " corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(wg), exterior_analysis : off" +
           extra + ")\n";
}

// A block of n points, E cleared; far blocks hold unit directions.
inline FIELD_BLOCK block_of(int near_far, const std::vector<std::array<double, 3>>& points, int e_h = 1)
{
    FIELD_BLOCK b;
    b.near_far = near_far;
    b.e_h = e_h;
    b.allocate(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int c = 0; c < 3; ++c)
            b.points[3 * i + c] = points[i][c];
    return b;
}

inline bool untouched(const FIELD_BLOCK& b)
{
    for (const cplx& v : b.e)
        if (v != cplx{})
            return false;
    return true;
}

// The run a get_modes analysis of an open-ended guide of radius a leaves for the frequencies ks:
// g lossless aperture modes per family of order m, the exciting mode (first of its family)
// leaving with amplitude 1 and returning with `back`, the other modes silent. The radiated power
// of each frequency is integrated here from the pattern functions (Simpson over theta, the
// azimuthal integral of the excited order in closed form).
inline void analyse_by_hand(COR_HORN_MM_RUN& run, int m, int type, int polarisation, double a,
                            const std::vector<double>& ks, cplx back = 0.0, int g = 3)
{
    const int nf = static_cast<int>(ks.size());
    run.run_mode_m = run.mode_m = m;
    run.run_mode_type = run.mode_type = type;
    run.run_polarisation = run.polarisation = polarisation;
    run.n_modes = run.n_modes_max = g;
    run.n_freq_results = nf;
    run.aperture_radius = a;
    run.aperture_wall = 1e30;
    int status = 0;
    CIRC_EIGENVALUE_SEARCH(m, g, run.mode_tm_roots, run.mode_te_roots, status);
    run.mode_te_norm.resize(g);
    run.mode_tm_norm.resize(g);
    CIRC_MODE_NORMS(m, g, run.mode_tm_roots, run.mode_te_roots, run.mode_te_norm, run.mode_tm_norm);
    run.mode_te_jm.resize(g);
    run.mode_tm_djm.resize(g);
    for (Array2<cplx>* t : {&run.aperture_te_z, &run.aperture_tm_z, &run.aperture_te_beta, &run.aperture_tm_beta,
                            &run.aperture_te_fwd, &run.aperture_tm_fwd, &run.aperture_te_bwd, &run.aperture_tm_bwd})
        t->assign(g, nf);
    run.aperture_te_kc.assign(g, nf);
    run.aperture_tm_kc.assign(g, nf);
    run.refl_coef.assign(nf, back);
    run.radiated_power.assign(nf, 0.0);
    for (int j = 0; j < g; ++j) {
        run.mode_te_jm[j] = bessel_j(m, run.mode_te_roots[j]);
        run.mode_tm_djm[j] = BESSEL_J_DERIV(m, run.mode_tm_roots[j]);
    }
    for (int f = 0; f < nf; ++f) {
        const double k = ks[f], omega = c0 * k;
        for (int j = 0; j < g; ++j) {
            const double kte = run.mode_te_roots[j] / a, ktm = run.mode_tm_roots[j] / a;
            const cplx bte = std::conj(std::sqrt(cplx(k * k - kte * kte, 0)));
            const cplx btm = std::conj(std::sqrt(cplx(k * k - ktm * ktm, 0)));
            run.aperture_te_kc(j, f) = kte;
            run.aperture_tm_kc(j, f) = ktm;
            run.aperture_te_beta(j, f) = bte;
            run.aperture_tm_beta(j, f) = btm;
            run.aperture_te_z(j, f) = omega * mu0 / bte;
            run.aperture_tm_z(j, f) = btm / (omega * eps0);
        }
        Array2<cplx>& fwd = type == 1 ? run.aperture_tm_fwd : run.aperture_te_fwd;
        Array2<cplx>& bwd = type == 1 ? run.aperture_tm_bwd : run.aperture_te_bwd;
        fwd(0, f) = 1.0;
        bwd(0, f) = back;
        // W = (azimuthal integral) ∫(|P_theta|^2 + |P_phi|^2) sin(theta) dtheta / (2 eta0).
        const int panels = 2000;
        std::vector<double> st(panels + 1), ct(panels + 1);
        for (int i = 0; i <= panels; ++i) {
            const double t = std::clamp(pi * i / panels, 1e-6, pi - 1e-6);
            st[i] = std::sin(t);
            ct[i] = std::cos(t);
        }
        std::vector<cplx> p(3 * (panels + 1));
        INTERIOR_MM_FF(run, f + 1, k, panels + 1, st.data(), ct.data(), p.data(), status);
        EXPECT_EQ(status, 0);
        double sum = 0;
        for (int i = 0; i <= panels; ++i) {
            const double w = i == 0 || i == panels ? 1 : (i % 2 ? 4 : 2);
            sum += w * (std::norm(p[3 * i]) + std::norm(p[3 * i + 1])) * std::sin(pi * i / panels);
        }
        sum *= pi / panels / 3;
        run.radiated_power[f] = (m == 0 ? 2 * pi : pi) * sum / (2 * 376.73031346177066);
    }
}

inline std::vector<double> wavenumbers(int frequency_object)
{
    int status = 0;
    std::vector<double> ks;
    for (int i = 1; i <= FREQ_N(frequency_object, status); ++i)
        ks.push_back(WAVENUM_VAL(frequency_object, i, status));
    return ks;
}

// ∫|E|^2 dOmega of the far field the object gives at frequency i: midpoint rule in theta,
// equal steps in phi, all directions in one block.
inline double sphere_integral(int inst, int frequency_object, int i, cplx factor = 1.0)
{
    const int nt = 240, np = 48;
    std::vector<std::array<double, 3>> dirs;
    for (int it = 0; it < nt; ++it) {
        const double t = pi * (it + 0.5) / nt;
        for (int ip = 0; ip < np; ++ip) {
            const double p = 2 * pi * ip / np;
            dirs.push_back({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
        }
    }
    FIELD_BLOCK b = block_of(2, dirs);
    int status = 0;
    COR_HORN_MODE_MATCHING_FIELD(inst, frequency_object, i, 1, factor, b, status);
    EXPECT_EQ(status, 0);
    double sum = 0;
    for (std::size_t d = 0; d < dirs.size(); ++d) {
        const double sin_t = std::hypot(dirs[d][0], dirs[d][1]);
        for (int c = 0; c < 3; ++c)
            sum += std::norm(b.e[3 * d + c]) * sin_t * (pi / nt) * (2 * pi / np);
    }
    return sum;
}

}  // namespace zoral::horn_field_test

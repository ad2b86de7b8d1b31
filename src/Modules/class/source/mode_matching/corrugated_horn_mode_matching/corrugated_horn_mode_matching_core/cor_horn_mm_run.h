// cor_horn_mm_run.h — the run record of a corrugated-horn mode-matching analysis (settings, the
// per-module mode counts and every result a get_modes run leaves behind) and the optional
// detailed-analysis record. The meshes it reads are the horn sections' records (horn_mesh.h).
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

#include "class/horn_section/horn_mesh.h"

namespace zoral {

using cplx = std::complex<double>;

// A column-major table indexed from 0: element (i, j) at i + j·rows.
template <class T>
struct Array2 {
    int rows = 0, cols = 0;
    std::vector<T> data;

    void assign(int r, int c, const T& value = T{})
    {
        data.assign(static_cast<std::size_t>(r > 0 ? r : 0) * static_cast<std::size_t>(c > 0 ? c : 0), value);
        rows = r > 0 ? r : 0;
        cols = c > 0 ? c : 0;
    }
    T& operator()(int i, int j) { return data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rows]; }
    const T& operator()(int i, int j) const
    {
        return data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rows];
    }
    T* column(int j) { return data.data() + static_cast<std::size_t>(j) * rows; }
    const T* column(int j) const { return data.data() + static_cast<std::size_t>(j) * rows; }
    bool empty() const { return data.empty(); }
};

// The exterior segmentation accuracy of a new analysis and the one recommended: its figures settle
// to within about 0.1 dB where the aperture's modes are resolved (the example's return loss at
// 16 GHz is 0.06 dB from a run at 30; at 8, 10 and 12 it is 0.17, 0.15 and 0.11 dB off). A set
// below it is warned of, and the run's segmentation warning proposes no less.
constexpr double kDefaultExteriorAccuracy = 15.0;

// The run record. Settings come from the object's attributes; the rest is written by the core.
// Per-mode result tables have n_modes_max rows and n_freq_results columns.
struct COR_HORN_MM_RUN {
    // Settings.
    int exterior_analysis = 3;  // 1 off, 2 exclude_sub_reflector, 3 on
    int mode_m = 1;             // azimuthal order of the exciting mode
    int mode_n = 1;             // radial index j0 of the exciting mode within its family
    int mode_type = 2;          // 1 = TM, 2 = TE
    int excitation = 1;         // 1 fundamental, 2 tracking, 99 higher order
    int additional_modes = 0;
    int polarisation = 1;  // 1 linear_x, 2 linear_y, 3 rhc, 4 lhc
    bool detailed_analysis_data = true;
    double exterior_segmentation_accuracy = kDefaultExteriorAccuracy;
    double mode_rotation = 0;  // radians, relative to the y-axis
    cplx polarisation_ratio{};
    int tracking_m = 0, tracking_n = 1, tracking_type = 2;
    double tracking_rotation = 0;
    int higher_m = 1, higher_n = 1, higher_type = 2;
    double higher_rotation = 0;
    int spare = 0;

    // Horn of the last run.
    int n_modules = 0;
    int horn_coor_sys = 0;
    std::vector<int> modes_in, modes_out, modes_stub;  // modes per family, one entry per module

    // Results header.
    int n_modes_max = 0;     // rows of the per-mode result tables
    int exterior_size = 0;   // rows of the exterior current arrays; 0 without exterior
    int n_freq_results = 0;  // columns of the per-frequency result tables
    int n_modes = 0;         // modes per family at the reference (aperture) radius
    int run_mode_m = 0, run_mode_type = 0, run_polarisation = 0;  // copies taken at the run's start
    double aperture_radius = 0;                                   // metres: output radius of the last module
    double run_mode_rotation = 0;
    double aperture_wall = 0;  // wall conductivity of the last module, S/m
    cplx run_polarisation_ratio{};

    // Per-frequency aperture data (mode, frequency), in the results file's order.
    Array2<cplx> aperture_te_z, aperture_tm_z;        // wave impedances of the output-guide modes
    Array2<cplx> aperture_te_beta, aperture_tm_beta;  // axial wavenumbers
    Array2<cplx> aperture_te_fwd, aperture_tm_fwd;    // amplitudes leaving the horn
    Array2<cplx> aperture_te_bwd, aperture_tm_bwd;    // amplitudes travelling back into the horn
    // Eigenvalue tables of the excited order, unit-radius guide.
    std::vector<double> mode_te_jm;     // Jn(chi'_k)
    std::vector<double> mode_tm_djm;    // J'n(chi_k)
    std::vector<double> mode_te_roots;  // chi'_k, zeros of J'n
    std::vector<double> mode_tm_roots;  // chi_k, zeros of Jn
    std::vector<double> mode_te_norm;   // power-normalisation constants
    std::vector<double> mode_tm_norm;
    Array2<double> aperture_te_kc, aperture_tm_kc;  // cut-off wavenumbers, rad/m

    // Exterior solution (filled by the exterior method of moments).
    int ext_n_basis = 0, ext_n_nodes = 0, ext_n_pieces = 0;
    Array2<cplx> ext_current_a, ext_current_b;
    std::vector<double> ext_node_rho, ext_node_z;
    int ext_n_type0_pts = 0, ext_n_type2_pts = 0;
    std::vector<double> ext_type0_pts, ext_type2_pts;
    std::vector<cplx> ext_type0_val, ext_type2_val;

    std::vector<double> radiated_power;  // per frequency; the driver stores an interim value
    std::vector<cplx> refl_coef;         // input reflection of the excited mode, per frequency
};

// Per-module diagnostics a run keeps when its detailed-analysis setting is on. The pipeline
// sizes the arrays before the frequency loop; indices from 0.
struct DETAILED_ANALYSIS_DATA {
    bool enabled = false;
    Array2<cplx> module_reflection;         // (module, frequency)
    std::vector<cplx> mode_conversion;      // (3, module, frequency): t_TE, t_TM, t_TM / t_TE
    int conversion_modules = 0;             // second extent of mode_conversion
    std::vector<cplx> final_reflection;     // (frequency)
    std::vector<double> loss_db;            // (frequency)
    Array2<int> propagating_aperture;       // (2, frequency): TE count, TM count
    std::vector<cplx> aperture_amplitudes;  // (mode, 2, frequency)
    int amplitude_modes = 0;                // first extent of aperture_amplitudes

    // Sizes every array for n_mod modules, n_modes modes per family and n_freq frequencies.
    void allocate(int n_mod, int n_modes, int n_freq)
    {
        module_reflection.assign(n_mod, n_freq);
        conversion_modules = n_mod;
        mode_conversion.assign(static_cast<std::size_t>(3) * n_mod * n_freq, cplx{});
        final_reflection.assign(static_cast<std::size_t>(n_freq), cplx{});
        loss_db.assign(static_cast<std::size_t>(n_freq), 0.0);
        propagating_aperture.assign(2, n_freq);
        amplitude_modes = n_modes;
        aperture_amplitudes.assign(static_cast<std::size_t>(n_modes) * 2 * n_freq, cplx{});
    }
};

}  // namespace zoral

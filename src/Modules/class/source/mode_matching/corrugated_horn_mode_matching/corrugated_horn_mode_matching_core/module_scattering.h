// module_scattering.h — MODULE: the generalised scattering matrix of one module (a junction of
// two circular guides with an optional short-circuited coaxial stub), and its parallel coupling
// stage MODULE_COUPLING.
#pragma once
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// Everything the coupling stage needs of one module at one frequency. Narrow side radius a with
// na modes per family, wide side radius b >= a with nb, stub c < rho < b of length stub_length
// with nc. Wavenumbers in rad/m, impedance scales omega·mu0 and omega·eps0·eps per region,
// skin depth relative to each side's radius.
struct CouplingInputs {
    const COR_HORN_MM_RUN* run = nullptr;
    int n = 1;       // azimuthal order
    int family = 2;  // excited family, 2 = TE, otherwise TM (matters for n = 0)
    double a = 0, b = 0, c = 0, stub_length = 0;
    int na = 0, nb = 0, nc = 0;
    double kn = 0, kn2 = 0, kw = 0, kw2 = 0, ks2 = 0;
    double omega_mu0 = 0, omega_eps_n = 0, omega_eps_w = 0, omega_eps_s = 0;
    double delta_a = 0, delta_b = 0;
    int module_index = 1, module_count = 1;  // 1-based position and number of modules
    bool wide_is_input = false;
};

// Mode data of both sides and the stub, the coupling integrals, the narrow side's right-hand
// sides and the system X + F in GSM_SYSTEM. Results do not depend on the thread count.
void MODULE_COUPLING(const CouplingInputs& in);

// The scattering matrix of module module_index (1-based) of module_count at free-space
// wavenumber k0 into the core's GSM blocks. wide_is_input: input radius > output radius. n_in,
// n_out, n_coax: modes per family of the input region, output region and stub. status 0, or 1
// after a FATAL report under "MODULE" (blocks then not updated).
void MODULE(const COR_HORN_MM_RUN& run, int module_index, int module_count, const HornModule& mesh, double k0,
            bool wide_is_input, int n_in, int n_out, int n_coax, int& status);

// Overlap integrals between a wide-side mode (cut-off k, radius b) and a stub mode (cut-off l)
// of order n over c < rho < b, unnormalised, with the azimuthal factor f0·pi: TE (e_TE·e_TE)
// and TM (e_TM·e_TM). Where the two cut-offs agree within 1e-6 (relative) the limit is used.
double stub_overlap_te(int n, double k, double l, double b, double c);
double stub_overlap_tm(int n, double k, double l, double b, double c);

}  // namespace zoral

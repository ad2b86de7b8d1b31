// cor_horn_field.h — the maths behind the field of an analysed horn: the excitation's two
// polarisations, the far-field combination and its normalisation, the aperture test and the modal
// sum in the aperture plane. Pure functions of the run record: no object table, no reports.
#pragma once
#include <complex>
#include <optional>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "util/constants.h"

namespace zoral {

// The clamps of the polar angle: on-axis directions are evaluated
// just off the axis, where the pattern functions' 0/0 limits are well behaved.
constexpr double kFieldThetaMin = 1e-6;
constexpr double kFieldThetaMax = 3.141591653589793;  // pi - 1e-6

// The analysed excitation as a rotation psi (radians) of the first polarisation from the mode's
// reference orientation (a TE11 mode polarised along y) and the complex amplitudes a1 of that
// polarisation and a2 of the same mode turned a further quarter period of its azimuthal
// variation. Reads the run copies (run_mode_m, run_polarisation, run_mode_rotation,
// run_polarisation_ratio); |a1|^2 + |a2|^2 = 1.
void COR_HORN_MODE_MATCHING_EXCITATION(const COR_HORN_MM_RUN& run, double& psi, cplx& a1, cplx& a2);

// Adds one polarisation term of amplitude a to the (E_theta, E_phi) rows 0 and 1 of f (3 x n,
// column-major) from the pattern functions p (same layout): type 1 (TM) f0 += a p0 y, f1 -= a p1 x;
// any other type (TE) f0 += a p0 x, f1 += a p1 y. Row 2 of f is left alone.
void COR_HORN_MODE_MATCHING_FF_ADD(int n, const double* x, const double* y, int type, const cplx* p, cplx* f, cplx a);

// Turns (E_theta, E_phi) in rows 0 and 1 of f into Cartesian (x, y, z) in place.
void COR_HORN_MODE_MATCHING_FF_CARTESIAN(int n, const double* sin_theta, const double* cos_theta, const double* sin_phi,
                                         const double* cos_phi, cplx* f);

// The far-field scale factor·sqrt(2 pi / (eta0 W)), W the radiated power of the frequency (the
// sphere integral of the unnormalised |E|^2 over 2 eta0). With it the normalised pattern has
// ∫|E|^2 dOmega = 4 pi for |factor| = 1. Empty when W is not a positive finite number: nothing
// radiated, or a frequency the stored run never reached.
std::optional<cplx> far_field_scale(cplx factor, double radiated_power);

// Whether every point (3 x n reals, horn coordinates, metres) lies in the aperture disc of radius
// a: |z| within 1e-6 a and rho within a (1 + 1e-6), the tolerances held in single precision.
// No points pass.
bool points_in_aperture(int n, const double* points, double a);

// The aperture modes of frequency column f (0-based) as the two waves of the modal sum: s holds the
// TE then the TM amplitudes of the outgoing wave (2M entries, M = n_modes), r those of the
// returning wave. Empty when the run holds no such column or fewer than M rows.
struct ApertureWaves {
    std::vector<cplx> s, r;
};
std::optional<ApertureWaves> aperture_waves(const COR_HORN_MM_RUN& run, int f);

// One point's modal sum e (Cartesian x, y, z) at (rho, phi) of a guide of radius a (metres) at
// free-space wavenumber k with the given wall conductivity: transverse parts of both waves added,
// the TM longitudinal part of the first minus the second. te and tm are 3·M complex scratch each.
// The eigenvalue table must hold M roots of the modes' azimuthal order.
void aperture_modal_sum(int modes, double a, double k, double wall, bool tm0, double rho, double phi,
                        const ApertureWaves& waves, cplx* te, cplx* tm, cplx e[3]);

// The aperture field w at one point for the excitation (psi, a1, a2): the modal sum of the mode
// turned by psi times a1, plus, when a2 is not zero, that of the mode turned by psi + pi/2 times
// a2. rho is floored at 1e-6 m so that the axis takes the limit of the mode fields.
void aperture_point_field(int modes, double a, double k, double wall, bool tm0, double rho, double phi, double psi,
                          cplx a1, cplx a2, const ApertureWaves& waves, cplx* te, cplx* tm, cplx w[3]);

}  // namespace zoral

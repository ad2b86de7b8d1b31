// cor_horn_get_modes_beams.cpp — the far-field stages of a get_modes run: the theta rule, the far
// fields of every analysed frequency, the radiated power and the beam parameters in the phi planes.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes_stages.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/wavelength/wavelength.h"
#include "util/constants.h"
#include "util/quadrature.h"
#include "util/work_storage.h"

namespace zoral {
namespace {

constexpr double kTwoEta0 = 753.4606269235413;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kThetaMin = 1e-6, kThetaMax = 3.141591653589793;  // keep sin(theta) off zero

// The far field of the excitation at frequency i (from 1) into e (3 x n, zeroed first): from the
// aperture modes alone, or from the joined interior and exterior solution.
void far_field(const COR_HORN_MM_RUN& run, bool exterior, int i, double k, int n, const double* sin_theta,
               const double* cos_theta, cplx* e, int& status)
{
    std::fill_n(e, 3 * static_cast<std::size_t>(n), cplx{});
    if (exterior)
        EXTERIOR_MOM_FF(run, i, k, n, sin_theta, cos_theta, e, status);
    else
        INTERIOR_MM_FF(run, i, k, n, sin_theta, cos_theta, e, status);
}

// The far fields of every analysed frequency on one theta grid: fields[i - 1] holds frequency i
// as 3 x n (empty for a frequency not analysed). With a team the frequencies run side by side,
// each on its own thread with a private core (reports kept until handed on in frequency order)
// and a private copy of the exterior's geometry (its moment matrices are not needed here); each
// field is computed as on one thread. false with the failure text in the job.
bool far_fields(const GetModesRequest& request, const COR_HORN_MM_RUN& run, GetModesJob& job, int n,
                const double* sin_t, const double* cos_t, std::vector<std::vector<cplx>>& fields)
{
    const bool with_exterior = job.n_ext > 0;
    std::vector<int> todo;
    std::vector<double> ks(static_cast<std::size_t>(job.n_freq), 0.0);
    fields.assign(static_cast<std::size_t>(job.n_freq), {});
    for (int i = 1; i <= job.n_freq; ++i) {
        if (!request.active(i))
            continue;
        int st = 0;
        ks[static_cast<std::size_t>(i - 1)] = WAVENUM_VAL(request.frequency, i, st);
        if (st != 0)
            return job.fail("Not able to retrieve frequency information.");
        fields[static_cast<std::size_t>(i - 1)].assign(3 * static_cast<std::size_t>(n), cplx{});
        todo.push_back(i);
    }
    const int count = static_cast<int>(todo.size());
    const int threads = omp_in_parallel() ? 1 : std::min(omp_get_max_threads(), count);
    if (threads <= 1) {
        for (int i : todo) {
            int st = 0;
            far_field(run, with_exterior, i, ks[static_cast<std::size_t>(i - 1)], n, sin_t, cos_t,
                      fields[static_cast<std::size_t>(i - 1)].data(), st);
            if (st != 0)
                return job.fail("Not able to calculate the far field.");
        }
        return true;
    }
    std::vector<int> status(static_cast<std::size_t>(count), 0);
    std::vector<std::vector<MmDeferredReport>> reports(static_cast<std::size_t>(count));
    MM_CORE_MODULE& shared_core = mm_core();
    EXTERIOR_STATE& shared_exterior = exterior_state();
    // The copies leave out the moment matrices, which the far field does not read.
    const ExteriorMatricesAside aside(shared_exterior);
#pragma omp parallel num_threads(threads)
    {
        MM_CORE_MODULE core;
        EXTERIOR_STATE ext;
        bool ready = true;
        try {
            if (with_exterior)
                ext = shared_exterior;
        } catch (const std::bad_alloc&) {
            ready = false;
        }
        core.defer_reports = true;
        const MmCoreThreadScope core_scope(core);
        const ExteriorStateThreadScope exterior_scope(ext);
#pragma omp for schedule(dynamic, 1)
        for (int idx = 0; idx < count; ++idx) {
            const int i = todo[static_cast<std::size_t>(idx)];
            int st = ready ? 0 : -1;
            if (ready) {
                try {
                    far_field(run, with_exterior, i, ks[static_cast<std::size_t>(i - 1)], n, sin_t, cos_t,
                              fields[static_cast<std::size_t>(i - 1)].data(), st);
                } catch (const std::bad_alloc&) {
                    st = -1;
                }
            }
            status[static_cast<std::size_t>(idx)] = st;
            reports[static_cast<std::size_t>(idx)] = std::move(core.deferred);
            core.deferred.clear();
        }
    }
    for (int idx = 0; idx < count; ++idx) {
        if (status[static_cast<std::size_t>(idx)] == 0)
            continue;
        if (status[static_cast<std::size_t>(idx)] < 0)
            return job.fail("Insufficient memory");
        mm_report_deferred(reports[static_cast<std::size_t>(idx)], shared_core);
        return job.fail("Not able to calculate the far field.");
    }
    return true;
}

}  // namespace

// Points of the theta rule: enough for the aperture and, with an exterior, for the largest
// distance of its outline from the origin; odd, so that the rule has a node on theta = pi/2.
int get_modes_theta_points(const GetModesJob& job)
{
    const double lambda_min = job.lambda_min, a = job.a;
    const HORN_EXTERIOR_MESH& exterior_mesh = job.exterior_mesh;
    int n_outer = 0;
    if (job.n_ext > 0) {
        double r_max = a;
        for (std::size_t j = 0; j < exterior_mesh.z.size() && j < exterior_mesh.rho.size(); ++j)
            r_max = std::max(r_max, std::hypot(exterior_mesh.z[j], exterior_mesh.rho[j]));
        n_outer = static_cast<int>(2.0 * pi * r_max / lambda_min) + 11;
    }
    const int n_aperture = static_cast<int>(5.0 * pi * a / (0.25 * lambda_min) + 2.0);
    int n = std::max(n_outer, n_aperture);
    if (n % 2 == 0)
        ++n;
    return n;
}

// Radiated power: Gauss-Legendre in theta, the azimuth integrated in closed form.
bool get_modes_radiated_power(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, int n)
{
    const int n_freq = job.n_freq;
    double* theta = WORK_REAL(1).data();
    double* weight = WORK_REAL(2).data();
    double* sin_t = WORK_REAL(3).data();
    double* cos_t = WORK_REAL(4).data();
    GAUSS_LEGENDRE(n, theta, weight);
    const double azimuth = run.mode_m == 0 ? 2.0 * pi : pi;  // integral of cos^2 or of 1 over phi
    for (int j = 0; j < n; ++j) {
        theta[j] = std::clamp((theta[j] + 1.0) * pi / 2.0, kThetaMin, kThetaMax);
        sin_t[j] = std::sin(theta[j]);
        cos_t[j] = std::cos(theta[j]);
        weight[j] *= pi / 2.0 * azimuth * sin_t[j];
    }
    std::vector<std::vector<cplx>> fields;
    if (!far_fields(request, run, job, n, sin_t, cos_t, fields))
        return false;
    for (int i = 1; i <= n_freq; ++i) {
        if (!request.active(i))
            continue;
        const cplx* e = fields[static_cast<std::size_t>(i - 1)].data();
        double w = 0.0;
        for (int j = 0; j < n; ++j)
            w += weight[j] * (std::norm(e[3 * j]) + std::norm(e[3 * j + 1]));
        run.radiated_power[static_cast<std::size_t>(i - 1)] = w / kTwoEta0;
    }
    return true;
}

// Beam parameters on an equidistant grid, in the planes of the exciting mode, for the EDI file
// or the tolerance study.
bool get_modes_beams(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, int n)
{
    int st = 0;
    const int n_freq = job.n_freq;
    GetModesOutput& out = job.out;
    double* theta = WORK_REAL(1).data();
    double* sin_t = WORK_REAL(3).data();
    double* cos_t = WORK_REAL(4).data();
    for (int j = 0; j < n; ++j) {
        theta[j] = std::clamp(j * pi / (n - 1), kThetaMin, kThetaMax);
        sin_t[j] = std::sin(theta[j]);
        cos_t[j] = std::cos(theta[j]);
    }
    const int n_planes = PHI_PLANE_COUNT(run);
    const std::vector<double> planes = PHI_PLANE_ANGLES(run);
    out.beam.planes = planes;
    if (job.edi_output || request.study) {
        std::vector<std::vector<cplx>> fields;
        if (!far_fields(request, run, job, n, sin_t, cos_t, fields))
            return false;
        std::vector<double> ks(static_cast<std::size_t>(n_freq), 0.0);
        std::vector<std::pair<int, int>> cuts;  // (frequency from 1, plane)
        for (int i = 1; i <= n_freq; ++i) {
            if (!request.active(i))
                continue;
            const double k = WAVENUM_VAL(request.frequency, i, st);
            ks[static_cast<std::size_t>(i - 1)] = k;
            cplx* e = fields[static_cast<std::size_t>(i - 1)].data();
            const double power = run.radiated_power[static_cast<std::size_t>(i - 1)];
            // Directivity needs a horn that radiates: a zero power would fill the file with inf.
            if (!(power > 0.0) || !std::isfinite(power))
                return job.fail("The horn radiates no power at " + get_modes_frequency_text(c0 * k / (2.0 * pi)) +
                                "; the beam parameters cannot be normalised.");
            const double scale = std::sqrt(2.0 * pi / (eta0 * power));
            for (int j = 0; j < 3 * n; ++j)
                e[j] *= scale;
            for (int p = 0; p < n_planes; ++p)
                cuts.emplace_back(i, p);
        }
        // Every cut and its beam figures, side by side; a failure is reported as the serial loop
        // would report it, the first in frequency and plane order.
        enum : char { done, not_calculated, not_stored, no_memory };
        std::vector<char> outcome(cuts.size(), done);
        const int count = static_cast<int>(cuts.size());
        const int team = omp_in_parallel() ? 1 : std::max(1, std::min(omp_get_max_threads(), count));
#pragma omp parallel num_threads(team)
        {
            std::vector<cplx> cut;
            bool ready = true;
            try {
                cut.resize(3 * static_cast<std::size_t>(n));
            } catch (const std::bad_alloc&) {
                ready = false;
            }
#pragma omp for schedule(dynamic, 1)
            for (int c = 0; c < count; ++c) {
                const auto [i, p] = cuts[static_cast<std::size_t>(c)];
                char& result = outcome[static_cast<std::size_t>(c)];
                if (!ready) {
                    result = no_memory;
                    continue;
                }
                try {
                    const double k = ks[static_cast<std::size_t>(i - 1)];
                    int cst = 0;
                    CO_CROSS_CUT(run, n, sin_t, cos_t, planes[static_cast<std::size_t>(p)] * kDegToRad,
                                 fields[static_cast<std::size_t>(i - 1)].data(), cut.data());
                    BeamCut b;
                    BEAM_PARAMETERS(n, theta, sin_t, cos_t, cut.data(), k, b.width, b.centre, b.on_axis, b.level,
                                    b.direction, cst);
                    if (cst != 0) {
                        result = not_calculated;
                        continue;
                    }
                    STORE_BEAM_PARAMETERS(run, p, i - 1, k, b, out.beam, cst);
                    if (cst != 0)
                        result = not_stored;
                } catch (const std::bad_alloc&) {
                    result = no_memory;
                }
            }
        }
        for (const char result : outcome) {
            if (result == not_calculated)
                return job.fail("Not able to calculate beam parameters.");
            if (result == not_stored)
                return job.fail("Not able to store beam parameters.");
            if (result == no_memory)
                return job.fail("Insufficient memory");
        }
    }
    return true;
}

}  // namespace zoral

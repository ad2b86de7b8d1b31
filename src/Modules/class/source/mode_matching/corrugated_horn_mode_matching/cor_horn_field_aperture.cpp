// cor_horn_field_aperture.cpp — COR_HORN_MODE_MATCHING_APERTURE_FIELD: the electric field in the
// horn's aperture plane as the sum of the aperture modes the run left, both polarisations of the
// excitation, added into a near-field block.
#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field_support.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "util/vector3.h"
#include "util/work_storage.h"

namespace zoral {

void COR_HORN_MODE_MATCHING_APERTURE_FIELD(int instance, int frequency_object, int frequency_index, int /*beam*/,
                                           std::complex<double> factor, FIELD_BLOCK& block, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_APERTURE_FIELD";
    const HornRecords rec = horn_records(instance, routine, status);
    if (!rec.run)
        return;
    COR_HORN_MM_RUN& run = *rec.run;

    if (block.near_far != 1)
        return horn_field_fail(status, rec.number, routine, "Far field from horn is currently unsupported");
    int st = 0;
    WAVELEN_MIN_VAL(frequency_object, st);  // only its checks of the frequency object matter here
    if (st != 0)
        return horn_field_fail(status, rec.number, routine, "Not able to calculate minimum wavelength.");
    // The amplitudes of the requested frequency must be there: a frequency index beyond the stored
    // run would otherwise be read past its tables.
    std::optional<ApertureWaves> waves;
    const auto amplitudes_stored = [&] {
        waves = aperture_waves(run, frequency_index - 1);
        return waves.has_value();
    };
    FieldWorkAreas areas;
    const HornFieldStart start =
        horn_field_start(instance, rec, routine, frequency_object, frequency_index, block, amplitudes_stored,
                         "No mode amplitudes stored for frequency no. ", areas, status);
    if (status != 0)
        return;
    const double k = start.k;
    const int n = start.n;
    const double a = run.aperture_radius;
    double* rho = WORK_REAL(1).data();
    double* phi = WORK_REAL(2).data();
    double* scratch = WORK_REAL(3).data();
    cplx* w = WORK_COMPLEX_VECTOR(1).data();
    std::fill_n(w, 3 * static_cast<std::size_t>(n), cplx{});

    // Points in the horn's system: its aperture is the plane z = 0 there.
    HornFrame frame;
    const double* local = horn_field_local_points(rec, routine, block, n, 2, frame, status);
    if (!local)
        return;
    VEC3_RHO_PHI_ARRAY(n, local, rho, phi, scratch);
    if (!points_in_aperture(n, local, a))
        return horn_field_fail(status, rec.number, routine,
                               "The aperture field is attempted evaluated outside the horn aperture.");

    double psi = 0;
    cplx a1, a2;
    COR_HORN_MODE_MATCHING_EXCITATION(run, psi, a1, a2);

    // The modes are those of the analysed excitation's azimuthal order.
    const int modes = run.n_modes;
    const bool tm0 = run.run_mode_m == 0 && run.run_mode_type == 1;
    CIRC_WAVEGUIDE_EIGENVALUES(run.run_mode_m, modes, st);
    if (st != 0)
        return horn_field_fail(status, rec.number, routine, "Error in finding eigenvalues of circular waveguide");
    std::vector<cplx> te, tm;
    try {
        te.resize(3 * static_cast<std::size_t>(modes));
        tm.resize(3 * static_cast<std::size_t>(modes));
    } catch (const std::bad_alloc&) {
        return horn_field_fail(status, rec.number, routine, "Insufficient memory");
    }
    for (int i = 0; i < n; ++i)
        aperture_point_field(modes, a, k, run.aperture_wall, tm0, rho[i], phi[i], psi, a1, a2, *waves, te.data(),
                             tm.data(), w + 3 * static_cast<std::size_t>(i));

    horn_field_to_global(frame, block, n, k, 3, w);  // field vectors back to global axes; no phase in the near field
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(n); ++i)
        block.e[i] += factor * w[i];
}

}  // namespace zoral

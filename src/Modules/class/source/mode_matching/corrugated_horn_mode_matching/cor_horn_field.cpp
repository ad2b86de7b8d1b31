// cor_horn_field.cpp — COR_HORN_MODE_MATCHING_FIELD: the normalised far field of an analysed horn
// added into a field block (near blocks go to the aperture field), and the helpers the field
// routines share.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/coor_sys/coor_sys.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field_support.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"
#include "util/vector3.h"
#include "util/work_storage.h"

namespace zoral {

// Computes the far field of an analysed horn and adds it to the electric vectors of a field block.
// The records are looked up first, then horn_field_start loads the stored results, checks them and
// reserves work arrays. Directions are turned into the horn's frame, the theta pattern is scaled
// and given its azimuthal dependence, and the result is turned back to global axes. The work
// arrays are reached by number, so the FieldWorkAreas object must live as long as pointers into
// them are used.
HornRecords horn_records(int instance)
{
    HornRecords r;
    r.source = source_record_at(instance);
    if (!r.source)
        return r;
    r.number = r.source->number;
    r.front = r.source->subclass.get();
    if (r.front)
        r.run = r.front->subclass_record.get();
    return r;
}

// Testing run is enough: it is set only when source and front were found, so a caller that sees a
// non-null run can use all three.
HornRecords horn_records(int instance, std::string_view routine, int& status)
{
    status = 0;
    const HornRecords rec = horn_records(instance);
    if (!rec.run)
        horn_field_fail(status, rec.number, routine, "Invalid object no.", {}, true);
    return rec;
}

void horn_field_fail(int& status, int number, std::string_view routine, std::string_view text, std::string_view second,
                     bool internal)
{
    if (internal)
        lsi().internal_error_pending = true;
    // The second line is written before the main report, not after it.
    if (!second.empty())
        OM_MESSAGE_LINE(second);
    if (number > 0)
        return fail_object(status, number, routine, text);
    fail(status, routine, std::string(text));
}

// A flag is set only when its allocation succeeded, so a take that stopped halfway releases just
// what it got, in reverse order.
FieldWorkAreas::~FieldWorkAreas()
{
    if (complex_vector_)
        STORAGE_RELEASE_COMPLEX_VECTOR();
    if (real_vector_)
        STORAGE_RELEASE_REAL_VECTOR();
    if (real_)
        STORAGE_RELEASE_REAL();
}

void FieldWorkAreas::take(int n_real, int n, int& status)
{
    STORAGE_ALLOC_REAL(n_real, status);
    real_ = status == 0;
    if (status == 0) {
        STORAGE_ALLOC_REAL_VECTOR(n, status);
        real_vector_ = status == 0;
    }
    if (status == 0) {
        STORAGE_ALLOC_COMPLEX_VECTOR(n, status);
        complex_vector_ = status == 0;
    }
}

int field_real_points(const COR_HORN_MM_RUN& run, int n)
{
    // With an exterior, the real arrays must also hold six values per piece. For n = 100 and 30
    // pieces the size is 180; for n = 361 it stays 361.
    return run.exterior_size > 0 ? std::max(n, 6 * run.ext_n_pieces) : n;
}

// After a refusal the result is a default HornFieldStart, so callers must test status before using
// k or n.
HornFieldStart horn_field_start(int instance, const HornRecords& rec, std::string_view routine, int frequency_object,
                                int frequency_index, const FIELD_BLOCK& block, const std::function<bool()>& stored,
                                std::string_view missing, FieldWorkAreas& areas, int& status)
{
    const auto refuse = [&](const std::string& text, std::string_view second = {}, bool internal = false) {
        horn_field_fail(status, rec.number, routine, text, second, internal);
        return HornFieldStart{};
    };
    if (block.e_h == 2)
        return refuse("Only electric field can be computed");
    HornFieldStart start;
    int st = 0;
    start.k = WAVENUM_VAL(frequency_object, frequency_index, st);
    if (st != 0)
        return refuse("Illegal class", {}, true);
    // Loading comes before the radius test and the stored callback, because both read run data
    // that the load may bring in.
    COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(instance, st);
    if (st != 0)
        return refuse("Stored results of the horn could not be loaded");
    const COR_HORN_MM_RUN& run = *rec.run;
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(run.aperture_radius > 0.0))
        return refuse("Mode-matching must be performed prior to field evaluation");
    if (!stored())
        return refuse(std::string(missing) + std::to_string(frequency_index),
                      "Rerun get_modes command for this frequency");

    // A negative count becomes 0 and the loops then do nothing. The size check is an assert, which
    // vanishes in NDEBUG builds, so the requester must supply large enough arrays.
    start.n = std::max(block.n_points, 0);
    assert(block.points.size() >= 3 * static_cast<std::size_t>(start.n) &&
           block.e.size() >= 3 * static_cast<std::size_t>(start.n));
    areas.take(field_real_points(run, start.n), start.n, st);
    if (st != 0)
        return refuse("Insufficient memory");
    return start;
}

// An unplaced horn gets the block's own points without a copy. Otherwise the result lies in real
// vector work array 1 and is valid only while the caller's FieldWorkAreas holds it.
const double* horn_field_local_points(const HornRecords& rec, std::string_view routine, const FIELD_BLOCK& block, int n,
                                      int mode, HornFrame& frame, int& status)
{
    frame.placed = rec.run->horn_coor_sys != 0;
    if (!frame.placed)
        return block.points.data();
    int st = 0;
    COOR_GLOBAL(rec.run->horn_coor_sys, frame.origin, frame.x_axis, frame.y_axis, frame.z_axis, st);
    if (st != 0) {
        horn_field_fail(status, rec.number, routine, "Invalid coordinate system");
        return nullptr;
    }
    double* local = WORK_REAL_VECTOR(1).data();
    VEC3_TRANSFORM_ARRAY(n, frame.origin, frame.x_axis, frame.y_axis, frame.z_axis, mode, block.points.data(), local);
    return local;
}

// Works in place on f and leaves it unchanged for an unplaced horn. The points passed on are the
// block's global ones, not the local copy.
void horn_field_to_global(const HornFrame& frame, const FIELD_BLOCK& block, int n, double k, int mode, cplx* f)
{
    if (frame.placed)
        CVEC3_TRANSFORM_ARRAY(n, frame.origin, frame.x_axis, frame.y_axis, frame.z_axis, block.points.data(), k, mode,
                              f, f);
}

void COR_HORN_MODE_MATCHING_FIELD(int instance, int frequency_object, int frequency_index, int beam,
                                  std::complex<double> factor, FIELD_BLOCK& block, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_FIELD";
    const HornRecords rec = horn_records(instance, routine, status);
    if (!rec.run)
        return;
    const MODE_MATCHING_RECORD& front = *rec.front;
    COR_HORN_MM_RUN& run = *rec.run;

    // Frequencies outside an active subset were not analysed: they radiate nothing.
    if (front.freq_sub_set_active && !front.frequency_active(frequency_index))
        return;
    // A frequency index has meaning only within its own frequency object. With another object, the
    // same index could pick results computed for a different frequency.
    if (front.coef_file_present && frequency_object != rec.source->frequency)
        return horn_field_fail(status, rec.number, routine, "Frequency mismatch in field computation",
                               "Mode-matching was performed with a different frequency object");
    if (block.near_far == 1)
        return COR_HORN_MODE_MATCHING_APERTURE_FIELD(instance, frequency_object, frequency_index, beam, factor, block,
                                                     status);

    // The normalisation divides by the power the run integrated for this frequency; a frequency
    // the run skipped (or one that radiated nothing) has none, and would give inf or NaN values.
    std::optional<cplx> scale;
    // Runs inside horn_field_start after the load, and sets scale as a side effect. Success there
    // therefore guarantees that scale holds a value below. An index outside 1 to the stored count
    // is treated as zero power.
    const auto power_stored = [&] {
        const double power = frequency_index >= 1 && frequency_index <= static_cast<int>(run.radiated_power.size())
                                 ? run.radiated_power[static_cast<std::size_t>(frequency_index) - 1]
                                 : 0.0;
        scale = far_field_scale(factor, power);
        return scale.has_value();
    };
    FieldWorkAreas areas;
    const HornFieldStart start =
        horn_field_start(instance, rec, routine, frequency_object, frequency_index, block, power_stored,
                         "No radiated power stored for frequency no. ", areas, status);
    if (status != 0)
        return;
    const double k = start.k;
    const int n = start.n;
    double* theta = WORK_REAL(1).data();
    double* phi = WORK_REAL(2).data();
    double* sin_t = WORK_REAL(3).data();
    double* cos_t = WORK_REAL(4).data();
    double* pair_s = WORK_REAL(5).data();  // sin, then cos of the azimuthal argument; later of phi
    double* pair_c = WORK_REAL(6).data();
    cplx* p = WORK_COMPLEX_VECTOR(1).data();
    cplx* f = WORK_COMPLEX_VECTOR(2).data();
    std::fill_n(p, 3 * static_cast<std::size_t>(n), cplx{});
    // Both polarisation terms are accumulated in f, so it has to start at zero.
    std::fill_n(f, 3 * static_cast<std::size_t>(n), cplx{});

    // Directions in the horn's own frame (rotation only: a direction has no origin).
    HornFrame frame;
    // A null result means either a reported failure or an empty block whose vector has no storage;
    // in both cases there is nothing to add.
    const double* directions = horn_field_local_points(rec, routine, block, n, 1, frame, status);
    if (!directions)
        return;
    // pair_s is only scratch here; it is refilled before it is read below.
    VEC3_THETA_PHI_ARRAY(n, directions, theta, phi, pair_s);

    double psi = 0;
    cplx a1, a2;
    COR_HORN_MODE_MATCHING_EXCITATION(run, psi, a1, a2);

    for (int i = 0; i < n; ++i) {
        // Sine and cosine come from the same clamped angle, which the pattern routines and the
        // Cartesian conversion then share.
        const double t = std::clamp(theta[i], kFieldThetaMin, kFieldThetaMax);
        sin_t[i] = std::sin(t);
        cos_t[i] = std::cos(t);
    }
    int st = 0;
    // The same test sizes the real arrays in field_real_points, so the two must change together.
    if (run.exterior_size > 0)
        EXTERIOR_MOM_FF(run, frequency_index, k, n, sin_t, cos_t, p, st);
    else
        INTERIOR_MM_FF(run, frequency_index, k, n, sin_t, cos_t, p, st);
    if (st != 0)
        return horn_field_fail(status, rec.number, routine, "Not able to compute the far field of the horn");

    // The scale already contains the caller's factor, so the factor is not applied again. Scaling
    // p once covers both polarisations.
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(n); ++i)
        p[i] *= *scale;

    // The pattern functions depend on theta alone; the azimuthal factors of the excited mode and
    // its two polarisations give E_theta and E_phi.
    const double m = run.run_mode_m;
    for (int i = 0; i < n; ++i) {
        // For m = 1, phi at 90 degrees and psi at 30 degrees, u is 60 degrees, giving a sine of
        // 0.866 and a cosine of 0.5.
        const double u = m * (phi[i] - psi);
        pair_s[i] = std::sin(u);
        pair_c[i] = std::cos(u);
    }
    COR_HORN_MODE_MATCHING_FF_ADD(n, pair_s, pair_c, run.run_mode_type, p, f, a1);
    // The second polarisation is the first with u turned back by 90 degrees: the sine becomes -cos
    // u and the cosine becomes sin u. For u = 60 degrees the pair is -0.5 and 0.866, the sine and
    // cosine of -30 degrees.
    if (a2 != cplx{}) {
        double* minus_c = theta;  // theta is not needed any more
        for (int i = 0; i < n; ++i)
            minus_c[i] = -pair_c[i];
        COR_HORN_MODE_MATCHING_FF_ADD(n, minus_c, pair_s, run.run_mode_type, p, f, a2);
    }

    // The conversion needs phi itself, not m * (phi - psi). The pair arrays can be overwritten
    // only now that both polarisations are added.
    for (int i = 0; i < n; ++i) {
        pair_s[i] = std::sin(phi[i]);
        pair_c[i] = std::cos(phi[i]);
    }
    COR_HORN_MODE_MATCHING_FF_CARTESIAN(n, sin_t, cos_t, pair_s, pair_c, f);
    // Back to global axes; the phase refers the pattern from the horn's origin to the global one.
    horn_field_to_global(frame, block, n, k, 4, f);

    // Added, not assigned, because the block may already hold other sources' fields. The far field
    // path changes the block only here, so an earlier failure leaves it as it was.
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(n); ++i)
        block.e[i] += f[i];
}

}  // namespace zoral

// swe_get.cpp — get_swe: the source's field sampled on a sphere, frequency by frequency, expanded
// into spherical waves and written to the coefficient file (KAVRO) or an EDI result file.
#include <cmath>
#include <new>
#include <numbers>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/field_storage/swe/swe.h"
#include "class/field_storage/swe_numerics/swe_files.h"
#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;

// Samples of one frequency: a holds the conjugated theta component, b the conjugated phi component,
// sample (theta_i, phi_j) at j n_theta + i.
void SWE_INPUT_FIELD(int source, const SWE_RECORD& rec, int frequency, double k, std::vector<cplx>& a,
                     std::vector<cplx>& b, int& status)
{
    // The caller must have sized a and b to n_phi * n_theta, since the samples are stored by index
    // and the vectors are not resized here.
    constexpr std::string_view routine = "SWE_INPUT_FIELD";
    const int number = rec.number;
    status = 0;
    int f_object = 0, beams = 0, ray_kind = 0, coor_sys = 0, st = 0;
    SOURCE_INFO(source, f_object, beams, ray_kind, coor_sys, st);
    if (st != 0)
        return fail_object(status, number, routine, "source info not obtained");
    if (beams > 1)
        return fail_object(status, number, routine, "only a composite beam may be expanded");
    // The frequency index and k come from the object's own frequency list, while FIELD is given
    // the source's. The index means the same frequency in both because they must be one and the
    // same object.
    if (f_object != rec.frequency)
        return fail_object(status, number, routine, " Inconsistency in frequencies of receiver source");
    // A source without a coordinate system keeps these global axes, and st is then still 0 from
    // SOURCE_INFO.
    Vec3 origin{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    if (coor_sys != 0)
        COOR_GLOBAL(coor_sys, origin, x, y, z, st);
    if (st != 0)
        return fail_object(status, number, routine, "Coordinate system of the source could not be resolved");
    const bool far = rec.near_far == "far";
    FIELD_BLOCK block;
    try {
        // One block with room for a single cut serves all cuts, so the memory used here does not
        // grow with n_phi.
        block.allocate(rec.n_theta);
    } catch (const std::bad_alloc&) {
        return fail_object(status, number, routine, "Could not allocate enough memory for field data");
    }
    const int nt = rec.n_theta;
    // Each cut is a timed step: a run of one frequency estimates its time from the cuts done.
    if (om_command_context().task_loop_report)
        om_command_context().task_loop_report(rec.n_phi, "$ No. of field cuts: ");
    for (int j = 1; j <= rec.n_phi; ++j) {
        const TimedLoopStep cut_step(j, rec.n_phi, "CUTS.");
        // The cuts start at 0 and stop one step short of the full turn, which would repeat the
        // first cut: 8 cuts lie at 0, 45 and so on up to 315 degrees.
        const double phi = (j - 1) * 2 * std::numbers::pi / rec.n_phi;
        block.near_far = far ? 2 : 1;
        block.e_h = 1;
        block.wavenumber = k;
        block.n_points = nt;
        // The last cut carries a negative number, so 8 cuts are counted 1 to 7 and then -8.
        block.block_counter = j == rec.n_phi ? -j : j;
        // In the far field the points are unit vectors that give directions; in the near field
        // they are positions in metres on the sphere.
        const double scale = far ? 1.0 : rec.sphere_radius_m;
        for (int t = 0; t < nt; ++t) {
            // Both poles are sampled: 181 values give steps of 1 degree from 0 to 180. SWE_SET
            // accepts no fewer than 3 theta values, which keeps the divisor above zero.
            const double theta = t * std::numbers::pi / (nt - 1);
            double* p = block.point(t);
            p[0] = std::sin(theta) * std::cos(phi) * scale;
            p[1] = std::sin(theta) * std::sin(phi) * scale;
            p[2] = std::cos(theta) * scale;
        }
        // The sphere is laid out in the source's own axes. The points are converted for FIELD
        // here, and the call after it, with 2, 1 in place of 1, 2, brings the result back, so the
        // expansion refers to the source's system.
        FIELD_CHANGE_COOR_SYS(block, origin, x, y, z, 1, 2);
        // The block still holds the previous cut's field, so both fields are cleared before FIELD
        // runs.
        std::fill(block.e.begin(), block.e.end(), cplx{});
        std::fill(block.h.begin(), block.h.end(), cplx{});
        FIELD(source, f_object, frequency, 1, {1.0, 0.0}, block, st);
        if (st != 0)
            return fail_object(status, number, routine, "Field of the source could not be computed");
        FIELD_CHANGE_COOR_SYS(block, origin, x, y, z, 2, 1);
        FIELD_ROTATE_TO_DIRECTION(block);
        // The cut's azimuth for every point gives the poles the theta and phi directions of the cut.
        FIELD_POLARISATION(block, pol_theta_phi, 1, phi);
        for (int t = 0; t < nt; ++t) {
            const auto at = static_cast<std::size_t>((j - 1) * nt + t);
            // Components 0 and 1 are theta and phi just because FIELD_POLARISATION has run by now;
            // copying any earlier would store other components.
            a[at] = std::conj(block.e_at(t)[0]);
            b[at] = std::conj(block.e_at(t)[1]);
        }
    }
}

// The largest polar and azimuthal indices any frequency of the run will have.
void layout_limits(const SWE_RECORD& rec, int frequencies, int& nmax, int& mmax)
{
    // SWE_EDI_OUTPUT places each frequency inside axes of this size, so the limits must not fall
    // below the nmax and mmax that SWE_QCOEF sets. With a layout mmax of 4 and a frequency's mmax
    // of 6, the first m position would be 1 + 4 - 6 = -1.
    nmax = 0;
    for (int i = 1; i <= frequencies; ++i) {
        int st = 0;
        int n = rec.n_theta - 1;
        // On a near-field sphere the degree is also held to k r + 10. With 91 theta values, k =
        // 209.44 per metre and r = 0.2 m, the limit is 51 instead of 90.
        if (rec.near_far == "near")
            n = std::min(n, static_cast<int>(std::trunc(WAVENUM_VAL(rec.frequency, i, st) * rec.sphere_radius_m + 10)));
        nmax = std::max(nmax, n);
    }
    // At m = n_phi / 2 the samples of m and -m coincide, so the highest order is one less: 72 cuts
    // allow 35, and the minimum of 4 cuts allows 1.
    mmax = std::min(rec.n_phi / 2 - 1, nmax);
}

}  // namespace

// Each frequency overwrites this one record, so a caller that needs the coefficients of an earlier
// frequency must copy them before the next expansion.
SWE_COEFFICIENTS& swe_coefficients()
{
    static SWE_COEFFICIENTS c;
    return c;
}

void SWE_GET_SWE(int number, int& status)
{
    constexpr std::string_view routine = "SWE_GET_SWE";
    status = 0;
    auto failed = [&](std::string_view text) { fail_object(status, number, routine, text); };
    om_open_task("Get swe");
    if (lsi().compute_running)
        KAV_LSI_PROGRESS_LINE("Computing Spherical Wave Expansion");
    // The message's arguments live in a tree of their own, apart from the record's, so the source
    // belongs to this one command and is not kept in the object.
    ATTRIBUTE_TREE arguments;
    int st = 0;
    OBJECT_STRUCTURE("get_swe", att::tree_message, arguments, st);
    if (st != 0)
        return failed("");
    OM_OUT_MESSAGE(number, "Get_swe message received");
    std::string name;
    OM_GET_NAME(number, name, st);
    if (st == 0)
        OBJECT_INPUT(trimmed(name), arguments, st);
    if (st != 0)
        return failed("Object data does not exist");
    // Without a source there is nothing to expand.
    if (!ATT_CHANGED(arguments, "source"))
        return failed(" Invalid source attribute");
    double value = 0.0;
    std::string source_name;
    // The source is a reference, so the text is what counts and the number is ignored. A blank
    // reference is refused like a failed read.
    GET_GEN_ATT(arguments, "source", value, source_name, st);
    if (st != 0 || trimmed(source_name).empty())
        return failed(" Invalid source attribute");
    int source = 0;
    OM_GET_NO_CREATE(trimmed(source_name), source, st);
    if (st != 0)
        return failed("Not able to set reference in object: " + std::string(trimmed(name)));
    KAV_LSI_WRITE_OUT(" Source: " + std::string(trimmed(source_name)));
    GET_SWE(number, source, status);  // reports its own failures under this routine's name
}

// Settings, frequency count and memory are checked first; then each frequency is sampled, expanded
// and written before the next begins. Here st holds the result of a step, while status is set
// through failed.
void GET_SWE(int number, int source, int& status)
{
    constexpr std::string_view routine = "SWE_GET_SWE";
    status = 0;
    auto failed = [&](std::string_view text) { fail_object(status, number, routine, text); };
    int st = 0;
    SWE_RECORD* rec = swe_record(number);
    if (!rec)
        return failed("Invalid object no.");
    // A near-field sphere of no radius would divide by kr = 0 in the radial functions.
    if (rec->near_far == "near" && !(rec->sphere_radius_m > 0.0))
        return failed("Near-field sphere has zero or negative radius");
    // SWE_EDI_OUTPUT stores c.q and has no path for ab coefficients. SWE_SET checks each attribute
    // by itself, so the combination is tested here.
    if (rec->file_format == 1 && rec->coef_kind != "Q")
        return failed("Only Q coefficients allowed in EDI format");
    const int frequencies = FREQ_N(rec->frequency, st);
    if (st != 0)
        return failed("Number of frequencies not obtained");
    // Nothing is sampled, and no earlier file touched, for an expansion the memory cannot hold.
    if (const std::optional<std::string> refusal =
            swe_memory_refusal(rec->n_phi, rec->n_theta, frequencies, rec->file_format == 1))
        return failed(*refusal);
    std::vector<cplx> a, b;
    try {
        // Allocated once and overwritten in full by each frequency. With 72 by 91 samples each
        // vector holds 6552 complex values, about 105 kB.
        a.resize(static_cast<std::size_t>(rec->n_phi) * static_cast<std::size_t>(rec->n_theta));
        b.resize(a.size());
    } catch (const std::bad_alloc&) {
        return failed("Could not allocate enough memory for field input");
    }
    AtomicFile coefficient_file;
    // The coefficient file keeps the frequencies written before a failure, as one file.
    auto close_file = [&]() {
        // Nothing is open in an EDI run, or when the first frequency fails, and the call then does
        // nothing.
        if (!coefficient_file.is_open())
            return;
        std::string error;
        if (coefficient_file.commit(error) != 0)
            failed(error);
    };
    SWE_COEFFICIENTS& c = swe_coefficients();
    int layout_nmax = 0, layout_mmax = 0;
    layout_limits(*rec, frequencies, layout_nmax, layout_mmax);
    if (om_command_context().task_loop_report)
        om_command_context().task_loop_report(frequencies, "$ No. of frequencies: ");
    for (int i = 1; i <= frequencies; ++i) {
        const TimedLoopStep frequency_step(i, frequencies, "Freq.");
        const double k = WAVENUM_VAL(rec->frequency, i, st);
        if (st != 0) {
            close_file();
            return failed("Frequency not obtained");
        }
        SWE_INPUT_FIELD(source, *rec, i, k, a, b, st);
        if (st == 0) {
            if (rec->power_norm != "on") {
                KAV_LSI_WRITE_OUT(" ");
                KAV_LSI_WRITE_OUT(" No power normalisation of spherical modes");
            }
            KAV_LSI_WRITE_OUT(" ");
            KAV_LSI_WRITE_OUT(" Power of spherical wave expansion modes");
            // The limits are reset so that those of the previous frequency do not remain if
            // SWE_QCOEF fails before setting its own.
            c.mmax = -1;
            c.nmax = 0;
            SWE_QCOEF(number, a, b, rec->n_theta, rec->n_phi, rec->near_far, k * rec->sphere_radius_m, rec->power_norm,
                      c, st);
        }
        // Catches a failure of either the sampling or the expansion. If the fourth of five
        // frequencies fails, a KAVRO file is committed with three; an EDI file stays open until
        // the next run's i = 1 discards it.
        if (st != 0) {
            close_file();
            return failed("");
        }
        if (rec->file_format == 1) {
            SWE_EDI_OUTPUT(*rec, i, frequencies, st, layout_nmax, layout_mmax);
            if (st != 0)
                return failed("");  // a file that cannot hold every frequency is not written
        } else {
            // The file is opened once the first frequency has been expanded, so a run that fails
            // before that does not open it. Later frequencies append their blocks to the same
            // file.
            if (!coefficient_file.is_open()) {
                std::string error;
                if (coefficient_file.open(rec->file_name, error) != 0)
                    return failed(error);  // the file and the system's reason
            }
            if (rec->coef_kind == "Q") {
                coefficient_file.write(swe_q_block(c, rec->comment, rec->n_phi, swe_clock_now()));
                if (rec->list == "on")
                    for (const std::string& line : swe_q_listing(c))
                        KAV_LSI_WRITE_OUT(line);
            } else {
                std::vector<std::string> listing;
                coefficient_file.write(swe_ab_block(c, rec->comment, listing));
                if (rec->list == "on")
                    for (const std::string& line : listing)
                        KAV_LSI_WRITE_OUT(line);
            }
        }
    }
    // The EDI file is written out here, after every frequency has been stored.
    if (rec->file_format == 1) {
        SWE_EDI_OUTPUT(*rec, -1, frequencies, st, layout_nmax, layout_mmax);
        if (st != 0)
            return failed("Error in writing EDI file with SWE coefficients");
    }
    close_file();
    // A failed commit in close_file shows up in status and not in st, so status is the one to
    // test.
    if (status != 0)
        return;
    if (om_command_context().task_total_time)
        om_command_context().task_total_time();
}

}  // namespace zoral

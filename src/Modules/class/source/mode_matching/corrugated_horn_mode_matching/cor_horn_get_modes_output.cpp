// cor_horn_get_modes_output.cpp — the run-local output blocks of get_modes, the phi planes in which
// beam parameters are taken, the co/cross-polar cut of one plane, and the run's output stage (the
// EDI file with its beam report, the results file).
#include <algorithm>
#include <cmath>
#include <new>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes_stages.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "class/wavelength/wavelength.h"
#include "framework/name_aliases.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Degrees per radian: mode_rotation is held in radians, while PHI_PLANE_ANGLES hands out degrees.
constexpr double kDeg = 57.29577951308232;

// True for order 1 with mode_type 2. The answer decides which arrays OUTPUT_STORAGE_ALLOC fills
// and, through BEAM_OUTPUT::fundamental, which ones the store and report steps index.
bool fundamental_mode(const COR_HORN_MM_RUN& run) { return run.mode_m == 1 && run.mode_type == 2; }

}  // namespace

// Sizes the blocks for one run and zeroes them. Negative counts are taken as 0. The beam block is
// rebuilt from its defaults, enabled included, so a caller that switches the beam output on must
// do so after this call.
void OUTPUT_STORAGE_ALLOC(const COR_HORN_MM_RUN& run, int n_freq, int n_planes, int n_mod, bool detailed,
                          GetModesOutput& out, int& status)
{
    status = 0;
    const std::size_t nf = static_cast<std::size_t>(n_freq > 0 ? n_freq : 0);
    const std::size_t np = static_cast<std::size_t>(n_planes > 0 ? n_planes : 0);
    try {
        BEAM_OUTPUT& b = out.beam;
        b = BEAM_OUTPUT{};
        b.fundamental = fundamental_mode(run);
        b.n_freq = static_cast<int>(nf);
        b.n_planes = static_cast<int>(np);
        // Just one of the two groups gets storage and the other stays empty, so code that reads
        // them must test fundamental first.
        if (b.fundamental) {
            b.efficiency.assign(nf, 0.0);
            b.on_axis_directivity.assign(nf, 0.0);
            b.cx_max_level.assign(nf, 0.0);
            b.cx_max_direction.assign(nf, 0.0);
        } else {
            // One entry per plane and frequency with the plane running fastest: with 2 planes,
            // plane 1 of frequency 3 (both from 0) is entry 1 + 2*3 = 7.
            b.track_level.assign(np * nf, 0.0);
            b.track_direction.assign(np * nf, 0.0);
        }
        b.planes.assign(np, 0.0);
        b.beam_width.assign(np * kBeamLevels * nf, 0.0);
        b.phase_centre.assign(np * kBeamLevels * nf, 0.0);
        out.detail = DETAIL_OUTPUT{};
        out.detail.enabled = detailed;
        if (detailed) {
            out.detail.allocate(n_mod, run.n_modes, static_cast<int>(nf));
            // The module transmissions exist for the fundamental mode only.
            if (!b.fundamental) {
                out.detail.mode_conversion.clear();
                out.detail.conversion_modules = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops whatever was allocated before the failure, so the caller sees empty blocks and
        // never a half-sized set.
        out = GetModesOutput{};
        return fail(status, "OUTPUT_STORAGE_ALLOC", "Insufficient memory");
    }
}

void OUTPUT_STORAGE_FREE(GetModesOutput& out, int& status)
{
    status = 0;
    out = GetModesOutput{};
}

// Must agree, case by case, with the length of the list from PHI_PLANE_ANGLES: change the two
// together.
int PHI_PLANE_COUNT(const COR_HORN_MM_RUN& run)
{
    // With order 0 the angle psi in CO_CROSS_CUT is 0 for every phi, so all planes give the same
    // cut and one is enough.
    if (run.mode_m == 0)
        return 1;
    if (run.mode_m == 1 && run.mode_type == 2)
        return run.polarisation == 1 || run.polarisation == 2 ? 3 : 1;
    return 2;  // TM of order 1 and every order from 2
}

// Angles in degrees. Their order matters: STORE_BEAM_PARAMETERS takes the middle one of three
// planes, here 45 degrees, as the plane that stands for the beam.
std::vector<double> PHI_PLANE_ANGLES(const COR_HORN_MM_RUN& run)
{
    if (run.mode_m == 0)
        return {0.0};
    // For a linear polarisation with a zero ratio, the cross-polar part goes as (e1 - e2) sin(phi)
    // cos(phi): nil at 0 and 90 degrees, largest at 45. For a circular one with a zero ratio, the
    // magnitudes do not depend on phi, so a single plane will do.
    if (run.mode_m == 1 && run.mode_type == 2)
        return run.polarisation == 1 || run.polarisation == 2 ? std::vector<double>{0.0, 45.0, 90.0}
                                                              : std::vector<double>{0.0};
    // The principal plane of the rotated mode and the plane halfway to the next one.
    const double phi0 = run.mode_rotation * kDeg;
    // In these planes psi is 0 and 90 degrees. With order 2 and no rotation they are 0 and 45
    // degrees; with order 1, 0 and 90.
    return {phi0, phi0 + 180.0 / (2.0 * run.mode_m)};
}

// Turns the two pattern functions of n points into co-polar and cross-polar field at one phi, in
// radians. Both e and p hold three values per point; the third of e is not read and the third of p
// is set to 0. Each point is read before it is written, so p may be the same array as e.
void CO_CROSS_CUT(const COR_HORN_MM_RUN& run, int n, const double* /*sin_theta*/, const double* /*cos_theta*/,
                  double phi, const cplx* e, cplx* p)
{
    const int m = run.mode_m;
    const cplx j(0.0, 1.0);
    // Order 1 is left to the code below, which works from the polarisation and its ratio instead
    // of the mode's rotation.
    if (m != 1) {
        // Higher and zero orders: the pattern is cos/sin(m psi) times the pattern functions;
        // co-polar follows the mode's own field direction in the plane.
        const double psi = m * (phi - run.mode_rotation);
        const double s = std::sin(psi), c = std::cos(psi);
        for (int i = 0; i < n; ++i) {
            const cplx e1 = e[3 * static_cast<std::size_t>(i)], e2 = e[3 * static_cast<std::size_t>(i) + 1];
            cplx* q = p + 3 * static_cast<std::size_t>(i);
            // At psi = 0 type 2 gives e2 as co-polar and the other type e1, with no cross-polar
            // part in either. At 45 degrees type 2 gives (e1 + e2)/2 and (e2 - e1)/2.
            if (run.mode_type == 2) {
                q[0] = e1 * s * s + e2 * c * c;
                q[1] = (e2 - e1) * c * s;
            } else {
                q[0] = e1 * c * c + e2 * s * s;
                q[1] = (e1 + e2) * c * s;
            }
            q[2] = 0.0;
        }
        return;
    }
    const double sp = std::sin(phi), cp = std::cos(phi);
    const cplx ratio = run.polarisation_ratio;
    // Keeps the total excitation at unit power however much of the second component is mixed in.
    // std::norm is the squared magnitude, so a ratio of 0 gives 1 and any ratio of magnitude 1
    // gives 0.7071, whatever its phase.
    const double norm = 1.0 / std::sqrt(1.0 + std::norm(ratio));
    const double r2 = 1.0 / std::sqrt(2.0);
    const cplx em = std::exp(-j * phi), ep = std::exp(j * phi);
    for (int i = 0; i < n; ++i) {
        const cplx e1 = e[3 * static_cast<std::size_t>(i)], e2 = e[3 * static_cast<std::size_t>(i) + 1];
        cplx et, ef;
        switch (run.polarisation) {
        case 2:  // linear_y
            et = norm * e1 * (sp - ratio * cp);
            ef = norm * e2 * (cp + ratio * sp);
            break;
        // With a zero ratio the projection below turns this into a co-polar (e1 + e2)/2 and a
        // cross-polar magnitude |e1 - e2|/2 at every phi, so equal pattern functions leave no
        // cross-polar field.
        case 3:  // rhc
            et = norm * r2 * e1 * (em + ratio * ep);
            ef = -j * norm * r2 * e2 * (em - ratio * ep);
            break;
        case 4:  // lhc
            et = norm * r2 * e1 * (ep + ratio * em);
            ef = j * norm * r2 * e2 * (ep - ratio * em);
            break;
        default:  // linear_x
            et = norm * e1 * (cp + ratio * sp);
            ef = -norm * e2 * (sp - ratio * cp);
            break;
        }
        // Ludwig's third definition: project onto the x and y reference directions of the plane.
        const cplx ex = cp * et - sp * ef, ey = sp * et + cp * ef;
        cplx* q = p + 3 * static_cast<std::size_t>(i);
        switch (run.polarisation) {
        case 2:
            // The pair (ey, -ex) is the linear_x pair (ex, ey) turned by 90 degrees, which is
            // where the minus sign comes from.
            q[0] = ey;
            q[1] = -ex;
            break;
        case 3:
            q[0] = (ex + j * ey) * r2;
            q[1] = (ex - j * ey) * r2;
            break;
        case 4:
            q[0] = (ex - j * ey) * r2;
            q[1] = (ex + j * ey) * r2;
            break;
        default:
            q[0] = ex;
            q[1] = ey;
            break;
        }
        q[2] = 0.0;
    }
}

// Files the figures of one cut under its plane and frequency, both counted from 0. When the beam
// output is off or an index is out of range nothing is stored, and status still reports success.
void STORE_BEAM_PARAMETERS(const COR_HORN_MM_RUN& run, int plane, int freq, double k, const BeamCut& cut,
                           BEAM_OUTPUT& beam, int& status)
{
    status = 0;
    if (!beam.enabled || plane < 0 || plane >= beam.n_planes || freq < 0 || freq >= beam.n_freq)
        return;
    const std::size_t f = static_cast<std::size_t>(freq);
    if (beam.fundamental) {
        // The 45-degree plane of a linear excitation (the only plane otherwise) stands for the beam.
        if (plane == (beam.n_planes + 1) / 2 - 1) {
            // on_axis is an amplitude, hence 20 log10, and its square is the directivity. The
            // efficiency compares that with (ka)^2, the directivity of a uniformly lit circular
            // aperture: on_axis = 10 and ka = 12.5 give 20 dB and 100/156.25 = 0.64.
            const double level = 20.0 * std::log10(cut.on_axis);
            const double ka2 = (k * run.aperture_radius) * (k * run.aperture_radius);
            beam.on_axis_directivity[f] = level;
            // A zero radius or wavenumber yields 0 instead of a division by zero.
            beam.efficiency[f] = ka2 == 0.0 ? 0.0 : cut.on_axis * cut.on_axis / ka2;
            // Stored relative to the on-axis level: a cross-polar peak of -15 against 20 on axis
            // becomes -35 dB.
            beam.cx_max_level[f] = cut.level[1] - level;
            beam.cx_max_direction[f] = cut.direction[1];
        }
    } else {
        const std::size_t at = static_cast<std::size_t>(plane) + static_cast<std::size_t>(beam.n_planes) * f;
        beam.track_level[at] = cut.level[0];
        beam.track_direction[at] = cut.direction[0];
    }
    // Widths and phase centres are kept for every plane, unlike the on-axis figures above.
    for (int l = 0; l < kBeamLevels; ++l) {
        beam.beam_width[beam.at(plane, l, freq)] = cut.width[l];
        beam.phase_centre[beam.at(plane, l, freq)] = cut.centre[l];
    }
}

// Builds the report as text lines and writes nothing itself. Frequencies are indexed from 0 here,
// but request.active counts from 1, hence the i + 1.
std::vector<std::string> get_modes_beam_report(const COR_HORN_MM_RUN& run, const BEAM_OUTPUT& beam,
                                               const std::vector<double>& frequencies_hz,
                                               const GetModesRequest& request)
{
    using fmt::f_field;
    const auto freq_column = [&](int i) {
        std::string t = get_modes_frequency_text(frequencies_hz[static_cast<std::size_t>(i)]);
        // Pads a short text and cuts a long one, so the columns after it stay aligned.
        t.resize(12, ' ');
        return t;
    };
    // Guards against a frequency list and a beam block of different lengths.
    const int n_freq = std::min<int>(static_cast<int>(frequencies_hz.size()), beam.n_freq);
    std::vector<std::string> lines = {" ", "Beam parameters"};
    if (beam.fundamental)
        lines.push_back("Frequency    Return loss   Directivity  Efficiency   Max. cross-polar level");
    else
        lines.push_back("Frequency    Return loss");
    for (int i = 0; i < n_freq; ++i) {
        if (!request.active(i + 1))
            continue;
        const std::size_t f = static_cast<std::size_t>(i);
        // A run record with fewer columns than frequencies gives a zero reflection instead of a
        // read past its end.
        const cplx reflection = i < static_cast<int>(run.refl_coef.size()) ? run.refl_coef[f] : cplx{};
        std::string line = freq_column(i) + f_field(return_loss_db(reflection), 9, 3) + " dB";
        if (beam.fundamental)
            line += f_field(beam.on_axis_directivity[f], 11, 3) + " dBi" + f_field(beam.efficiency[f], 10, 4) +
                    f_field(beam.cx_max_level[f], 13, 3) + " dB at" + f_field(beam.cx_max_direction[f], 6, 1) + " deg";
        lines.push_back(line);
    }
    lines.push_back(" ");
    lines.push_back("Beam widths (deg) and phase centres (mm on the axis from the aperture) at -3, -10 and -20 dB");
    std::string head = "Frequency     Phi      -3 dB   -10 dB   -20 dB      -3 dB    -10 dB    -20 dB";
    if (!beam.fundamental)
        head += "   Tracking lobe";
    lines.push_back(head);
    constexpr int kShown[] = {0, 2, 6};  // -3, -10 and -20 dB of the seven levels
    for (int i = 0; i < n_freq; ++i) {
        if (!request.active(i + 1))
            continue;
        for (int p = 0; p < beam.n_planes; ++p) {
            std::string line = freq_column(i) + f_field(beam.planes[static_cast<std::size_t>(p)], 6, 1) + "  ";
            for (int l : kShown)
                line += f_field(beam.beam_width[beam.at(p, l, i)], 9, 2);
            line += "  ";
            // Metres to millimetres, as the heading promises: 0.0125 prints as 12.50.
            for (int l : kShown)
                line += f_field(1000.0 * beam.phase_centre[beam.at(p, l, i)], 10, 2);
            if (!beam.fundamental) {
                // Same plane-fastest index as in STORE_BEAM_PARAMETERS.
                const std::size_t at = static_cast<std::size_t>(p) + static_cast<std::size_t>(beam.n_planes) * i;
                line +=
                    f_field(beam.track_level[at], 10, 3) + " dB at" + f_field(beam.track_direction[at], 6, 1) + " deg";
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// The EDI file with the beam report in the out file, the results file, and the output kept for
// the caller.
bool get_modes_output(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, bool& coef_file_present,
                      GetModesOutput* kept)
{
    int st = 0;
    const int object = request.object;
    const int n_freq = job.n_freq, n_mod = job.n_mod;
    GetModesOutput& out = job.out;
    const bool edi_output = job.edi_output;
    // The EDI file and the report both read the output blocks, so they must come before the blocks
    // are moved or freed at the end.
    if (edi_output) {
        get_modes_edi_output(request, run, n_mod, out, st);
        if (st != 0)
            return false;  // reported with the EDI library's text
    }
    if (edi_output) {
        // Holds every frequency, analysed or not, so that its index matches the columns of the
        // beam block; the report skips the inactive ones.
        std::vector<double> hertz(static_cast<std::size_t>(n_freq), 0.0);
        for (int i = 1; i <= n_freq; ++i)
            hertz[static_cast<std::size_t>(i - 1)] = c0 * WAVENUM_VAL(request.frequency, i, st) / (2.0 * pi);
        for (const std::string& line : get_modes_beam_report(run, out.beam, hertz, request))
            KAV_LSI_WRITE_OUT(line);
    }
    // A study, or a blank file name, writes no results file and leaves coef_file_present as the
    // caller set it.
    if (!request.study && !trimmed(request.coef_file_name).empty()) {
        const std::string name(trimmed(request.coef_file_name));
        COR_HORN_MODE_MATCH_FILE_RW(object, name, 1, run, st);
        if (st != 0)
            return job.fail("Not able to write the results file " + name);
        coef_file_present = FILE_EXISTS(name) != 0;
    }
    if (kept != nullptr) {
        *kept = std::move(out);
        // The warnings live in the job, and must be copied after the move, which replaces
        // everything in kept.
        kept->exterior_warning = job.exterior_warning;
        kept->wall_warning = job.wall_warning;
    }
    // Runs whether or not the blocks were moved out, so job.out is empty once the stage succeeds.
    OUTPUT_STORAGE_FREE(out, st);
    if (st != 0)
        return job.fail("Not able to deallocate storage for output data.");
    return true;
}

}  // namespace zoral

// swe_edi.cpp — spherical-wave coefficients in an EDI result file: a field header, the index axes of
// s, wave type, m and n, the frequency axis, the expansion's parameters, the power reference and one
// five-dimensional coefficient variable holding every frequency.
#include <numbers>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/swe/swe.h"
#include "class/field_storage/swe_numerics/swe_files.h"
#include "class/wavelength/wavelength.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Result classes of the expansion's variables.
namespace result {
constexpr int RadialModes = 4, AngularModes = 5, WaveType = 8, ModalType = 9, Expansion = 10, Parameters = 11,
              NearFieldRadius = 12, MinimumSphereRadius = 13, RadialTruncation = 14, AngularTruncation = 15,
              Coefficient = 16, PowerReference = 32, Radiated = 33;
}

// The state that must outlive a single call. The call with i = 1 builds the names and the layout
// sizes, and the calls for later frequencies and for i = -1 depend on them. A handle below 0 means
// that no file is open.
struct SweEdiState {
    int handle = -1;
    std::string modal, wave, angular, radial, frequency, parameters, coefficient, power;
    int layout_nmax = 0, layout_mmax = 0;
};

SweEdiState& state()
{
    // There is one state for the whole program, so two EDI outputs cannot be interleaved: a second
    // i = 1 discards the file the first still has open.
    static SweEdiState s;
    return s;
}

// The EDI library's text of a code, whole: a long file name must not push its reason out.
std::string edi_text(int handle, int code) { return edi_error_string(handle, code); }

}  // namespace

// Each call with i >= 1 stores whatever swe_coefficients() holds at that moment, so it must come
// after the expansion of frequency i and before that of the next one. The layout arguments are
// read at i = 1 alone; later calls use the copies kept in the state.
void SWE_EDI_OUTPUT(SWE_RECORD& rec, int i, int count, int& status, int layout_nmax, int layout_mmax)
{
    constexpr std::string_view routine = "SWE_EDI_OUTPUT";
    status = 0;
    SweEdiState& s = state();
    auto failed = [&](std::string_view text) { fail_object(status, rec.number, routine, text); };
    constexpr std::string_view write_failed = "Error in writing EDI file with SWE coefficients";
    const SWE_COEFFICIENTS& c = swe_coefficients();
    if (i == -1) {
        // Closing with nothing open is no error: status stays 0.
        if (s.handle < 0)
            return;
        // The file counts as written once the close succeeds. If it fails, the output is discarded
        // before the report, and the handle is reset on both paths.
        const int rc = edi_close_file(&s.handle);
        if (rc < 0) {
            edi_discard_file(&s.handle);
            s.handle = -1;
            return failed(write_failed);
        }
        s.handle = -1;
        return;
    }
    if (i == 1) {
        if (s.handle >= 0) {  // an earlier command that ended early leaves nothing behind
            edi_discard_file(&s.handle);
            s.handle = -1;
        }
        std::string name;
        int st = 0;
        OM_GET_NAME(rec.number, name, st);
        if (st != 0) {
            lsi().internal_error_pending = true;
            return failed("Internal inconsistency");
        }
        const std::string base = trim_right(name);
        s.modal = base + "_ModalType";
        s.wave = base + "_WaveType";
        s.angular = base + "_AngularModes";
        s.radial = base + "_RadialModes";
        s.frequency = base + "_Frequency";
        s.parameters = base + "_SphericalModeParameters";
        s.coefficient = base + "_SphericalModeCoefficient";
        s.power = base + "_PowerNormalisation";
        s.layout_nmax = layout_nmax;
        s.layout_mmax = layout_mmax;
        const double lambda_min = WAVELEN_MIN_VAL(rec.frequency, st);
        if (st != 0)
            return failed("Shortest wavelength not obtained");
        // This is the radius r at which k r equals layout_nmax for the shortest wavelength. With
        // layout_nmax 20 and 0.03 m it is 20 * 0.03 / 6.2832 = 0.0955 m.
        const double radius = layout_nmax * lambda_min / (2 * std::numbers::pi);
        EDX_CREATE_FILE(s.handle, rec.file_name, rec.comment, st);
        if (st != 0) {
            s.handle = -1;
            return failed(edi_text(-1, st));
        }
        const bool normalised = rec.power_norm == "on";
        std::vector<std::string> refs;
        // The power reference is listed under the same condition that creates it further down; the
        // two tests must stay alike, or the header would name a variable that is not there.
        if (normalised)
            refs.push_back(s.power);
        for (const std::string* n :
             {&s.coefficient, &s.parameters, &s.frequency, &s.radial, &s.angular, &s.wave, &s.modal})
            refs.push_back(*n);
        EDX_NEW_FIELD_HEADER(s.handle, base + "_Field", result::Expansion, refs, static_cast<int>(refs.size()), st);
        // From here on each step runs while st is not negative, so the first negative code skips
        // the remaining steps and is reported once after them.
        if (st >= 0)
            WAVELENGTH_EDI_PUT(rec.frequency, s.handle, st, s.frequency);
        if (st >= 0)
            EDX_NEW_INT_VECTOR(s.handle, s.radial, result::RadialModes, 1, layout_nmax, st);
        if (st >= 0)
            EDX_NEW_INT_VECTOR(s.handle, s.angular, result::AngularModes, -layout_mmax, layout_mmax, st);
        if (st >= 0)
            EDX_NEW_INT_VECTOR(s.handle, s.wave, result::WaveType, 4, 4, st);
        if (st >= 0)
            EDX_NEW_INT_VECTOR(s.handle, s.modal, result::ModalType, 1, 2, st);
        if (st >= 0 && normalised) {
            const int radiated = result::Radiated;
            const double four_pi = 4 * std::numbers::pi;
            EDX_NEW_DOUBLE_RECORD(s.handle, s.power, result::PowerReference, 1, &radiated, &four_pi, st);
        }
        if (st >= 0)
            EDX_NEW_PARAMETER_SET(s.handle, s.parameters, result::Parameters,
                                  {result::NearFieldRadius, result::MinimumSphereRadius, result::RadialTruncation,
                                   result::AngularTruncation},
                                  radius, radius, layout_nmax, layout_mmax, st);
        if (st >= 0) {
            // Slowest axis first, in the same order as the names below. Three frequencies with
            // nmax 10 and mmax 4 give {3, 10, 9, 1, 2}, which is 540 coefficients.
            const int sizes[5] = {count, layout_nmax, 2 * layout_mmax + 1, 1, 2};
            EDX_NEW_VARIABLE(s.handle, s.coefficient, result::Coefficient, 5, sizes, 10,
                             {s.frequency, s.radial, s.angular, s.wave, s.modal}, st);
        }
        if (st < 0)
            return failed(write_failed);
    }
    // Reached with no file when a later frequency is sent without a successful i = 1 before it.
    if (s.handle < 0)
        return failed(write_failed);
    // The box of this frequency: (s, wave type, m, n) with s fastest, m from -MMAX of this frequency,
    // placed in the layout's m axis at its own offset.
    const int nmax = c.nmax, mmax = c.mmax;
    const int width = 2 * mmax + 1;
    // The box starts at zero because the loops below fill in just the modes with |m| <= n; the
    // remaining places must read as zero coefficients.
    std::vector<swe_cplx> box(2 * static_cast<std::size_t>(width) * static_cast<std::size_t>(nmax), swe_cplx{});
    // With nmax 3 and mmax 2 the width is 5 and the box has 30 places: at(2, -1, 2) is 1 + 2 + 10
    // = 13, and the last one, at(2, 2, 3), is 1 + 8 + 20 = 29.
    auto at = [&](int sidx, int m, int n) {
        return static_cast<std::size_t>(sidx - 1 + 2 * (m + mmax) + 2 * width * (n - 1));
    };
    // j walks through c.q in its stored order: two values per n for m = 0, then for each m four
    // values per n, starting at n = m. With nmax 3 and mmax 2, m = 0 takes 0 to 5, m = 1 takes 6
    // to 17 and m = 2 takes 18 to 25.
    std::size_t j = 0;
    for (int n = 1; n <= nmax; ++n, j += 2) {
        // SWE_INPUT_FIELD conjugates the field samples before the expansion, and the coefficients
        // are conjugated here on the way out. A change of convention at one end needs the other to
        // follow.
        box[at(1, 0, n)] = std::conj(c.q[j]);
        box[at(2, 0, n)] = std::conj(c.q[j + 1]);
    }
    for (int m = 1; m <= mmax; ++m)
        for (int n = m; n <= nmax; ++n, j += 4) {
            box[at(1, -m, n)] = std::conj(c.q[j]);
            box[at(2, -m, n)] = std::conj(c.q[j + 1]);
            box[at(1, m, n)] = std::conj(c.q[j + 2]);
            box[at(2, m, n)] = std::conj(c.q[j + 3]);
        }
    // The names go in one string of equal slots, fastest axis first, the reverse of the order used
    // when the variable was created. The arrays lens, first and counts must follow this same
    // order.
    const std::string domains = fixed_text(s.modal, EDX_NAME_LENGTH) + fixed_text(s.wave, EDX_NAME_LENGTH) +
                                fixed_text(s.angular, EDX_NAME_LENGTH) + fixed_text(s.radial, EDX_NAME_LENGTH) +
                                fixed_text(s.frequency, EDX_NAME_LENGTH);
    const int lens[5] = {static_cast<int>(s.modal.size()), static_cast<int>(s.wave.size()),
                         static_cast<int>(s.angular.size()), static_cast<int>(s.radial.size()),
                         static_cast<int>(s.frequency.size())};
    // Positions are counted from 1. With layout_mmax 10 and mmax 4 the m axis starts at 1 + 10 - 4
    // = 7, the place of m = -4, and the 9 values end at 15, the place of m = 4.
    const int first[5] = {1, 1, 1 + s.layout_mmax - mmax, 1, i};
    const int counts[5] = {2, 1, width, nmax, 1};
    const int component = 1, rank = 5;
    int rc = 0;
    // A failed write is tried once more, whatever its code; the result of the second attempt
    // decides.
    for (int attempt = 0; attempt < 2; ++attempt) {
        rc = edi_put_dcomplex_domain(&s.handle, s.coefficient.data(), &component, &rank, domains.data(), lens, first,
                                     counts, box.data(), static_cast<int>(s.coefficient.size()), EDX_NAME_LENGTH);
        if (rc >= 0)
            break;
    }
    if (rc < 0)
        return failed(edi_text(s.handle, rc));
    if (rec.list == "on")
        for (const std::string& line : swe_q_listing(c))
            KAV_LSI_WRITE_OUT(line);
}

}  // namespace zoral

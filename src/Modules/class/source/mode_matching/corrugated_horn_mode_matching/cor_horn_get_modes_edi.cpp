// cor_horn_get_modes_edi.cpp — the EDI result file of a get_modes run: the frequency axis, the
// reflection coefficient and return loss, the beam parameters per plane and, with detailed data,
// the per-module and per-mode results. The GUI's result views find them by name and class.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/wavelength/wavelength.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_GET_MODES";

// Result class numbers of the exchange's result table.
enum ResultClass : int {
    kReflection = 3,
    kHornModules = 17,
    kModulesReflection = 18,
    kBeamWidthLevels = 19,
    kBeamWidth = 20,
    kPhaseCenter = 21,
    kPhi = 22,
    kOhmicLoss = 26,
    kModeSpectrum = 27,
    kHornModes = 28,
    kGeneric = 29,
    kPropagatingModes = 30,
    kModulesTransmission = 31,
    kS11EH = 34,
    kReturnLoss = 35,
    kEfficiency = 36,
    kOnAxisDirectivity = 37,
    kLevelCxMax = 38,
    kDirectionCxMax = 39,
    kLevelTrackLobeMax = 40,
    kDirectionTrackLobeMax = 41,
};

// The return loss in dB; a vanishing reflection gets the floor value -1000 the result views know.
double return_loss_db(cplx gamma)
{
    const double r = std::abs(gamma);
    return r > 1e-50 ? -20.0 * std::log10(r) : -1000.0;
}

// The open result file: every writer checks the last status and stops at the first failure.
class ResultFile {
public:
    ResultFile(int object) : m_object(object) {}
    ~ResultFile() { close(); }
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    void open(const std::string& name)
    {
        std::string comment = " ";
        int st = 0;
        EDX_CREATE_FILE(m_handle, name, comment, st, true);
        if (st < 0) {
            // The exchange has already closed a half-created file, so the library has no file to
            // word its error by: the report names the file and why it could not be made, the
            // missing folder first (a run started from another folder than its project's).
            std::string why = missing_folder_text(name);
            if (why.empty() && st == kOpenFailed)
                why = edi_open_error_string();
            if (why.empty())
                why = "EDI error " + std::to_string(st);
            OM_MESSAGE_LINE(why);
            return report_text("The EDI result file " + name + " could not be created:");
        }
        m_open = true;
    }
    bool ok() const { return m_open && m_status == 0; }
    int handle() const { return m_handle; }
    // Reports the EDI library's text for a negative status (once) and remembers the failure.
    void check(int st)
    {
        if (st < 0)
            report(st);
    }
    void fail() { m_status = 1; }
    // Writes the file out; the first failure of the close is reported like any other.
    int finish()
    {
        if (m_open) {
            m_open = false;
            const int st = edi_close_file(&m_handle);
            if (st < 0 && m_status == 0)
                report(st);
        }
        return m_status;
    }

private:
    void close()
    {
        if (m_open) {
            m_open = false;
            edi_close_file(&m_handle);
        }
    }
    void report(int code)
    {
        std::string message(trimmed(edi_error_string(m_handle, code)));
        if (message.empty())
            message = "EDI error " + std::to_string(code);
        report_text(message);
    }
    void report_text(const std::string& message)
    {
        if (m_status != 0)
            return;
        m_status = 1;
        OM_OBJECT_MESSAGE(m_object, kRoutine, "FATAL", message);
    }
    // What edi_open_file returns when the file can be neither opened nor made.
    static constexpr int kOpenFailed = -2;
    int m_object;
    int m_handle = 0;
    bool m_open = false;
    int m_status = 0;
};

void write_result_file(const GetModesRequest& request, const COR_HORN_MM_RUN& run, int n_mod, const GetModesOutput& out,
                       int& status)
{
    status = 0;
    std::string object_name;
    int st = 0;
    OM_GET_NAME(request.object, object_name, st);
    if (st != 0) {
        status = 1;
        return;
    }
    object_name = std::string(trimmed(object_name));
    const int n_freq = FREQ_N(request.frequency, st);
    if (st != 0) {
        status = 1;
        return;
    }
    const BEAM_OUTPUT& beam = out.beam;
    const DETAIL_OUTPUT& detail = out.detail;
    const auto var = [&](const char* suffix) { return object_name + suffix; };

    ResultFile file(request.object);
    file.open(request.output_file_name);
    if (!file.ok()) {
        status = 1;
        return;
    }
    const int h = file.handle();
    std::string freq_axis;
    WAVELENGTH_EDI_PUT(request.frequency, h, st, std::nullopt, &freq_axis);
    if (st != 0)  // reported by the frequency object
        file.fail();

    // Per-frequency lists cover every frequency of the frequency object.
    std::vector<cplx> refl(static_cast<std::size_t>(n_freq), cplx{});
    for (int i = 0; i < n_freq && i < static_cast<int>(run.refl_coef.size()); ++i)
        refl[static_cast<std::size_t>(i)] = run.refl_coef[static_cast<std::size_t>(i)];
    std::vector<double> rl(refl.size());
    std::transform(refl.begin(), refl.end(), rl.begin(), return_loss_db);

    const std::string planes = var("_BeamWidthPlanes"), levels = var("_BeamWidthLevels");
    const int np = beam.n_planes;
    if (file.ok()) {
        EDX_NEW_DCOMPLEX_VECTOR(h, var("_ReflectionCoefficient"), kReflection, refl.data(), n_freq, st, freq_axis);
        file.check(st);
    }
    if (file.ok()) {
        EDX_NEW_DOUBLE_VARIABLE(h, var("_ReturnLoss"), kReturnLoss, rl.data(), n_freq, st, freq_axis);
        file.check(st);
    }
    if (beam.fundamental) {
        const std::pair<const char*, std::pair<int, const std::vector<double>*>> lists[] = {
            {"_Efficiency", {kEfficiency, &beam.efficiency}},
            {"_OnAxisDirectivity", {kOnAxisDirectivity, &beam.on_axis_directivity}},
            {"_LevelCxMax", {kLevelCxMax, &beam.cx_max_level}},
            {"_DircectionCxMax", {kDirectionCxMax, &beam.cx_max_direction}},  // the name the views read
        };
        for (const auto& [suffix, what] : lists) {
            if (!file.ok())
                break;
            std::vector<double> v(static_cast<std::size_t>(n_freq), 0.0);
            std::copy_n(what.second->begin(), std::min<std::size_t>(v.size(), what.second->size()), v.begin());
            EDX_NEW_DOUBLE_VARIABLE(h, var(suffix), what.first, v.data(), n_freq, st, freq_axis);
            file.check(st);
        }
    } else {
        const std::pair<const char*, std::pair<int, const std::vector<double>*>> tables[] = {
            {"_LevelTrackLobeMax", {kLevelTrackLobeMax, &beam.track_level}},
            {"_DirectionTrackLobeMax", {kDirectionTrackLobeMax, &beam.track_direction}},
        };
        for (const auto& [suffix, what] : tables) {
            if (!file.ok())
                break;
            EDX_NEW_DOUBLE_MATRIX(h, var(suffix), what.first, what.second->data(), np, n_freq, planes, freq_axis, st);
            file.check(st);
        }
    }
    if (file.ok()) {
        const double level_db[kBeamLevels] = {-3, -6, -10, -12, -15, -18, -20};
        EDX_NEW_DOUBLE_VARIABLE(h, levels, kBeamWidthLevels, level_db, kBeamLevels, st);
        file.check(st);
    }
    if (file.ok()) {
        EDX_NEW_DOUBLE_VARIABLE(h, planes, kPhi, beam.planes.data(), np, st);
        file.check(st);
    }
    if (file.ok()) {
        EDX_NEW_DOUBLE_3D(h, var("_BeamWidth"), kBeamWidth, beam.beam_width.data(), {np, kBeamLevels, n_freq},
                          {planes, levels, freq_axis}, st);
        file.check(st);
    }
    if (file.ok()) {
        EDX_NEW_DOUBLE_3D(h, var("_PhaseCenter"), kPhaseCenter, beam.phase_centre.data(), {np, kBeamLevels, n_freq},
                          {planes, levels, freq_axis}, st);
        file.check(st);
    }

    if (detail.enabled) {
        const std::string modules = var("_Modules"), modes = var("_Modes"), mode_type = var("_ModeType"),
                          transmission = var("_ModeTypeTransmission");
        const int n_modes = run.n_modes;
        if (file.ok()) {
            EDX_NEW_INT_VECTOR(h, modules, kHornModules, 1, n_mod, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_DCOMPLEX_MATRIX(h, var("_ModulesReflection"), kModulesReflection,
                                    detail.module_reflection.data.data(), n_mod, n_freq, modules, freq_axis, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_DOUBLE_VARIABLE(h, var("_OhmicLoss"), kOhmicLoss, detail.loss_db.data(), n_freq, st, freq_axis);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_INT_VECTOR(h, modes, kHornModes, 1, n_modes, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_STRING_VECTOR(h, mode_type, kGeneric, {"TE", "TM"}, 2, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_STRING_VECTOR(h, transmission, kGeneric, {"TE11->TE11", "TE11->TM11", "Ratio     "}, 3, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_INT_MATRIX(h, var("_PropagatingModes"), kPropagatingModes, detail.propagating_aperture.data.data(),
                               2, n_freq, mode_type, freq_axis, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_DCOMPLEX_3D(h, var("_Spectrum"), kModeSpectrum, detail.aperture_amplitudes.data(),
                                {n_modes, 2, n_freq}, {modes, mode_type, freq_axis}, st);
            file.check(st);
        }
        if (file.ok()) {
            EDX_NEW_DCOMPLEX_VECTOR(h, var("_S11EH"), kS11EH, detail.final_reflection.data(), n_freq, st, freq_axis);
            file.check(st);
        }
        if (file.ok() && beam.fundamental) {
            EDX_NEW_DCOMPLEX_3D(h, var("_ModulesTransmission"), kModulesTransmission, detail.mode_conversion.data(),
                                {3, n_mod, n_freq}, {transmission, modules, freq_axis}, st);
            file.check(st);
        }
    }
    status = file.finish();
}

}  // namespace

void get_modes_edi_output(const GetModesRequest& request, const COR_HORN_MM_RUN& run, int n_mod,
                          const GetModesOutput& out, int& status)
{
    // The file is closed by its guard whichever way the writing ends.
    try {
        write_result_file(request, run, n_mod, out, status);
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

}  // namespace zoral

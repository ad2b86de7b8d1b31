// interior_scattering.cpp — SCAT_MATRIX and its helpers.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>

#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cascade.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

std::string fit(const std::string& text, std::size_t width)
{
    std::string s = text.substr(0, std::min(text.size(), width));
    s.resize(width, ' ');
    return s;
}

void copy_ref(la::MatrixRef from, CMatrix& to, int rows, int cols)
{
    for (int j = 0; j < cols; ++j)
        std::copy_n(from.data + static_cast<std::size_t>(j) * from.ld, rows, &to(0, j));
}

}  // namespace

void COPY_BLOCK(const cplx* a, int lda, int /*na*/, int ia, int ja, cplx* b, int ldb, int /*nb*/, int ib, int jb,
                int rows, int cols, int& status)
{
    status = 0;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            b[(ib - 1 + i) + static_cast<std::size_t>(jb - 1 + j) * ldb] =
                a[(ia - 1 + i) + static_cast<std::size_t>(ja - 1 + j) * lda];
}

double PHASE_ANGLE(cplx z) { return z == cplx{} ? 0.0 : std::atan2(z.imag(), z.real()); }

namespace {

// A positive figure of a report in three significant digits: "2.72E+03".
std::string short_number(double v) { return trim(fmt::pe_field(v, 16, 2)); }

}  // namespace

namespace {

// A frequency's label as a report names it: its runs of blanks made one.
std::string squeezed(const std::string& label)
{
    std::string at;
    for (const char ch : trim(label))
        if (ch != ' ' || at.back() != ' ')
            at += ch;
    return at;
}

}  // namespace

std::string passive_refusal_text(const std::string& label)
{
    const std::string at = squeezed(label);
    return "The analysis " + (at.empty() ? std::string() : "at " + at + " ") +
           "gives back more power than the horn is fed.";
}

double return_loss_db(cplx s) { return -20.0 * std::log10(std::max(std::abs(s), 1e-20)); }

std::string return_loss_below_zero_text(const std::string& label, double least_db)
{
    const std::string at = squeezed(label);
    return "Return losses below 0 dB " + (at.empty() ? std::string() : "at " + at + " ") + "(down to " +
           trim(fmt::f_field(least_db, 16, 3)) + " dB).";
}

const std::vector<std::string>& return_loss_below_zero_lines()
{
    // Below cut-off the feeding mode carries no power and its |S11| is a ratio of reactive fields.
    // Just above it a lossy wall gives the mode's wave impedance Z a phase (up to 22.5 degrees at
    // cut-off): a unit incident wave and its reflection s carry Re(w (1 + s)(1 - s)*) into the horn
    // (w = Z/|Z|), and the balance that holds is Re w |s|^2 + 2 Im w Im s <= Re w, not |s| <= 1
    // (outgoing_real_power).
    static const std::vector<std::string> lines = {
        "Near the feed's cut-off |S11| is no ratio of powers: below it the feeding mode",
        "carries none, and just above it the loss of the walls turns its wave impedance,",
        "so that |S11| may exceed 1 though the horn gives back no more real power than",
        "it is fed. The return losses shown there, -20 log10 |S11|, are no power ratios.",
    };
    return lines;
}

std::string passive_power_line(const std::string& what, double power)
{
    return what + ": " + (std::isfinite(power) ? short_number(power) + " times the power fed." : "no finite power.");
}

void guide_impedance_phasors(const COR_HORN_MM_RUN& run, double radius_m, double eps, double sigma, double k0,
                             int count, std::vector<cplx>& phasors)
{
    // The same wavenumbers as the module's sides: TE Z = omega mu0 / beta, TM Z = beta / (omega eps).
    const double k2 = eps * k0 * k0;
    const double delta = std::sqrt(2.0 / (c0 * k0 * mu0 * sigma)) / radius_m;
    const auto unit = [](cplx z) { return std::abs(z) > 0 ? z / std::abs(z) : cplx(1.0); };
    phasors.resize(2 * static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        phasors[k] = unit(std::conj(lossy_beta_te(run.mode_m, run.mode_te_roots[k], radius_m, k2, delta)));
        phasors[count + k] = unit(lossy_beta_tm(run.mode_tm_roots[k], radius_m, k2, delta));
    }
}

double outgoing_real_power(const std::vector<cplx>& phasors, int count, int prop_te, int prop_tm,
                           const std::function<cplx(bool te, int k)>& b, int excited)
{
    double sum = 0;
    const auto add = [&](bool te, int k) {
        const cplx w = phasors[static_cast<std::size_t>(te ? k : count + k)];
        const cplx v = b(te, k);
        sum += w.real() * std::norm(v);
        if ((te ? k : count + k) == excited)
            sum += 2.0 * w.imag() * v.imag();
    };
    for (int k = 0; k < count && k < prop_te; ++k)
        add(true, k);
    for (int k = 0; k < count && k < prop_tm; ++k)
        add(false, k);
    return sum;
}

void TOTAL_GSM_EXPORT(int n_in, int n_out, cplx* s11, int ld11, cplx* s22, int ld22, cplx* s12, int ld12, cplx* s21,
                      int ld21)
{
    MM_CORE_MODULE& core = mm_core();
    const auto put = [](CMatrix& from, cplx* to, int ld, int rows, int cols) {
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                to[i + static_cast<std::size_t>(j) * ld] = from(i, j);
    };
    if (n_in >= 1)
        put(core.TOTAL_S11, s11, ld11, n_in, n_in);
    if (n_out >= 1)
        put(core.TOTAL_S22, s22, ld22, n_out, n_out);
    if (n_in >= 1 && n_out >= 1) {
        put(core.TOTAL_S21, s21, ld21, n_out, n_in);
        put(core.TOTAL_S12, s12, ld12, n_in, n_out);
    }
}

std::function<void(int module)>& scat_module_fault_hook()
{
    static std::function<void(int module)> hook;
    return hook;
}

namespace {

constexpr std::string_view kScatRoutine = "SCAT_MATRIX";

// The status a module's work that threw leaves in its slot, called inside the handler: -1 when the
// memory ran out, -2 for any other exception, whose text `message` then takes. No exception leaves
// a thread of the module stage: one that did would end the program, and the frequency's thread
// would wait for ever for the module.
int thrown_status(int module, std::string& message) noexcept
{
    const char* what = nullptr;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    try {
        message = (module >= 1 ? "The analysis of module no. " + std::to_string(module) + " failed"
                               : std::string("The module stage failed")) +
                  (what != nullptr ? std::string(": ") + what : std::string());
    } catch (...) {
        return -1;  // no memory left even for its text
    }
    return -2;
}

// The report of a module whose work threw (thrown_status): the memory message, or the exception's
// text as an internal error of the program.
void fail_thrown(int& status, int thrown, const std::string& message, int object)
{
    if (thrown == -1)
        mm_fail(status, kScatRoutine, "Could not allocate memory", object);
    else
        mm_fail_internal(status, kScatRoutine, message, object);
}

// What every stage of SCAT_MATRIX reads of its call: the frequency, the excited mode and the mode
// counts at both ends of the interior.
struct ScatCall {
    int object_number = 0;
    int f = 0;          // frequency, from 0
    int n_mod = 0;      // modules
    int n = 0;          // azimuthal order
    bool both = false;  // TE and TM families both present (order above 0)
    bool te = false;    // the excited mode is TE
    int j0 = 0;         // the excited mode, from 0
    int n_in = 0, n_out = 0;
    int p = 0;  // rows of the input side, both families together
    std::string freq_text, count_text;
    bool quiet = false;

    int hat(int c) const { return both ? 2 * c : c; }
};

// The scattering matrix of module i (1-based) into the core's module blocks. status 0, or 1
// after MODULE failed (its report made or kept, the text in MM_MESSAGE). May throw.
void scat_module(const COR_HORN_MM_RUN& run, const ScatCall& c, int i, const HornModule& m, double k0, int& status)
{
    if (const std::function<void(int)>& fault = scat_module_fault_hook())
        fault(i);
    const bool wide_is_input = m.input_radius > m.output_radius;
    MODULE(run, i, c.n_mod, m, k0, wide_is_input, run.modes_in[i - 1], run.modes_out[i - 1], run.modes_stub[i - 1],
           status);
}

// The real power the excited mode's unit power turns into in the cascade of modules 1..i: reflected
// into the propagating modes of the input guide and, once the last module is in, carried into those
// of the aperture guide (0 before). fed: the excited mode propagates in the input guide; one that
// does not carries no power, and no balance holds for it.
struct ScatPower {
    bool fed = false;
    double reflected = 0, through = 0;
};

ScatPower scat_cascade_power(const MM_CORE_MODULE& core, const ScatCall& c, int i)
{
    // The excited mode's column, and the rows of a port of `count` modes per family: both families
    // TE then TM, or the one carried.
    const int column = c.both && !c.te ? c.n_in + c.j0 : c.j0;
    const auto wave = [&](const CMatrix& m, int count) {
        return [&m, count, column, both = c.both](bool te, int k) { return m(both && !te ? count + k : k, column); };
    };
    // One family carried (order 0): only its own modes count.
    const auto props = [&](int te_count, int tm_count) {
        return std::pair<int, int>{c.both || c.te ? te_count : 0, c.both || !c.te ? tm_count : 0};
    };
    ScatPower p;
    p.fed = c.j0 < (c.te ? core.N_PROP_INPUT_TE : core.N_PROP_INPUT_TM);
    if (!p.fed)
        return p;
    const int excited = c.te ? c.j0 : c.n_in + c.j0;
    const double fed = core.input_phasors[static_cast<std::size_t>(excited)].real();
    const auto [in_te, in_tm] = props(core.N_PROP_INPUT_TE, core.N_PROP_INPUT_TM);
    p.reflected =
        outgoing_real_power(core.input_phasors, c.n_in, in_te, in_tm, wave(core.TOTAL_S11, c.n_in), excited) / fed;
    if (i == c.n_mod) {
        const auto [out_te, out_tm] = props(core.N_PROP_APERTURE_TE, core.N_PROP_APERTURE_TM);
        p.through =
            outgoing_real_power(core.output_phasors, c.n_out, out_te, out_tm, wave(core.TOTAL_S21, c.n_out)) / fed;
    }
    return p;
}

// The reflection and transmission of the excited mode as the sums of |S|^2 over the propagating
// modes of both ends of the whole interior: the figures the run reports.
ScatPower scat_interior_norms(const MM_CORE_MODULE& core, const ScatCall& c)
{
    const int column = c.both && !c.te ? c.n_in + c.j0 : c.j0;
    const auto power = [column](const CMatrix& m, int count, int first_family, int second_family, bool both) {
        double sum = 0;
        for (int k = 0; k < count && k < first_family; ++k)
            sum += std::norm(m(k, column));
        for (int k = 0; both && k < count && k < second_family; ++k)
            sum += std::norm(m(count + k, column));
        return sum;
    };
    ScatPower p;
    const int in_first = c.both || c.te ? core.N_PROP_INPUT_TE : core.N_PROP_INPUT_TM;
    const int out_first = c.both || c.te ? core.N_PROP_APERTURE_TE : core.N_PROP_APERTURE_TM;
    p.fed = c.j0 < (c.te ? core.N_PROP_INPUT_TE : core.N_PROP_INPUT_TM);
    p.reflected = power(core.TOTAL_S11, c.n_in, in_first, core.N_PROP_INPUT_TM, c.both);
    p.through = power(core.TOTAL_S21, c.n_out, out_first, core.N_PROP_APERTURE_TM, c.both);
    return p;
}

// The shortest guide between two junctions of modules 1..last against its radius, of those that
// both junctions close off: wider than the guides before and after it (a slot), or beside a
// coaxial stub. Both junctions reflect its higher modes almost wholly, and the cascade through it
// nears singularity as it shortens (a narrower piece, an iris, passes them on). Nothing when no
// guide is such.
struct ShortGuide {
    int module = 0;  // the guide runs from the junction of this module to the next
    double length = 0, ratio = 0;
    double z = 0;  // its start, from the horn's input
};

std::optional<ShortGuide> shortest_guide(const HORN_INTERIOR_MESH& mesh, int last)
{
    const auto wider = [](double r, double than) { return r > than * (1.0 + kMeshRadiusTolerance); };
    std::optional<ShortGuide> shortest;
    double z = 0;
    for (int j = 1; j < last && j < static_cast<int>(mesh.size()); ++j) {
        const HornModule& a = mesh[static_cast<std::size_t>(j - 1)];
        const HornModule& b = mesh[static_cast<std::size_t>(j)];
        z += a.input_shift;
        const double length = a.output_shift + b.input_shift, radius = a.output_radius;
        const bool closed =
            (wider(radius, a.input_radius) && wider(radius, b.output_radius)) || a.stub_length > 0 || b.stub_length > 0;
        if (closed && radius > 0 && (!shortest || length / radius < shortest->ratio))
            shortest = ShortGuide{j, length, length / radius, z};
        z += a.output_shift;
    }
    return shortest;
}

// A guide shorter than this share of its radius is named as the likely cause of a refusal: its
// modes barely decay between its junctions, and both reflect them almost wholly.
constexpr double kShortGuide = 1e-3;

// Module i is in the cascade: a passive horn gives back no more power than it is fed, and an
// analysis that does (or gives no finite power) is not one of this horn. The frequency is refused
// (false after the FATAL report) with the power, and with the shortest guide both its junctions
// close off when that is short enough to be the likely cause.
bool scat_passive(const ScatCall& c, const HORN_INTERIOR_MESH& mesh, int i, const ScatPower& p, int& status)
{
    const double out = p.reflected + p.through;
    if (!p.fed || out <= 1.0 + kPassiveExcess)
        return true;
    const std::string what = i == c.n_mod
                                 ? std::string("Reflected and transmitted")
                                 : "Reflected after module " + std::to_string(i) + " of " + std::to_string(c.n_mod);
    std::vector<std::string> lines{passive_power_line(what, out)};
    const std::optional<ShortGuide> guide = shortest_guide(mesh, i);
    if (guide && guide->ratio < kShortGuide) {
        lines.push_back("The guide between the junctions of modules " + std::to_string(guide->module) + " and " +
                        std::to_string(guide->module + 1) + ", " + trim(fmt::f_field(1e3 * guide->z, 16, 3)) +
                        " mm from the");
        lines.push_back("input, is " + short_number(guide->length) + " m long (" + short_number(guide->ratio) +
                        " of its radius): too short to be analysed.");
    } else {
        lines.push_back("No slot, nor guide beside a stub, is shorter than a thousandth of its radius.");
    }
    mm_fail_lines(status, kScatRoutine, passive_refusal_text(c.freq_text), lines, c.object_number);
    return false;
}

// Module i, whose blocks the core holds, cascaded onto the interior so far (its blocks oriented
// from input to output) and held to the power it is fed; the last module leaves the whole interior
// in the module blocks, an earlier one is kept as a node when nodes are asked for. false after a
// FATAL report.
bool scat_join_module(MM_CORE_MODULE& core, const COR_HORN_MM_RUN& run, const ScatCall& c, int i,
                      const HORN_INTERIOR_MESH& mesh, std::vector<GSM_NODE>* nodes, int& status)
{
    const HornModule& m = mesh[static_cast<std::size_t>(i - 1)];
    const std::vector<int>& N1 = run.modes_in;
    const std::vector<int>& N2 = run.modes_out;
    const int p = c.p;
    const bool wide_is_input = m.input_radius > m.output_radius;
    const int uh = c.hat(N1[i - 1]), vh = c.hat(N2[i - 1]);
    // Orient the module from its input to its output.
    CMatrix& s11 = wide_is_input ? core.GSM_WW : core.GSM_NN;
    CMatrix& s12 = wide_is_input ? core.GSM_WN : core.GSM_NW;
    CMatrix& s21 = wide_is_input ? core.GSM_NW : core.GSM_WN;
    CMatrix& s22 = wide_is_input ? core.GSM_NN : core.GSM_WW;
    if (i == 1) {
        copy_ref(s11.ref(uh, uh), core.TOTAL_S11, uh, uh);
        copy_ref(s12.ref(uh, vh), core.TOTAL_S12, uh, vh);
        copy_ref(s21.ref(vh, uh), core.TOTAL_S21, vh, uh);
        copy_ref(s22.ref(vh, vh), core.TOTAL_S22, vh, vh);
    } else {
        if (N1[i - 1] != N2[i - 2]) {
            mm_fail_internal(status, kScatRoutine,
                             "Inconsistency between N1(I) and N2(I-1) for module no. " + std::to_string(i),
                             c.object_number);
            return false;
        }
        GSM_CASCADE(p, uh, vh, s11.ref(uh, uh), s12.ref(uh, vh), s21.ref(vh, uh), s22.ref(vh, vh), status);
        if (status != 0) {
            status = 0;
            mm_fail(status, kScatRoutine, core.MM_MESSAGE, c.object_number);
            return false;
        }
    }
    // Before anything of it is kept or shown.
    if (!scat_passive(c, mesh, i, scat_cascade_power(core, c, i), status))
        return false;
    if (i == c.n_mod) {
        // From here on the module blocks describe the whole interior: N = horn input.
        copy_ref(core.TOTAL_S11.ref(p, p), core.GSM_NN, p, p);
        copy_ref(core.TOTAL_S12.ref(p, vh), core.GSM_NW, p, vh);
        copy_ref(core.TOTAL_S21.ref(vh, p), core.GSM_WN, vh, p);
        copy_ref(core.TOTAL_S22.ref(vh, vh), core.GSM_WW, vh, vh);
        core.gsm_na = c.n_in;
        core.gsm_nb = c.n_out;
    } else if (nodes != nullptr) {
        GSM_NODE node;
        node.module = i;
        node.p = p;
        node.r = vh;
        try {
            node.s11 = core.TOTAL_S11.block(p, p);
            node.s12 = core.TOTAL_S12.block(p, vh);
            node.s21 = core.TOTAL_S21.block(vh, p);
            node.s22 = core.TOTAL_S22.block(vh, vh);
        } catch (const std::bad_alloc&) {
            mm_fail(status, kScatRoutine, "Could not allocate memory", c.object_number);
            return false;
        }
        try {
            nodes->push_back(std::move(node));
        } catch (const std::bad_alloc&) {
            mm_fail(status, kScatRoutine, "Could not allocate memory", c.object_number);
            return false;
        }
    }
    return true;
}

// The reflection of the excited mode after module i, reported as return loss on the progress and
// out-file lines and kept with the transmission into both families in the detailed data.
cplx scat_report_module(MM_CORE_MODULE& core, const COR_HORN_MM_RUN& run, const ScatCall& c, int i,
                        DETAILED_ANALYSIS_DATA* detail)
{
    const int j0 = c.j0, f = c.f;
    cplx s{};
    cplx t_te{}, t_tm{};
    if (!c.both || c.te) {
        s = core.TOTAL_S11(j0, j0);
        if (c.both) {
            t_te = core.TOTAL_S21(j0, j0);
            t_tm = core.TOTAL_S21(run.modes_out[i - 1] + j0, j0);
        }
    } else {
        s = core.TOTAL_S11(c.n_in + j0, c.n_in + j0);
    }
    const double rl = return_loss_db(s);
    if (!c.quiet) {
        core.least_shown_return_loss = std::min(core.least_shown_return_loss, rl);
        const std::string module_text = fit(std::to_string(i) + "/" + c.count_text, 10);
        const std::string head = fit(c.freq_text, 20) + std::string(5, ' ') + module_text + std::string(3, ' ');
        if (core.shell.progress)
            core.shell.progress(head + fmt::f_field(rl, 8, 2, fmt::kOutLineStyle) + " dB");
        if (core.shell.write_out)
            core.shell.write_out(head + fmt::f_field(rl, 8, 3, fmt::kOutLineStyle) + " dB");
    }
    if (detail != nullptr && detail->enabled) {
        if (i - 1 < detail->module_reflection.rows && f < detail->module_reflection.cols)
            detail->module_reflection(i - 1, f) = s;
        if (c.n == 1 && c.te && i - 1 < detail->conversion_modules) {
            const std::size_t base =
                3 * (static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(f) * detail->conversion_modules);
            if (base + 2 < detail->mode_conversion.size()) {
                detail->mode_conversion[base] = t_te;
                detail->mode_conversion[base + 1] = t_tm;
                detail->mode_conversion[base + 2] = std::abs(t_te) == 0.0 ? cplx{} : t_tm / t_te;
            }
        }
    }
    return s;
}

// The family of the excited mode and column j0 of the whole interior's block towards side out.
MmFamily scat_excited_family(const ScatCall& c) { return c.both ? (c.te ? MmFamily::te : MmFamily::tm) : MmFamily::te; }

const cplx* scat_column(const ScatCall& c, MmSide out, MmFamily out_family)
{
    const la::MatrixRef b = gsm_block(out, MmSide::narrow, out_family, scat_excited_family(c));
    return b.data + static_cast<std::size_t>(c.j0) * b.ld;
}

// Power balance from the whole interior's matrix, column j0 of the excited family: the radiated
// power, and the final reflection and loss in the detailed data.
void scat_power_balance(const MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c, cplx s,
                        DETAILED_ANALYSIS_DATA* detail)
{
    const int f = c.f;
    const ScatPower balance = scat_interior_norms(core, c);
    const double reflected = balance.reflected, through = balance.through;
    const double e = std::max(1e-20, std::abs(1.0 - reflected));
    const double total = reflected + through;
    if (f < static_cast<int>(run.radiated_power.size()))
        run.radiated_power[f] = total - reflected;
    if (detail != nullptr && detail->enabled) {
        if (f < static_cast<int>(detail->final_reflection.size()))
            detail->final_reflection[f] = s;
        if (f < static_cast<int>(detail->loss_db.size()))
            detail->loss_db[f] = -10.0 * std::log10(std::max(std::abs(1.0 - std::abs(1.0 - total) / e), 1e-20));
    }
}

// Aperture amplitudes of the modes leaving the horn; the returning ones are the exterior's.
void scat_aperture_amplitudes(const MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c,
                              DETAILED_ANALYSIS_DATA* detail)
{
    const int f = c.f, n_out = c.n_out;
    const bool both = c.both, te = c.te;
    const cplx* fwd_te = both || te ? scat_column(c, MmSide::wide, MmFamily::te) : nullptr;
    const cplx* fwd_tm =
        both ? scat_column(c, MmSide::wide, MmFamily::tm) : (te ? nullptr : scat_column(c, MmSide::wide, MmFamily::te));
    for (int k = 0; k < n_out && k < run.n_modes_max; ++k) {
        run.aperture_te_fwd(k, f) = fwd_te ? fwd_te[k] : cplx{};
        run.aperture_tm_fwd(k, f) = fwd_tm ? fwd_tm[k] : cplx{};
        run.aperture_te_bwd(k, f) = 0.0;
        run.aperture_tm_bwd(k, f) = 0.0;
    }
    if (detail != nullptr && detail->enabled) {
        if (f < detail->propagating_aperture.cols) {
            detail->propagating_aperture(0, f) = core.N_PROP_APERTURE_TE;
            detail->propagating_aperture(1, f) = core.N_PROP_APERTURE_TM;
        }
        const int modes = detail->amplitude_modes;
        for (int k = 0; k < n_out && k < modes; ++k) {
            const std::size_t base = static_cast<std::size_t>(k) + 2 * static_cast<std::size_t>(modes) * f;
            if (base + modes < detail->aperture_amplitudes.size()) {
                detail->aperture_amplitudes[base] = run.aperture_te_fwd(k, f);
                detail->aperture_amplitudes[base + modes] = run.aperture_tm_fwd(k, f);
            }
        }
    }
}

// The input reflection coefficient of the excited mode: kept in the run, written to the out file.
void scat_reflection_line(const MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c)
{
    const MmFamily exc = scat_excited_family(c);
    const la::MatrixRef nn = gsm_block(MmSide::narrow, MmSide::narrow, exc, exc);
    const cplx gamma = nn.data[c.j0 + static_cast<std::size_t>(c.j0) * nn.ld];
    if (c.f < static_cast<int>(run.refl_coef.size()))
        run.refl_coef[c.f] = gamma;
    std::string line = "   REFLECTION COEFFICIENT: " + fmt::e_field(std::abs(gamma), 14, 6, fmt::kOutLineStyle);
    line.resize(107, ' ');
    if (core.shell.write_out)
        core.shell.write_out(line);
}

// Module i made on the core itself and cascaded onto the interior, as the serial loop does: the
// break asked before it, its failure reported as its own. false after a FATAL report.
bool scat_next_module(MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c, const HORN_INTERIOR_MESH& mesh,
                      double k0, DETAILED_ANALYSIS_DATA* detail, std::vector<GSM_NODE>* nodes, int i, cplx& s,
                      int& status)
{
    if (core.shell.break_requested && core.shell.break_requested()) {
        mm_fail(status, kScatRoutine, "Breaked by user", c.object_number);
        return false;
    }
    const HornModule& m = mesh[static_cast<std::size_t>(i - 1)];
    scat_module(run, c, i, m, k0, status);
    if (status != 0) {
        status = 0;
        mm_fail(status, kScatRoutine, core.MM_MESSAGE, c.object_number);
        return false;
    }
    if (!scat_join_module(core, run, c, i, mesh, nodes, status))
        return false;
    s = scat_report_module(core, run, c, i, detail);
    return true;
}

// One module's scattering matrix made on a worker thread, waiting to be cascaded.
struct ModuleSlot {
    CMatrix nn, nw, wn, ww;
    int na = 0, nb = 0, order = 0, family = 2;
    int prop_in_te = 0, prop_in_tm = 0, prop_ap_te = 0, prop_ap_tm = 0;
    int status = 0;
    std::vector<MmDeferredReport> reports;
    std::string message;
};

void swap_blocks(MM_CORE_MODULE& core, ModuleSlot& slot)
{
    core.GSM_NN.a.swap(slot.nn.a);
    core.GSM_NW.a.swap(slot.nw.a);
    core.GSM_WN.a.swap(slot.wn.a);
    core.GSM_WW.a.swap(slot.ww.a);
}

// An empty slot with room for a module's blocks of n2 rows and columns, in the storage it already
// has where that is of this size (may throw bad_alloc).
void size_module_slot(ModuleSlot& slot, std::size_t n2)
{
    for (CMatrix* m : {&slot.nn, &slot.nw, &slot.wn, &slot.ww})
        if (static_cast<std::size_t>(m->ld) != n2 || m->a.size() != n2 * n2)
            m->resize(static_cast<int>(n2), static_cast<int>(n2));
    slot.status = 0;
    slot.reports.clear();
    slot.message.clear();
}

// `count` empty slots with room for a module's blocks on the core's mode counts.
void size_module_slots(std::vector<ModuleSlot>& slots, const MM_CORE_MODULE& core, int count)
{
    slots.resize(static_cast<std::size_t>(count));
    for (ModuleSlot& slot : slots)
        size_module_slot(slot, 2 * static_cast<std::size_t>(core.N_MAX));
}

// What a worker's core made of one module (status st of scat_module), kept in its slot.
void keep_module(MM_CORE_MODULE& worker, int st, ModuleSlot& slot)
{
    slot.status = st;
    if (st == 0) {
        swap_blocks(worker, slot);
        slot.na = worker.gsm_na;
        slot.nb = worker.gsm_nb;
        slot.order = worker.gsm_order;
        slot.family = worker.gsm_family;
        slot.prop_in_te = worker.N_PROP_INPUT_TE;
        slot.prop_in_tm = worker.N_PROP_INPUT_TM;
        slot.prop_ap_te = worker.N_PROP_APERTURE_TE;
        slot.prop_ap_tm = worker.N_PROP_APERTURE_TM;
    } else {
        slot.reports = std::move(worker.deferred);
        worker.deferred.clear();
        slot.message = worker.MM_MESSAGE;
    }
}

// Module i, made on a worker into `slot`, cascaded onto the interior on the calling thread as the
// serial loop would: the break asked before it, its failure reported as its own. false after a
// FATAL report.
bool cascade_kept_module(MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c, const HORN_INTERIOR_MESH& mesh,
                         DETAILED_ANALYSIS_DATA* detail, std::vector<GSM_NODE>* nodes, int i, ModuleSlot& slot, cplx& s,
                         int& status)
{
    if (core.shell.break_requested && core.shell.break_requested()) {
        mm_fail(status, kScatRoutine, "Breaked by user", c.object_number);
        return false;
    }
    if (slot.status != 0) {
        if (slot.status < 0) {
            fail_thrown(status, slot.status, slot.message, c.object_number);
            return false;
        }
        mm_report_deferred(slot.reports, core);
        core.MM_MESSAGE = slot.message;
        mm_fail(status, kScatRoutine, core.MM_MESSAGE, c.object_number);
        return false;
    }
    swap_blocks(core, slot);
    core.gsm_na = slot.na;
    core.gsm_nb = slot.nb;
    core.gsm_order = slot.order;
    core.gsm_family = slot.family;
    if (i == 1) {
        core.N_PROP_INPUT_TE = slot.prop_in_te;
        core.N_PROP_INPUT_TM = slot.prop_in_tm;
    }
    if (i == c.n_mod) {
        core.N_PROP_APERTURE_TE = slot.prop_ap_te;
        core.N_PROP_APERTURE_TM = slot.prop_ap_tm;
    }
    if (!scat_join_module(core, run, c, i, mesh, nodes, status))
        return false;
    s = scat_report_module(core, run, c, i, detail);
    return true;
}

// The modules of one frequency with the module stage on `team` threads: a batch of modules is
// made side by side, each by one thread on its own copy of the core, then cascaded in order on
// the calling thread. Every module is computed as the serial loop computes it and the cascade
// keeps its order, so the result does not depend on the team. false after a FATAL report.
bool scat_modules_parallel(MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c,
                           const HORN_INTERIOR_MESH& mesh, double k0, DETAILED_ANALYSIS_DATA* detail,
                           std::vector<GSM_NODE>* nodes, int team, cplx& s, int& status)
{
    const int batch = std::min(c.n_mod, 2 * team);
    std::vector<ModuleSlot> slots;
    try {
        size_module_slots(slots, core, batch);
    } catch (const std::bad_alloc&) {
        mm_fail(status, kScatRoutine, "Could not allocate memory", c.object_number);
        return false;
    }
    // One private core per thread, copied once for the whole frequency.
    std::vector<MM_CORE_MODULE> workers;
    try {
        workers.assign(static_cast<std::size_t>(team), core);
    } catch (const std::bad_alloc&) {
        mm_fail(status, kScatRoutine, "Could not allocate memory", c.object_number);
        return false;
    }
    for (MM_CORE_MODULE& w : workers)
        w.defer_reports = true;
    for (int first = 1; first <= c.n_mod; first += batch) {
        const int last = std::min(c.n_mod, first + batch - 1);
#pragma omp parallel num_threads(std::min(team, last - first + 1))
        {
            MM_CORE_MODULE& worker = workers[static_cast<std::size_t>(omp_get_thread_num())];
            const MmCoreThreadScope scope(worker);
#pragma omp for schedule(dynamic, 1)
            for (int i = first; i <= last; ++i) {
                ModuleSlot& slot = slots[static_cast<std::size_t>(i - first)];
                int st = 0;
                std::string thrown;
                try {
                    scat_module(run, c, i, mesh[static_cast<std::size_t>(i - 1)], k0, st);
                } catch (...) {
                    st = thrown_status(i, thrown);
                }
                keep_module(worker, st, slot);
                if (st < 0)
                    slot.message = thrown;
            }
        }
        for (int i = first; i <= last; ++i)
            if (!cascade_kept_module(core, run, c, mesh, detail, nodes, i, slots[static_cast<std::size_t>(i - first)],
                                     s, status))
                return false;
    }
    return true;
}

// Inside a parallel sweep, a frequency that threads without a frequency of their own may help:
// its modules are posted, this thread makes every module nobody has taken on its own core and
// cascades it at once, as the serial loop does, and a module a helper made waits in a slot until
// its turn. A slot gets its storage when a helper first fills it, so a frequency nobody helps
// holds nothing more than a serial one.
constexpr int kHelpSlots = ModuleHelp::kSlots;

// Slots up to this size stay with a thread after its frequency (those of an ordinary horn are well
// below); larger ones, whose modules far outweigh their allocation, are given back rather than
// held by a thread that may not be helped again.
constexpr std::size_t kKeptSlotBytes = std::size_t{64} << 20;

std::vector<ModuleSlot>& help_slots()
{
    thread_local std::vector<ModuleSlot> slots;
    return slots;
}

bool scat_modules_helped(MM_CORE_MODULE& core, COR_HORN_MM_RUN& run, const ScatCall& c, const HORN_INTERIOR_MESH& mesh,
                         double k0, DETAILED_ANALYSIS_DATA* detail, std::vector<GSM_NODE>* nodes, ModuleHelp& help,
                         cplx& s, int& status)
{
    std::vector<ModuleSlot>& slots = help_slots();
    try {
        slots.resize(kHelpSlots);
    } catch (const std::bad_alloc&) {
        mm_fail(status, kScatRoutine, "Could not allocate memory", c.object_number);
        return false;
    }
    const std::size_t n2 = 2 * static_cast<std::size_t>(core.N_MAX);
    ModuleHelp::Board board;
    board.modules = c.n_mod;
    board.slots = kHelpSlots;
    board.ready.assign(kHelpSlots, 0);
    // A helper's module, made on the helper's core and handed to its slot.
    board.make = [&run, &c, &mesh, k0, &slots, n2](int i, MM_CORE_MODULE& maker) {
        ModuleSlot& slot = slots[static_cast<std::size_t>((i - 1) % kHelpSlots)];
        try {
            size_module_slot(slot, n2);
            // The last module writes the aperture's figures into this frequency's column.
            maker.run = &run;
            maker.freq = c.f;
            const MmCoreThreadScope scope(maker);
            int st = 0;
            scat_module(run, c, i, mesh[static_cast<std::size_t>(i - 1)], k0, st);
            keep_module(maker, st, slot);
        } catch (...) {
            slot.status = thrown_status(i, slot.message);
        }
    };
    help.post(board);
    bool ok = true;
    for (int i = 1; i <= c.n_mod && ok; ++i) {
        try {
            if (help.take(board, i)) {
                ok = scat_next_module(core, run, c, mesh, k0, detail, nodes, i, s, status);
            } else {
                help.wait_made(board, i);
                if (board.failed_module == i) {
                    fail_thrown(status, board.failed_status, board.failure, c.object_number);
                    ok = false;
                } else {
                    ok = cascade_kept_module(core, run, c, mesh, detail, nodes, i,
                                             slots[static_cast<std::size_t>((i - 1) % kHelpSlots)], s, status);
                }
            }
        } catch (...) {
            std::string message;
            fail_thrown(status, thrown_status(i, message), message, c.object_number);
            ok = false;
        }
        help.cascaded(board, i, ok);
    }
    help.withdraw(board);
    std::size_t held = 0;
    for (const ModuleSlot& slot : slots)
        held += 4 * slot.nn.a.size() * sizeof(cplx);
    if (held > kKeptSlotBytes)
        std::vector<ModuleSlot>().swap(slots);
    return ok;
}

}  // namespace

void SCAT_MATRIX(int object_number, COR_HORN_MM_RUN& run, int ifreq, const std::string& freq_text,
                 const std::string& module_count_text, double k0, int n_mod, const HORN_INTERIOR_MESH& mesh,
                 DETAILED_ANALYSIS_DATA* detail, int& status, std::vector<GSM_NODE>* nodes, bool quiet)
{
    constexpr std::string_view routine = kScatRoutine;
    status = 0;
    MM_CORE_MODULE& core = mm_core();
    core.least_shown_return_loss = HUGE_VAL;
    // Guards against a call the set-up did not prepare: the final steps read the last module.
    if (n_mod < 1)
        return mm_fail(status, routine, "The horn interior has no modules", object_number);
    if (n_mod > static_cast<int>(mesh.size()) || n_mod > static_cast<int>(run.modes_in.size()) || ifreq < 1 ||
        ifreq > run.n_freq_results || run.n_modes_max < core.N_NEEDED || core.N_MAX < core.N_NEEDED)
        return mm_fail_internal(status, routine, "The analysis was not set up for this horn and frequency",
                                object_number);
    core.run = &run;
    core.freq = ifreq - 1;
    ScatCall c;
    c.object_number = object_number;
    c.f = ifreq - 1;
    c.n_mod = n_mod;
    c.n = run.mode_m;
    c.both = c.n != 0;
    c.te = run.mode_type == 2;
    c.j0 = run.mode_n - 1;
    c.n_in = run.modes_in[0];
    c.n_out = run.modes_out[static_cast<std::size_t>(n_mod) - 1];
    if (c.j0 < 0 || c.j0 >= c.n_in)
        return mm_fail(status, routine, "The excited mode is not among the modes of the input guide", object_number);
    c.p = c.hat(c.n_in);
    c.freq_text = freq_text;
    c.count_text = trim_right(module_count_text);
    c.quiet = quiet;
    // The ports' impedance phasors, which the power balance of every module's cascade reads.
    const HornModule& first = mesh.front();
    const HornModule& last = mesh[static_cast<std::size_t>(n_mod) - 1];
    try {
        guide_impedance_phasors(run, first.input_radius, first.eps_input, first.conductivity, k0, c.n_in,
                                core.input_phasors);
        guide_impedance_phasors(run, last.output_radius, last.eps_output, last.conductivity, k0, c.n_out,
                                core.output_phasors);
    } catch (const std::bad_alloc&) {
        return mm_fail(status, routine, "Could not allocate memory", object_number);
    }

    cplx s{};
    // Side by side when the caller runs alone: inside a parallel sweep its thread is all it has,
    // with the threads that have run out of frequencies where the sweep lets them help. What a
    // module's work throws on this thread ends the frequency as its failure.
    const int team = omp_in_parallel() ? 1 : std::min(omp_get_max_threads(), n_mod);
    int module = 0;
    try {
        if (team > 1 && n_mod >= 4) {
            if (!scat_modules_parallel(core, run, c, mesh, k0, detail, nodes, team, s, status))
                return;
        } else if (core.help != nullptr && n_mod > 1) {
            if (!scat_modules_helped(core, run, c, mesh, k0, detail, nodes, *core.help, s, status))
                return;
        } else {
            for (module = 1; module <= n_mod; ++module)
                if (!scat_next_module(core, run, c, mesh, k0, detail, nodes, module, s, status))
                    return;
        }
    } catch (...) {
        std::string message;
        status = 0;
        return fail_thrown(status, thrown_status(module, message), message, object_number);
    }
    scat_power_balance(core, run, c, s, detail);
    scat_aperture_amplitudes(core, run, c, detail);
    scat_reflection_line(core, run, c);
}

void ModuleHelp::frequency_ended()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        --m_running;
    }
    m_changed.notify_all();
}

void ModuleHelp::help(MM_CORE_MODULE& core)
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (m_running > 0) {
        // The first module nobody has taken whose slot its cascade has freed.
        Board* found = nullptr;
        for (Board* b : m_boards)
            if (!b->closed && b->next <= b->modules && b->next <= b->cascaded + b->slots) {
                found = b;
                break;
            }
        if (found == nullptr) {
            // Meanwhile the outsides' matrices, which the sweep makes as tasks, may want a thread.
            hold.unlock();
#pragma omp taskyield
            hold.lock();
            m_changed.wait_for(hold, std::chrono::milliseconds(1));
            continue;
        }
        const int module = found->next++;
        ++found->working;
        hold.unlock();
        // A make that throws must not end the program nor leave the frequency waiting for its
        // module: the module counts as made, and the board carries the failure.
        std::string failure;
        int failed = 0;
        try {
            found->make(module, core);
        } catch (...) {
            failed = thrown_status(module, failure);
        }
        hold.lock();
        if (failed != 0 && found->failed_module == 0) {
            found->failed_module = module;
            found->failed_status = failed;
            found->failure.swap(failure);
        }
        found->ready[static_cast<std::size_t>((module - 1) % found->slots)] = module;
        --found->working;
        ++m_made_by_helpers;
        m_changed.notify_all();
    }
}

void ModuleHelp::post(Board& board)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_boards.push_back(&board);
    }
    m_changed.notify_all();
}

bool ModuleHelp::take(Board& board, int module)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (board.next != module)
        return false;
    ++board.next;
    return true;
}

void ModuleHelp::wait_made(Board& board, int module)
{
    std::unique_lock<std::mutex> hold(m_lock);
    const std::size_t slot = static_cast<std::size_t>((module - 1) % board.slots);
    m_changed.wait(hold, [&] { return board.ready[slot] == module; });
}

void ModuleHelp::cascaded(Board& board, int module, bool ok)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        board.ready[static_cast<std::size_t>((module - 1) % board.slots)] = 0;
        board.cascaded = module;
        board.closed = board.closed || !ok;
    }
    m_changed.notify_all();
}

void ModuleHelp::withdraw(Board& board)
{
    std::unique_lock<std::mutex> hold(m_lock);
    board.closed = true;
    m_changed.wait(hold, [&] { return board.working == 0; });
    m_boards.erase(std::find(m_boards.begin(), m_boards.end(), &board));
}

}  // namespace zoral

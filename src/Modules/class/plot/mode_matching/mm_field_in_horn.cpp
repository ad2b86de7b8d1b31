// mm_field_in_horn.cpp — the field inside an analysed horn: the horn solved once more at the plot
// frequency, the mode amplitudes at every junction from the cascades of both sides, and the modal
// sums that give the electric field at any point of a region.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/report/kav_progress.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_gsm.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

// Errors from the solver are reported under this name, the same one the drawing code uses, so a
// user sees one routine for the whole plot.
constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_PLOT_FIELD_IN_HORN";

// A dense column-major matrix.
struct Mat {
    int rows = 0, cols = 0;
    std::vector<cplx> v;
    Mat() = default;
    // The elements start at zero, and product and the assembly of the exported blocks rely on that
    // when there is nothing to add.
    Mat(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * static_cast<std::size_t>(c)) {}
    // The data must already hold r times c values in column order, because the size is not checked
    // here.
    Mat(int r, int c, std::vector<cplx> data) : rows(r), cols(c), v(std::move(data)) {}
    // BLAS and LAPACK demand a leading dimension of at least 1, so an empty matrix still passes 1.
    la::MatrixRef ref() { return {v.data(), rows, cols, rows > 0 ? rows : 1}; }
};

// The operands come by value because ref() hands out a mutable pointer. The caller must see to it
// that a.cols equals b.rows.
Mat product(Mat a, Mat b)
{
    Mat c(a.rows, b.cols);
    // An empty inner dimension skips the call and leaves c at zero, which is the right value of an
    // empty sum.
    if (a.rows > 0 && b.cols > 0 && a.cols > 0)
        la::gemm(la::Op::none, la::Op::none, 1.0, a.ref(), b.ref(), 0.0, c.ref());
    return c;
}

Mat sum(Mat a, const Mat& b)
{
    for (std::size_t i = 0; i < a.v.size(); ++i)
        a.v[i] += b.v[i];
    return a;
}

// (I - a)^-1 b; false when I - a is singular.
bool solve_shifted(const Mat& a, Mat b, Mat& x)
{
    // The shifted matrix is built as a separate copy because the LU factorisation overwrites it,
    // while prepend_module uses the same a for two solves.
    Mat m(a.rows, a.cols);
    for (int j = 0; j < a.cols; ++j)
        for (int i = 0; i < a.rows; ++i)
            m.v[i + static_cast<std::size_t>(j) * a.rows] =
                (i == j ? 1.0 : 0.0) - a.v[i + static_cast<std::size_t>(j) * a.rows];
    std::vector<la::Int> pivots;
    if (m.rows > 0 && la::lu_factor(m.ref(), pivots) != 0)
        return false;
    // The solution replaces the right-hand side in b, which is why b comes by value and is moved
    // into x afterwards. On failure x keeps its old content.
    if (m.rows > 0 && b.cols > 0 && la::lu_solve(m.ref(), pivots, b.ref()) != 0)
        return false;
    x = std::move(b);
    return true;
}

std::vector<cplx> apply(Mat a, std::vector<cplx> x)
{
    // With no columns the result stays a zero vector of a.rows entries, so it can still be added
    // to another term.
    std::vector<cplx> y(static_cast<std::size_t>(a.rows));
    if (a.rows > 0 && a.cols > 0)
        la::gemv(la::Op::none, 1.0, a.ref(), x.data(), 1, 0.0, y.data(), 1);
    return y;
}

// The result has the length of a. Entries of b beyond that length are ignored, and missing ones
// count as zero.
std::vector<cplx> add(std::vector<cplx> a, const std::vector<cplx>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

// In a node, p is the number of waves at the front port and r at the rear port. These four helpers
// copy a block out with its shape, s12 being p by r and s21 r by p.
Mat b11(const GSM_NODE& g) { return {g.p, g.p, g.s11}; }
Mat b12(const GSM_NODE& g) { return {g.p, g.r, g.s12}; }
Mat b21(const GSM_NODE& g) { return {g.r, g.p, g.s21}; }
Mat b22(const GSM_NODE& g) { return {g.r, g.r, g.s22}; }

// The module m joined in front of the rest r through their common port (Redheffer star product):
// Y = (I - m22 r11)^-1, X = (I - r11 m22)^-1; C11 = m11 + m12 r11 Y m21, C12 = m12 X r12,
// C21 = r21 Y m21, C22 = r22 + r21 Y m22 r12. False when a junction matrix is singular.
bool prepend_module(const GSM_NODE& m, GSM_NODE& r)
{
    Mat ym21, xr12, ym22r12;
    // Both orders of the product are needed because matrices do not commute. They are square only
    // when m.r equals r.p, the size of the common port. As scalars, m22 = r11 = 0.5 and m21 = r21
    // = 1 give C21 = 1 / (1 - 0.25) = 1.333, the sum of all bounces between the two parts.
    const Mat m22r11 = product(b22(m), b11(r)), r11m22 = product(b11(r), b22(m));
    if (!solve_shifted(m22r11, b21(m), ym21) || !solve_shifted(r11m22, b12(r), xr12) ||
        !solve_shifted(m22r11, product(b22(m), b12(r)), ym22r12))
        return false;
    // The result is collected in a node of its own because the blocks of r are read up to the last
    // product. A failed solve above therefore leaves r unchanged.
    GSM_NODE c;
    c.p = m.p;
    c.r = r.r;
    c.s11 = sum(b11(m), product(product(b12(m), b11(r)), ym21)).v;
    c.s12 = product(b12(m), xr12).v;
    c.s21 = product(b21(r), ym21).v;
    c.s22 = sum(b22(r), product(b21(r), ym22r12)).v;
    r = std::move(c);
    return true;
}

// Radius, permittivity, conductivity and axial extent of region j.
struct Region {
    // The axial extent is measured from the region's own reference plane at z = 0, not from the
    // horn's aperture. It runs from minus the length before the plane to the length after it.
    double a = 0, eps = 1, sigma = 0, z_from = 0, z_to = 0;
};
// A mesh of n modules has n + 1 regions, numbered 0 to n, and the mesh must not be empty. Region j
// lies between module j and module j + 1, counted from 1.
Region region_of(const HornFieldSolution& s, int j)
{
    const int n = static_cast<int>(s.mesh.size());
    Region r;
    // Regions 0 and 1 both read the first module: region 0 takes its input side and region 1 its
    // output side.
    const HornModule& before = s.mesh[static_cast<std::size_t>(j >= 1 ? j - 1 : 0)];
    r.a = j == 0 ? before.input_radius : before.output_radius;
    r.eps = j == 0 ? before.eps_input : before.eps_output;
    r.sigma = before.conductivity;
    // Region 0 has no module before it and region n none after it, so each of them has its
    // reference plane at one end.
    r.z_from = j >= 1 ? -before.output_shift : 0.0;
    r.z_to = j < n ? s.mesh[static_cast<std::size_t>(j)].input_shift : 0.0;
    return r;
}

// Modal sum in the mode's own frame at (rho, phi, z) of region j.
std::array<cplx, 3> modal_sum(const HornFieldSolution& s, int j, double rho, double phi, double z)
{
    const Region r = region_of(s, j);
    const int count = s.counts[static_cast<std::size_t>(j)];
    const int rows = 3;
    // Each column holds the three field components of one mode, so component c of mode i is at 3
    // (i - 1) + c.
    std::vector<cplx> e_tm(static_cast<std::size_t>(rows) * count), e_te(static_cast<std::size_t>(rows) * count);
    // The radius is held at 1e-6 or more so that the mode functions are never evaluated exactly on
    // the axis. TE and TM fields come back in separate arrays.
    WAVEGUIDE_MODE_FIELD(count, r.a, s.k, r.eps, 1.0, r.sigma, std::max(rho, 1e-6), phi, e_tm.data(), e_te.data(), true,
                         s.tm_only);
    const double k = s.k * std::sqrt(r.eps);
    // This is the skin depth of the wall, with s.k * c0 as the angular frequency, divided by the
    // radius. The axial wavenumbers take it as a relative wall loss.
    const double delta = std::sqrt(2.0 / (r.sigma * s.k * c0 * mu0)) / r.a;
    const std::vector<cplx>& a = s.a[static_cast<std::size_t>(j)];
    const std::vector<cplx>& b = s.b[static_cast<std::size_t>(j)];
    std::array<cplx, 3> f{};
    // For m other than 0 both families take part. For m = 0 they do not couple, and only the
    // excited one is stored and summed.
    const bool te = s.m != 0 || !s.tm_only, tm = s.m != 0 || s.tm_only;
    // The amplitude vectors hold all TE modes first and the TM modes after them. With m = 1 and 12
    // modes per family, TM mode 3 is at 12 + 3 - 1 = 14; with m = 0 the single family starts at 0.
    const int tm_offset = s.m != 0 ? count : 0;
    for (int i = 1; i <= count; ++i) {
        if (te) {
            cplx gamma;
            AXIAL_WAVENUMBER_TE(gamma, r.a, k, delta, i);
            // The forward wave varies as exp(-j gamma z) and the returning wave as its reciprocal.
            // Both amplitudes refer to z = 0, so z has to be the local coordinate of the region.
            const cplx e1 = std::exp(cplx(0, -1) * gamma * z), e2 = 1.0 / e1;
            const cplx w = a[static_cast<std::size_t>(i - 1)] * e1 + b[static_cast<std::size_t>(i - 1)] * e2;
            // Only the transverse components are summed, since a TE mode has no axial electric
            // field.
            f[0] += e_te[static_cast<std::size_t>(rows) * (i - 1)] * w;
            f[1] += e_te[static_cast<std::size_t>(rows) * (i - 1) + 1] * w;
        }
        if (tm) {
            cplx gamma;
            AXIAL_WAVENUMBER_TM(gamma, r.a, k, delta, i);
            const cplx e1 = std::exp(cplx(0, -1) * gamma * z), e2 = 1.0 / e1;
            const std::size_t at = static_cast<std::size_t>(tm_offset + i - 1);
            const cplx* e = &e_tm[static_cast<std::size_t>(rows) * (i - 1)];
            f[0] += e[0] * (a[at] * e1 + b[at] * e2);
            f[1] += e[1] * (a[at] * e1 + b[at] * e2);
            f[2] += e[2] * (a[at] * e1 - b[at] * e2);  // the axial field of the returning wave changes sign
        }
    }
    return f;
}

}  // namespace

// Walks from the last inner junction back to the first, so that the part behind the junction grows
// by one module per step. nodes[i-1] holds modules 1 to i joined, and modules[i-1] holds module i
// alone. s.a and s.b must already have n + 1 entries; entries 0 and n are left to the caller.
bool junction_amplitudes(const std::vector<GSM_NODE>& nodes, const std::vector<GSM_NODE>& modules, HornFieldSolution& s,
                         const std::vector<cplx>& a0, const std::vector<cplx>& b_ap)
{
    const int n = static_cast<int>(modules.size());
    // A single module has no inner junction, so the amplitudes at the two ends are already the
    // whole solution.
    if (n < 2)
        return true;
    // At the top of each pass this is the cascade of modules i + 1 to n. For n = 3 it is module 3
    // when i = 2, and modules 2 and 3 joined when i = 1.
    GSM_NODE rest = modules[static_cast<std::size_t>(n) - 1];
    for (int i = n - 1; i >= 1; --i) {
        const GSM_NODE& c = nodes[static_cast<std::size_t>(i) - 1];
        // a_i = (I - C22 R11)^-1 (C21 a0 + C22 R12 b_ap), b_i = R11 a_i + R12 b_ap.
        const std::vector<cplx> r12b = apply(b12(rest), b_ap);
        // The wave leaving the input side consists of what the excitation sends through and what
        // it reflects of the wave coming from the aperture.
        const std::vector<cplx> rhs = add(apply(b21(c), a0), apply(b22(c), r12b));
        Mat x;
        if (!solve_shifted(product(b22(c), b11(rest)), Mat(c.r, 1, rhs), x))
            return false;
        s.a[static_cast<std::size_t>(i)] = x.v;
        // This must use the amplitudes just solved for, since b_i is what the rest of the horn
        // returns for a_i plus what comes in from the aperture.
        s.b[static_cast<std::size_t>(i)] = add(apply(b11(rest), x.v), r12b);
        // The last pass skips the join because its result would not be used. That is also why
        // modules[0] may stay empty.
        if (i > 1 && !prepend_module(modules[static_cast<std::size_t>(i) - 1], rest))
            return false;
    }
    return true;
}

// The angle phi is in the horn's frame and z in the region's own. The mode sum is taken at the
// angle turned back by psi, and its transverse vector is then turned forward by psi.
std::array<cplx, 3> horn_field_at(const HornFieldSolution& s, int region, double rho, double phi, double z)
{
    const double c = std::cos(s.psi), sn = std::sin(s.psi);
    const std::array<cplx, 3> f = modal_sum(s, region, rho, phi - s.psi, z);
    std::array<cplx, 3> e{s.w1 * (c * f[0] - sn * f[1]), s.w1 * (sn * f[0] + c * f[1]), s.w1 * f[2]};
    // The second polarisation costs a full modal sum, so it is skipped when its weight is exactly
    // zero. It is the same mode turned a further 90 degrees, so cos and sin of the rotation become
    // -sn and c.
    if (s.w2 != cplx{}) {
        const std::array<cplx, 3> g = modal_sum(s, region, rho, phi - s.psi - pi / 2, z);
        e[0] += s.w2 * (-(sn * g[0] + c * g[1]));
        e[1] += s.w2 * (c * g[0] - sn * g[1]);
        e[2] += s.w2 * g[2];
    }
    return e;
}

// Sums the power through region j for the unit excitation; the weights w1 and w2 are not applied.
double horn_region_power(const HornFieldSolution& s, int j)
{
    // Each mode carries Re[(a + b)(a - b)* z/z*] with z the root of its wave impedance, as the
    // mode fields are scaled: |a|^2 - |b|^2 for a travelling mode, and for a mode below cut-off
    // the exchange term of its two decaying waves, which a short region between close steps needs.
    const Region r = region_of(s, j);
    const int count = s.counts[static_cast<std::size_t>(j)];
    const double k = s.k * std::sqrt(r.eps), omega = s.k * c0;
    const double delta = std::sqrt(2.0 / (r.sigma * omega * mu0)) / r.a;
    const std::vector<cplx>& a = s.a[static_cast<std::size_t>(j)];
    const std::vector<cplx>& b = s.b[static_cast<std::size_t>(j)];
    // The factor root / conj(root) is a pure phase. For a real root, a = 1 and b = 0.5 give 1.5 *
    // 0.5 = 0.75 = 1 - 0.25. When the factor is j, the same waves give 0, but b = 0.5j gives -1.
    auto flow = [](cplx fwd, cplx bwd, cplx root) {
        return std::real((fwd + bwd) * std::conj(fwd - bwd) * root / std::conj(root));
    };
    double p = 0.0;
    for (int i = 1; i <= count; ++i) {
        const std::size_t te_at = static_cast<std::size_t>(i - 1);
        // The storage order is the one modal_sum uses, with TM after TE unless m = 0.
        const std::size_t tm_at = static_cast<std::size_t>(s.m != 0 ? count + i - 1 : i - 1);
        if (s.m != 0 || !s.tm_only) {
            cplx gamma;
            AXIAL_WAVENUMBER_TE(gamma, r.a, k, delta, i);
            // The TE wave impedance is omega mu / gamma, and the TM one below is gamma / (omega
            // eps) with the region's permittivity.
            p += flow(a[te_at], b[te_at], std::sqrt(omega * mu0 / gamma));
        }
        if (s.m != 0 || s.tm_only) {
            cplx gamma;
            AXIAL_WAVENUMBER_TM(gamma, r.a, k, delta, i);
            p += flow(a[tm_at], b[tm_at], std::sqrt(gamma / (omega * eps0 * r.eps)));
        }
    }
    return p;
}

// Runs in a fixed order: mesh and settings, scattering matrices with the cascades kept, the
// exterior if there is one, the end amplitudes, and last the inner junctions. On failure the
// reason is left in failure and status is set, and out may be partly filled.
void cor_horn_field_solution(int instance, int frequency_index, HornFieldSolution& out, std::string& failure,
                             int& status)
{
    status = 0;
    SOURCE_RECORD* source = source_record_at(instance);
    MODE_MATCHING_RECORD* mm = mode_matching_record(instance);
    COR_HORN_MM_RUN* stored = cor_horn_mm_run(instance);
    if (!source || !mm || !stored) {
        failure = "Object number does not exist";
        return fail_object(status, 0, kRoutine, failure, true);
    }
    const int object = source->number;
    auto failed = [&](const std::string& text) {
        failure = text;
        fail_object(status, object, kRoutine, text);
    };
    int st = 0;
    KAV_LSI_PROGRESS_LINE("Calculating the field inside the horn. This may take a while.");
    // The shortest wavelength of the frequency list sets the mesh and the number of modes, so both
    // stay the same whichever frequency is plotted.
    const double lambda_min = WAVELEN_MIN_VAL(source->frequency, st);
    // Written as a negation so that a NaN is turned down as well.
    if (st != 0 || !(lambda_min > 0) || !std::isfinite(lambda_min))
        return failed("Not able to calculate minimum wavelength.");
    InteriorMesh interior;
    int n = 0;
    HORN_SECTION_INTERIOR_MESH(mm->horn, lambda_min, mm->segmentation_accuracy, n, interior, st);
    if (st != 0 || n < 1)
        return failed("Not able to get mesh of horn interior.");
    const double k = WAVENUM_VAL(source->frequency, frequency_index, st);
    if (st != 0)
        return failed("Invalid frequency index.");

    // The stored results of the last get_modes run stay as they are: the plot runs on a copy.
    COR_HORN_MM_RUN run = *stored;
    run.horn_coor_sys = HORN_SECTION_COOR_SYS(mm->horn, st);
    // The run takes over the settings as they stand now, because the copied run values may belong
    // to an earlier analysis.
    run.run_mode_m = run.mode_m;
    run.run_mode_type = run.mode_type;
    run.run_polarisation = run.polarisation;
    run.run_mode_rotation = run.mode_rotation;
    run.run_polarisation_ratio = run.polarisation_ratio;
    out = HornFieldSolution{};
    out.m = run.mode_m;
    out.tm_only = run.mode_m == 0 && run.mode_type == 1;
    // This is the free-space wavenumber; each region multiplies it by the root of its own
    // permittivity.
    out.k = k;
    COR_HORN_MODE_MATCHING_EXCITATION(run, out.psi, out.w1, out.w2);
    out.mesh = mesh_from_columns(interior.data(), n);
    run.n_modules = n;
    run.aperture_radius = interior(3, n);
    run.aperture_wall = interior(10, n);
    // Twenty modes are taken per shortest wavelength of aperture radius, rounded up: a radius of
    // 2.51 wavelengths gives 50.2 and so 51 modes.
    run.n_modes = static_cast<int>(std::ceil(20.0 * run.aperture_radius / lambda_min));

    MM_CORE_MODULE& core = mm_core();
    const MmShellLink shell = core.shell;
    core.shell.write_out = nullptr;  // the plot prints no reflection line
    // The core is shared state and this function has many early returns, so a destructor puts the
    // shell link back on each of them.
    struct RestoreShell {
        MM_CORE_MODULE& core;
        MmShellLink shell;
        ~RestoreShell() { core.shell = shell; }
    } restore{core, shell};

    // The outside, meshed before the counts are set: its join decides the last junction's.
    HORN_EXTERIOR_MESH exterior;
    if (run.exterior_analysis == 2 || run.exterior_analysis == 3) {
        HORN_SECTION_EXTERIOR_MESH(mm->horn, lambda_min, run.exterior_segmentation_accuracy,
                                   WallPoint{0.0, run.aperture_radius}, false, run.exterior_analysis == 2 ? 1 : 3,
                                   exterior, st);
        if (st != 0)
            return failed("Not able to get the exterior mesh of the horn.");
        // The limit to m = 1, n = 1 and type 2 applies only when the exterior mesh has segments.
        // An empty one is treated as no exterior.
        if (exterior.n_segments() > 0 && (run.mode_m != 1 || run.mode_n != 1 || run.mode_type != 2))
            return failed("Analysis of the horn exterior is only allowed for the fundamental mode.");
    }
    const bool outside = exterior.n_segments() > 0;

    std::vector<GSM_NODE> nodes;
    SCAT_MATRIX_INIT(object, run, 1, n, out.mesh, st, outside);
    if (st == 0)
        SCAT_MATRIX(object, run, 1, std::string(20, ' '), std::string(20, ' '), k, n, out.mesh, nullptr, st, &nodes,
                    true);
    if (st != 0)
        return failed(core.MM_MESSAGE.empty() ? "Mode matching failed" : core.MM_MESSAGE);
    const int f = out.families();
    const int n_in = run.modes_in[0], n_out = run.modes_out[static_cast<std::size_t>(n) - 1];
    // The export writes through raw pointers with the row counts as leading dimensions, so these
    // shapes must match the mode counts at the two ends of the horn.
    Mat s11(f * n_in, f * n_in), s12(f * n_in, f * n_out), s21(f * n_out, f * n_in), s22(f * n_out, f * n_out);
    TOTAL_GSM_EXPORT(f * n_in, f * n_out, s11.v.data(), s11.rows, s22.v.data(), s22.rows, s12.v.data(), s12.rows,
                     s21.v.data(), s21.rows);

    // The returning waves at the aperture: what the exterior sends back, none without it.
    std::vector<cplx> b_ap(static_cast<std::size_t>(f * n_out));
    if (outside) {
        EXTERIOR_MOM_INIT(object, run, 1, exterior, st);
        if (st == 0)
            EXTERIOR_MOM(object, run, 1, k, exterior, st);
        if (st != 0)
            return failed("The exterior analysis failed.");
        // The aperture amplitudes are placed in the same order as in modal_sum: TE first and TM
        // from n_out on, or TM alone from 0.
        for (int i = 0; i < n_out; ++i) {
            if (out.tm_only) {
                b_ap[static_cast<std::size_t>(i)] = run.aperture_tm_bwd(i, 0);
            } else {
                b_ap[static_cast<std::size_t>(i)] = run.aperture_te_bwd(i, 0);
                if (f == 2)
                    b_ap[static_cast<std::size_t>(n_out + i)] = run.aperture_tm_bwd(i, 0);
            }
        }
    }

    std::vector<cplx> a0(static_cast<std::size_t>(f * n_in));
    // Mode numbers count from 1, and TM modes follow the n_in TE modes when m is not 0. With n_in
    // = 10, TE11 gives index 0 and TM11 gives 10.
    const int j0 = run.mode_n - 1 + (run.mode_m != 0 && run.mode_type == 1 ? n_in : 0);
    if (j0 < 0 || j0 >= f * n_in)
        return failed("The excited mode is not among the modes of the input guide");
    // The excitation has unit amplitude; horn_field_at applies the polarisation weights later.
    a0[static_cast<std::size_t>(j0)] = 1.0;
    out.counts.assign(static_cast<std::size_t>(n) + 1, 0);
    out.a.assign(static_cast<std::size_t>(n) + 1, {});
    out.b.assign(static_cast<std::size_t>(n) + 1, {});
    out.counts[0] = n_in;
    for (int i = 1; i <= n; ++i)
        out.counts[static_cast<std::size_t>(i)] = run.modes_out[static_cast<std::size_t>(i) - 1];
    out.a[0] = a0;
    // The whole-horn matrix gives the waves leaving at both ends directly, so only the junctions
    // between modules remain to be solved.
    out.b[0] = add(apply(s11, a0), apply(s12, b_ap));
    out.a[static_cast<std::size_t>(n)] = add(apply(s21, a0), apply(s22, b_ap));
    out.b[static_cast<std::size_t>(n)] = b_ap;

    std::vector<GSM_NODE> modules(static_cast<std::size_t>(n));
    for (int i = 2; i <= n; ++i) {  // module 1 is never prepended: the cascade of the input side holds it
        MODULE_GSM_EXPORT(run, i, n, out.mesh[static_cast<std::size_t>(i) - 1], k,
                          modules[static_cast<std::size_t>(i) - 1], st);
        if (st != 0)
            return failed(core.MM_MESSAGE.empty() ? "Mode matching failed" : core.MM_MESSAGE);
    }
    // One cascade per inner junction is required, because junction_amplitudes indexes nodes up to
    // n - 2 without a check.
    if (static_cast<int>(nodes.size()) != n - 1)
        return failed("Mode matching failed");
    if (!junction_amplitudes(nodes, modules, out, a0, b_ap))
        return failed("Error returned from MKL");
    int max_count = 0;
    for (int c : out.counts)
        max_count = std::max(max_count, c);
    // The eigenvalues are made last, for this m and for the largest count of any region, because
    // the modal sums that follow ask for modes by index up to that count.
    CIRC_WAVEGUIDE_EIGENVALUES(out.m, max_count, st);
    if (st != 0)
        return failed("Error in finding eigenvalues of circular waveguide");
}

}  // namespace zoral

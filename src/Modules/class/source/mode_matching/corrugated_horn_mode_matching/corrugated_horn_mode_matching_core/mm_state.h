// mm_state.h — the process-wide state of the mode-matching core: capacities and counts, the
// scattering matrices of one module and of the cascade, the module's work arrays, the views onto
// the run record and the links to the analysis shell.
#pragma once
#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "util/linalg/lapack.h"
#include "util/thread_state.h"

namespace zoral {

// A complex column-major matrix of fixed leading dimension, indexed from 0.
struct CMatrix {
    std::vector<cplx> a;
    int ld = 0;

    void resize(int rows, int cols)
    {
        ld = rows;
        a.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), cplx{});
    }
    cplx& operator()(int i, int j) { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld]; }
    const cplx& operator()(int i, int j) const
    {
        return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld];
    }
    // The leading rows x cols block as a column-major copy of its own (leading dimension rows).
    std::vector<cplx> block(int rows, int cols) const
    {
        std::vector<cplx> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                out[i + static_cast<std::size_t>(j) * rows] = (*this)(i, j);
        return out;
    }
    // The rows x cols block whose first element is (i0, j0).
    la::MatrixRef ref(int rows, int cols, int i0 = 0, int j0 = 0)
    {
        return {a.data() + i0 + static_cast<std::size_t>(j0) * ld, rows, cols, ld > 0 ? ld : 1};
    }
};

// A real N x N matrix, indexed from 0.
struct RMatrix {
    std::vector<double> a;
    int ld = 0;
    void resize(int n)
    {
        ld = n;
        a.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    }
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld]; }
};

// Mode quantities and coupling integrals of one module (sized by N_MAX, valid for one module).
struct ModuleWork {
    int n = -1;  // the N these arrays were sized for
    // Cut-off wavenumbers (1/m), their squares, stub roots and norms.
    std::vector<double> NARROW_TE_KC, NARROW_TM_KC, WIDE_TE_KC, WIDE_TM_KC;
    std::vector<double> NARROW_TE_KC2, NARROW_TM_KC2, WIDE_TE_KC2, WIDE_TM_KC2;
    std::vector<double> COAX_TE_ROOTS, COAX_TM_ROOTS, COAX_TE_ROOTS_SQ, COAX_TM_ROOTS_SQ;
    std::vector<double> COAX_TE_NORM, COAX_TM_NORM;
    // Narrow-wide couplings (narrow mode, wide mode) and wide-stub couplings (wide mode, stub mode).
    RMatrix P_TE_TE, P_TE_TM, P_TM_TM, Q_TE_TE, Q_TM_TE, Q_TM_TM;
    // Axial wavenumbers, wave impedances, impedance roots, stub input impedances, plane phases.
    std::vector<cplx> NARROW_TE_BETA, NARROW_TM_BETA, WIDE_TE_BETA, WIDE_TM_BETA;
    std::vector<cplx> COAX_TE_BETA, COAX_TM_BETA;
    std::vector<cplx> NARROW_TE_Z, NARROW_TM_Z, WIDE_TE_Z, WIDE_TM_Z, COAX_TE_Z, COAX_TM_Z;
    std::vector<cplx> NARROW_TE_FACTOR, NARROW_TM_FACTOR, WIDE_TE_FACTOR, WIDE_TM_FACTOR;
    std::vector<cplx> WIDE_TE_INV_FACTOR, WIDE_TM_INV_FACTOR;  // 1 / the wide factors
    std::vector<cplx> COAX_TE_STUB, COAX_TM_STUB;
    std::vector<cplx> NARROW_TE_PHASE, NARROW_TM_PHASE, WIDE_TE_PHASE, WIDE_TM_PHASE;
    // The couplings as complex blocks for the products: narrow-wide P (narrow rows, both families
    // stacked) plain and scaled by the narrow impedances, wide-stub Q plain and scaled by the stub
    // loads; each 2N x 2N.
    CMatrix P_C, P_Z, Q_C, Q_L;
    CMatrix KMAT;  // [[K_TE_TE, K_TE_TM], [0, K_TM_TM]], 2N x 2N
    CMatrix RHS;   // the narrow side's incidence on the wide-side system, 2N x 2N
    // Scratch of the coupling stage: edge values per mode of the narrow, wide and stub task.
    std::vector<double> edge_narrow, edge_wide, edge_stub;

    void resize(int n_max);  // reallocates everything when n_max differs from n
};

// Entry j of one side's modes in the order of the module's blocks, from the per-mode values of
// the two families: TE then TM (`count` modes each) for an order above 0, else the one family
// analysed (TE where te_only).
inline cplx stacked_mode_value(bool both, bool te_only, int count, const std::vector<cplx>& te,
                               const std::vector<cplx>& tm, int j)
{
    return both ? (j < count ? te[j] : tm[j - count]) : (te_only ? te[j] : tm[j]);
}

// Which side of a module a block row or column belongs to, and which family.
enum class MmSide { narrow = 0, wide = 1 };
enum class MmFamily { te = 0, tm = 1 };

// Services of the analysis shell the core uses: by default the shell's progress line, out file,
// break flag and internal-error mark; tests replace them to capture the lines.
struct MmShellLink {
    std::function<void(const std::string&)> progress;   // KAV_LSI_PROGRESS, fraction absent
    std::function<void(const std::string&)> write_out;  // KAV_LSI_WRITE_OUT
    std::function<bool()> break_requested;              // lsi().break_requested
    std::function<void()> set_error_seen;               // lsi().internal_error_pending := true before a report
};

// A failure the core noted instead of reporting it: on a worker thread of a parallel sweep the
// reports wait until the sweep hands them on in frequency order.
struct MmDeferredReport {
    std::string routine, text;
    int object = 0;
    bool internal = false;           // the program's own error, not the input's
    std::vector<std::string> lines;  // the lines that continue the text
};

class ModuleHelp;

struct MM_CORE_MODULE {
    int N_MAX = 0;     // capacity (modes per family) of every mode-indexed matrix; grow-only
    int N_NEEDED = 0;  // largest mode count per family of the current horn
    int N_PROP_INPUT_TE = 0, N_PROP_INPUT_TM = 0;        // propagating modes of the input guide
    int N_PROP_APERTURE_TE = 0, N_PROP_APERTURE_TM = 0;  // of the output guide
    // Z/|Z| of the wave impedances of the input and the output guide's modes at the frequency
    // SCAT_MATRIX runs, TE then TM (as many per family as the port carries): what turns an
    // amplitude into the real power it carries when the walls lose.
    std::vector<cplx> input_phasors, output_phasors;
    std::string MM_MESSAGE;  // the text of the last failure, as reported
    // The least return loss (dB) the module lines of the last SCAT_MATRIX showed; infinite when it
    // showed none (quiet, or a failure before the first line).
    double least_shown_return_loss = HUGE_VAL;

    // The scattering matrix of one module (after the last module of a frequency: of the whole
    // interior, N = horn input, W = horn output) held as four doubled matrices, leading dimension
    // 2N: GSM_NN (narrow out, narrow in), GSM_NW (narrow out, wide in), GSM_WN, GSM_WW. With
    // n != 0 a side of c modes per family occupies 2c rows or columns, TE modes first; with n = 0
    // only the excited family, in c. The sixteen family blocks GSM_NN_TE_TE ... GSM_WW_TM_TM are
    // reached through gsm_block().
    CMatrix GSM_NN, GSM_NW, GSM_WN, GSM_WW;
    int gsm_na = 0, gsm_nb = 0;  // modes per family at the narrow and the wide side
    int gsm_order = 0;           // azimuthal order the blocks were made for
    int gsm_family = 2;          // excited family (matters for n = 0): 1 TM, 2 TE

    CMatrix GSM_SYSTEM;                                  // 2N x 2N work: junction systems
    CMatrix TOTAL_S11, TOTAL_S12, TOTAL_S21, TOTAL_S22;  // cascade of modules 1..i, 2N x 2N
    CMatrix CASCADE_WORK_1, CASCADE_WORK_2;              // 2N x 2N
    ModuleWork work;
    std::vector<la::Int> LAPACK_IPIV;
    std::vector<cplx> LAPACK_WORK;

    // Views: the run record of the analysis being set up or run, and the frequency column that
    // SCAT_MATRIX bound (0-based; -1 before the first frequency).
    COR_HORN_MM_RUN* run = nullptr;
    int freq = -1;

    MmShellLink shell;
    // Inside a parallel sweep, for a frequency that idle threads may help: the sweep's help, to
    // which SCAT_MATRIX posts its modules. Null: the modules are made on this core alone.
    ModuleHelp* help = nullptr;
    // When set, mm_fail keeps its reports here (with MM_MESSAGE) instead of reporting them.
    bool defer_reports = false;
    std::vector<MmDeferredReport> deferred;
};

// The core's state of the calling thread: the process-wide one, or the private copy of a worker
// thread while an MmCoreThreadScope holds it.
MM_CORE_MODULE& mm_core();

// While it lives, mm_core() on the constructing thread returns the core given to it (owned by
// the caller). Scopes nest; each restores what was current before it.
using MmCoreThreadScope = ThreadState<MM_CORE_MODULE>::Scope;

// Reports the failures a worker's core kept, in the order they happened, as the core `into`
// would have reported them (its MM_MESSAGE and error mark), and clears the list.
void mm_report_deferred(std::vector<MmDeferredReport>& reports, MM_CORE_MODULE& into);

// Family block (out side, in side, out family, in family) of the current module scattering matrix.
la::MatrixRef gsm_block(MmSide out, MmSide in, MmFamily out_family, MmFamily in_family);

// Keeps the text in MM_MESSAGE, sets status to 1 and reports it FATAL under the routine's name,
// as a message of the analysis object with that number (0: of the routine alone).
void mm_fail(int& status, std::string_view routine, const std::string& text, int object = 0);
// The same after marking the report as an internal error of the program.
void mm_fail_internal(int& status, std::string_view routine, const std::string& text, int object = 0);
// mm_fail with lines that continue the text in the report (each at most 80 characters).
void mm_fail_lines(int& status, std::string_view routine, const std::string& text,
                   const std::vector<std::string>& lines, int object = 0);

}  // namespace zoral

// cor_horn_get_modes.cpp — the get_modes run of a corrugated-horn mode-matching object: mesh the
// horn, choose the mode count, sweep the frequencies through the mode-matching core, integrate the
// radiated power, take beam parameters in the phi planes and write the result files.
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/aperture_far_field.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"
#include "util/quadrature.h"
#include "util/work_storage.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_GET_MODES";
constexpr double kTwoEta0 = 753.4606269235413;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kThetaMin = 1e-6, kThetaMax = 3.141591653589793;  // keep sin(theta) off zero

// The shared work areas of the theta grid, released on every way out of the run.
class WorkAreas {
public:
    void take(int n, int& status)
    {
        STORAGE_ALLOC_REAL(n, status);
        if (status == 0)
            m_real = true;
    }
    ~WorkAreas() { release(); }
    void release()
    {
        if (m_real)
            STORAGE_RELEASE_REAL();
        m_real = false;
    }

private:
    bool m_real = false;
};

// Drops the exterior solution of an earlier run: the run record then describes the interior only.
void drop_exterior(COR_HORN_MM_RUN& run)
{
    run.exterior_size = 0;
    run.ext_n_basis = run.ext_n_nodes = run.ext_n_pieces = 0;
    run.ext_current_a = {};
    run.ext_current_b = {};
    run.ext_node_rho.clear();
    run.ext_node_z.clear();
    run.ext_n_type0_pts = run.ext_n_type2_pts = 0;
    run.ext_type0_pts.clear();
    run.ext_type2_pts.clear();
    run.ext_type0_val.clear();
    run.ext_type2_val.clear();
}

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

}  // namespace

std::string get_modes_exterior_line(const std::string& label, const std::string& module_count, cplx gamma, int decimals)
{
    // A perfectly matched horn shows the floor the interior's lines use, not an infinite loss.
    const double rl = -20.0 * std::log10(std::max(std::abs(gamma), 1e-20));
    return fixed_text(label, 20) + "     " + fixed_text(module_count + "/" + module_count + "+ext", 13) +
           fmt::f_field(rl, 8, decimals) + " dB";
}

void get_modes_forget_unanalysed_power(const GetModesRequest& request, COR_HORN_MM_RUN& run)
{
    for (std::size_t i = 0; i < run.radiated_power.size(); ++i)
        if (!request.active(static_cast<int>(i) + 1))
            run.radiated_power[i] = 0.0;
}

namespace {

// What the stages of one get-modes run hand on to each other. A stage returns false when the run
// ends; failure then holds the FATAL text, or stays empty when the stage reported on its own.
struct GetModesJob {
    GetModesOutput out;
    double lambda_min = 0;
    InteriorMesh interior;
    int n_mod = 0;
    HORN_INTERIOR_MESH mesh;
    double a = 0;  // aperture radius
    HORN_EXTERIOR_MESH exterior_mesh;
    int n_ext = 0;  // exterior segments; 0: the horn radiates as the open end of its last guide
    int n_freq = 0;
    bool edi_output = false;
    std::string failure;

    bool fail(const std::string& text)
    {
        failure = text;
        return false;
    }
};

// The interior mesh at the shortest wavelength, the aperture and the number of modes.
bool get_modes_interior(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    job.lambda_min = WAVELEN_MIN_VAL(request.frequency, st);
    const double lambda_min = job.lambda_min;
    if (st != 0 || !(lambda_min > 0.0) || !std::isfinite(lambda_min))
        return job.fail("Not able to calculate minimum wavelength.");
    InteriorMesh& interior = job.interior;
    int n_mod = 0;
    if (request.mesh != nullptr) {
        interior = *request.mesh;
        n_mod = interior.modules();
    } else {
        HORN_SECTION_INTERIOR_MESH(request.horn, lambda_min, request.segmentation_accuracy, n_mod, interior, st);
    }
    if (st != 0 || n_mod < 1 || interior.modules() < n_mod)
        return job.fail("Not able to get mesh of horn interior.");
    run.horn_coor_sys = HORN_SECTION_COOR_SYS(request.horn, st);
    if (st != 0)
        return job.fail("Not able to get the coordinate system of the horn.");
    job.n_mod = n_mod;
    job.mesh = mesh_from_columns(interior.data(), n_mod);

    run.n_modules = n_mod;
    const double a = interior(3, n_mod);
    job.a = a;
    run.aperture_radius = a;
    run.aperture_wall = interior(10, n_mod);
    run.run_mode_m = run.mode_m;
    run.run_mode_type = run.mode_type;
    run.run_polarisation = run.polarisation;
    run.run_mode_rotation = run.mode_rotation;
    run.run_polarisation_ratio = run.polarisation_ratio;

    // Twenty modes per wavelength of aperture radius, rounded up.
    const double exact = 20.0 * a / lambda_min;
    long long modes = std::llround(exact);
    if (static_cast<double>(modes) < exact)
        ++modes;
    modes += run.additional_modes;
    if (modes < 1)
        return job.fail("The number of modes must be at least 1.");
    run.n_modes = static_cast<int>(std::min<long long>(modes, 1000000000));
    KAV_LSI_PROGRESS_LINE("Number of modes             : " + std::to_string(run.n_modes));
    KAV_LSI_PROGRESS_LINE("Number of segments          : " + std::to_string(n_mod));

    return true;
}

// The outside of the horn: its wall (and the subreflector unless excluded) in segments, and the
// interior outline, which must stay clear of the outer wall and the subreflector.
bool get_modes_exterior(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    const double lambda_min = job.lambda_min, a = job.a;
    const int n_mod = job.n_mod;
    HORN_EXTERIOR_MESH& exterior_mesh = job.exterior_mesh;
    int& n_ext = job.n_ext;
    if (run.exterior_analysis == 2 || run.exterior_analysis == 3) {
        HORN_SECTION_EXTERIOR_MESH(request.horn, lambda_min, run.exterior_segmentation_accuracy, WallPoint{0.0, a},
                                   false, run.exterior_analysis == 2 ? 1 : 3, exterior_mesh, st);
        if (st != 0)
            return job.fail("Not able to get the exterior mesh of the horn.");
        n_ext = exterior_mesh.n_segments();
        long long shown = 0;
        if (n_ext > 0) {
            if (run.mode_m != 1 || run.mode_n != 1 || run.mode_type != 2)
                return job.fail("Analysis of the horn exterior is only allowed for the fundamental mode.");
            for (int c : exterior_mesh.counts)
                shown += c;
        } else {
            n_ext = 0;
        }
        KAV_LSI_PROGRESS_LINE("Number of exterior segments : " + std::to_string(shown));
    }
    if (n_ext == 0 && run.exterior_size > 0)
        drop_exterior(run);

    // The interior outline must stay clear of the outer wall and the subreflector.
    std::vector<WallPoint> outline;
    int outline_segments = 0;
    HORN_SECTION_INTERIOR_ZRHO_MESH(request.horn, n_mod, job.interior, outline_segments, outline,
                                    run.detailed_analysis_data && !request.study, st);
    if (st != 0)
        return job.fail("Not able to get the (z,rho)-mesh of the horn interior.");
    if (n_ext > 0) {
        HORN_SECTION_MESH_INTERSEC(request.horn, outline_segments, outline, exterior_mesh, st);
        if (st != 0)
            return job.fail("The exterior mesh crosses the interior of the horn.");
    }
    return true;
}

}  // namespace

double get_modes_memory_estimate(int n_modes, int n_mod, int exterior_elements, int n_freq, int n_planes, int threads)
{
    constexpr double complex_bytes = 16.0;
    const double n = std::max(n_modes, 1), modules = std::max(n_mod, 0), nf = std::max(n_freq, 0);
    const double e = std::max(exterior_elements, 0);
    // The scattering stage runs on the calling thread's core and one private core per thread; each
    // holds eleven matrices of 2N x 2N complex numbers and a module's work of about the same size.
    const double cores = std::max(threads, 1) + 1.0;
    double bytes = cores * 12.0 * (2.0 * n) * (2.0 * n) * complex_bytes;
    // Per frequency: the frequency's own records, lines and results, and per mode the aperture's
    // propagation constants, impedances, amplitudes and the detailed data's aperture amplitudes.
    bytes += kBytesPerComputedFrequency * nf + 14.0 * n * nf * complex_bytes;
    // Per module and frequency: reflections and mode conversions; per module: the mode counts.
    bytes += 4.0 * modules * nf * complex_bytes + 3.0 * modules * sizeof(int);
    // The beam figures per phi plane and frequency.
    bytes += 2.0 * std::max(n_planes, 1) * 8.0 * nf * sizeof(double);
    // The exterior: the moment-method matrix of its basis functions and its factors on each core,
    // and the currents per frequency.
    if (e > 0)
        bytes += cores * 3.0 * (2.0 * e) * (2.0 * e) * complex_bytes + 2.0 * e * nf * complex_bytes;
    return bytes;
}

namespace {

// The frequencies, the mode-matching and exterior set-up, the output storage and the cut-off
// check of the feeding guide.
bool get_modes_prepare(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    const int object = request.object;
    const int n_mod = job.n_mod;
    job.n_freq = FREQ_N(request.frequency, st);
    const int n_freq = job.n_freq;
    if (st != 0)
        return job.fail("Not able to retrieve frequency information.");
    if (lsi().break_requested)
        return job.fail("Breaked by user");

    // Nothing is allocated for a run the machine cannot hold: it is refused with its sizes.
    int exterior_elements = 0;
    for (int c : job.exterior_mesh.counts)
        exterior_elements += job.n_ext > 0 && c > 0 ? c : 0;
    const double estimate = get_modes_memory_estimate(run.n_modes, n_mod, exterior_elements, n_freq,
                                                      PHI_PLANE_COUNT(run), omp_get_max_threads());
    const std::string sizes = std::to_string(run.n_modes) + " modes (additional_modes " +
                              std::to_string(run.additional_modes) + "), " + std::to_string(n_mod) + " modules, " +
                              std::to_string(exterior_elements) + " exterior elements and " + std::to_string(n_freq) +
                              " frequencies (number_of_frequencies)";
    if (const std::optional<std::string> refusal = memory_refusal(estimate, "The analysis", sizes))
        return job.fail(*refusal);

    SCAT_MATRIX_INIT(object, run, n_freq, n_mod, job.mesh, st);
    if (st != 0)
        return job.fail("Not able to set up the mode-matching analysis.");
    get_modes_forget_unanalysed_power(request, run);
    const int n_planes = PHI_PLANE_COUNT(run);
    OUTPUT_STORAGE_ALLOC(run, n_freq, n_planes, n_mod, run.detailed_analysis_data && !request.study, job.out, st);
    if (st != 0)
        return job.fail("Not able to allocate storage for output data.");
    if (job.n_ext > 0) {
        EXTERIOR_MOM_INIT(object, run, n_freq, job.exterior_mesh, st);
        if (st != 0)
            return job.fail("Not able to set up the exterior analysis.");
    }

    const double r_feed = job.interior(1, 1);
    if (r_feed == 0.0)
        return job.fail("The feeding waveguide has zero radius. A positive radius is required.");
    CHECK_CUT_OFF(request, run, r_feed, job.interior(7, 1), st);
    if (st != 0)
        return job.fail("Error in check of cut-off frequency.");
    return true;
}

// One analysed frequency of the sweep: its column, wavenumber and the head of its lines.
struct SweepFrequency {
    int i = 0;  // from 1
    double k = 0;
    std::string label;
};

// Where the lines of one frequency go: straight to the screen and the out file, or into a list
// that a parallel sweep hands on in frequency order.
struct SweepLine {
    enum Kind { progress, out, progress_end } kind;
    std::string text;
};

struct SweepSink {
    std::vector<SweepLine>* kept = nullptr;  // null: written at once

    void put(SweepLine::Kind kind, std::string text) const
    {
        if (kept != nullptr)
            kept->push_back({kind, std::move(text)});
        else
            replay_line({kind, std::move(text)});
    }
    static void replay_line(const SweepLine& line)
    {
        switch (line.kind) {
        case SweepLine::progress:
            KAV_LSI_PROGRESS(line.text);
            break;
        case SweepLine::out:
            KAV_LSI_WRITE_OUT(line.text);
            break;
        case SweepLine::progress_end:
            KAV_LSI_PROGRESS_END();
            break;
        }
    }
};

// The interior's scattering matrix at one frequency, joined to the exterior solution when there
// is one, with the return-loss lines. Writes only the frequency's own columns of the run record
// and of the detailed data, so that frequencies may run side by side. false with the failure text.
bool sweep_one_frequency(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job,
                         const SweepFrequency& fq, const SweepSink& sink, std::string& failure)
{
    int st = 0;
    const int i = fq.i;
    const double f = c0 * fq.k / (2.0 * pi);
    const std::string module_count = std::to_string(job.n_mod);
    DETAIL_OUTPUT* detail = job.out.detail.enabled ? &job.out.detail : nullptr;
    // In a parallel sweep the outside's matrix and its factors, which do not depend on the
    // interior, are made as a task of their own while this thread computes the interior: a thread
    // that has run out of frequencies takes it up, so that the last frequencies end sooner. Else
    // this thread makes it itself when it waits. The task works on this thread's exterior state
    // and solution work, and nothing else touches them until it has ended.
    const bool outside_task = job.n_ext > 0 && omp_in_parallel();
    std::string prepared;
    struct TaskWait {
        bool active;
        ~TaskWait()
        {
            if (active) {
#pragma omp taskwait
            }
        }
    } wait_for_outside{outside_task};
    if (outside_task) {
        EXTERIOR_STATE* ext = &exterior_state();
        ExteriorSolutionWork* work = &exterior_solution_work();
        const COR_HORN_MM_RUN* shared_run = &run;
        const HORN_EXTERIOR_MESH* mesh = &job.exterior_mesh;
        std::string* result = &prepared;
        const double k = fq.k;
#pragma omp task default(none) firstprivate(ext, work, shared_run, mesh, result, k)
        {
            const ExteriorStateThreadScope ext_scope(*ext);
            const ExteriorSolutionWorkScope work_scope(*work);
            try {
                *result = EXTERIOR_MOM_PREPARE(*shared_run, k, *mesh);
            } catch (const std::bad_alloc&) {
                *result = "Insufficient memory";
            }
        }
    }
    SCAT_MATRIX(request.object, run, i, fq.label, fixed_text(module_count, 20), fq.k, job.n_mod, job.mesh, detail, st,
                nullptr, request.study);
    if (st != 0) {
        failure = "Mode matching failed at " + get_modes_frequency_text(f) + ".";
        return false;
    }
    if (job.n_ext > 0) {
        sink.put(SweepLine::progress, fq.label + "     Computing exterior MoM");
        if (outside_task) {
#pragma omp taskwait
            wait_for_outside.active = false;
        }
        EXTERIOR_MOM_JOIN(request.object, run, i, fq.k, job.exterior_mesh, outside_task ? &prepared : nullptr, st);
        if (st != 0) {
            failure = "The exterior analysis failed at " + get_modes_frequency_text(f) + ".";
            return false;
        }
        const cplx gamma = run.refl_coef[static_cast<std::size_t>(i - 1)];
        if (detail != nullptr && i - 1 < static_cast<int>(detail->final_reflection.size()))
            detail->final_reflection[static_cast<std::size_t>(i - 1)] = gamma;
        sink.put(SweepLine::progress, get_modes_exterior_line(fq.label, module_count, gamma, 2));
        sink.put(SweepLine::out, get_modes_exterior_line(fq.label, module_count, gamma, 3));
    }
    sink.put(SweepLine::progress_end, {});
    return true;
}

// What a worker left of one frequency for the thread that writes the lines in order.
struct SweepOutcome {
    bool done = false, failed = false, skipped = false;
    std::vector<SweepLine> lines;
    std::vector<MmDeferredReport> reports;
    std::string failure;
    const MM_CORE_MODULE* core = nullptr;  // the worker's core, alive until the sweep ends
};

// The copy of the exterior's state a thread works on in parallel sweeps: kept from one sweep to
// the next, so that its moment matrices and work arrays, sized for the largest outline the thread
// has solved, are allocated once rather than at every analysis.
EXTERIOR_STATE& sweep_exterior_copy()
{
    thread_local EXTERIOR_STATE copy;
    return copy;
}

// Moment matrices up to this size stay with a thread's copy after its sweep (an optimisation runs
// hundreds of analyses of one outline); larger ones, whose factorisation far outweighs their
// allocation, are given back rather than held by idle threads.
constexpr std::size_t kKeptMatrixBytes = std::size_t{64} << 20;

// At the end of a sweep: the copy lets go of the shared rule tables, and of its matrices when
// they are large.
void end_sweep_copy(EXTERIOR_STATE& ext)
{
    ext.EXT_RULE_TABLES.reset();
    if ((ext.EXT_MATRIX_K.size() + ext.EXT_MATRIX_Z.size()) * sizeof(cplx) > kKeptMatrixBytes) {
        ext.EXT_MATRIX_K.clear();
        ext.EXT_MATRIX_Z.clear();
        ext.pair_values.clear();
        ext.EXT_CAP_MATRIX = 0;
    }
}

// The frequencies on `threads` threads, each with a private copy of the core's and the exterior's
// state. Every frequency is computed by one thread as the serial sweep computes it, so the results
// do not depend on the team. Lines and reports are handed on in frequency order as soon as all
// earlier frequencies are done; the first failure (or a break) ends the sweep there.
bool sweep_parallel(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job,
                    const std::vector<SweepFrequency>& todo, int threads)
{
    const int count = static_cast<int>(todo.size());
    std::vector<SweepOutcome> outcomes(static_cast<std::size_t>(count));
    std::atomic<bool> stop{false};        // no frequency is started any more
    std::atomic<bool> user_break{false};  // what the workers' break polls see
    int next = 0;                         // the first frequency whose lines are not yet written
    std::string failure;
    MM_CORE_MODULE& shared_core = mm_core();
    const bool exterior = job.n_ext > 0;
    // The threads copy the exterior without its moment matrices, which every frequency fills anew.
    const ExteriorMatricesAside aside(exterior_state());
    const EXTERIOR_STATE& shared_exterior = exterior_state();
    std::atomic<bool> out_of_memory{false};
    // Threads copy the shared core side by side; handing lines on may write it, alone.
    std::shared_mutex shared_core_lock;

    // Writes the lines of every finished frequency that has no unfinished one before it. Called
    // inside the critical section only.
    const auto hand_on = [&] {
        const std::unique_lock<std::shared_mutex> writing(shared_core_lock);
        while (next < count && failure.empty() && outcomes[static_cast<std::size_t>(next)].done) {
            SweepOutcome& o = outcomes[static_cast<std::size_t>(next)];
            if (lsi().break_requested) {
                user_break = true;
                stop = true;
                failure = "Breaked by user";
                break;
            }
            for (const SweepLine& line : o.lines)
                SweepSink::replay_line(line);
            mm_report_deferred(o.reports, shared_core);
            if (o.failed || o.skipped) {
                // A frequency is skipped only after an earlier one failed or the user broke off.
                failure = o.skipped ? "Breaked by user" : o.failure;
                stop = true;
                break;
            }
            if (next == count - 1 && o.core != nullptr) {
                // The core is left as a serial sweep leaves it: holding the last frequency.
                const MmShellLink shell = shared_core.shell;
                shared_core = *o.core;
                shared_core.shell = shell;
                shared_core.defer_reports = false;
                shared_core.deferred.clear();
            }
            o = SweepOutcome{};  // its lines are written: let them go
            o.done = true;
            ++next;
        }
    };

#pragma omp parallel num_threads(threads)
    {
        // A thread copies the core and the exterior when it takes its first frequency: a thread
        // that only helps with the outsides' tasks copies nothing.
        MM_CORE_MODULE core;
        EXTERIOR_STATE& ext = sweep_exterior_copy();
        bool copied = false, ready = true;
        SweepOutcome* current = nullptr;
        const auto take_copies = [&] {
            copied = true;
            try {
                const std::shared_lock<std::shared_mutex> reading(shared_core_lock);
                core = shared_core;
                if (exterior) {
                    ext = shared_exterior;
                    aside.size_matrices(ext);
                }
            } catch (const std::bad_alloc&) {
                ready = false;
                out_of_memory = true;
            }
            core.defer_reports = true;
            core.deferred.clear();
            core.shell.progress = [&current](const std::string& text) {
                current->lines.push_back({SweepLine::progress, text});
            };
            core.shell.write_out = [&current](const std::string& text) {
                current->lines.push_back({SweepLine::out, text});
            };
            // A failure of a later frequency must not cut short an earlier one: only the user's
            // break reaches a running frequency.
            core.shell.break_requested = [&user_break] { return user_break.load(); };
        };
        const MmCoreThreadScope core_scope(core);
        const ExteriorStateThreadScope exterior_scope(ext);
        struct EndSweep {
            EXTERIOR_STATE& ext;
            ~EndSweep() { end_sweep_copy(ext); }
        } end_sweep{ext};
#pragma omp for schedule(dynamic, 1)
        for (int idx = 0; idx < count; ++idx) {
            if (!copied)
                take_copies();
            SweepOutcome& o = outcomes[static_cast<std::size_t>(idx)];
            current = &o;
            if (!ready || stop.load()) {
                o.skipped = true;
            } else {
                try {
                    const SweepSink sink{&o.lines};
                    o.failed =
                        !sweep_one_frequency(request, run, job, todo[static_cast<std::size_t>(idx)], sink, o.failure);
                } catch (const std::bad_alloc&) {
                    o.failed = true;
                    o.failure = "Insufficient memory";
                }
                o.reports = std::move(core.deferred);
                core.deferred.clear();
                o.core = &core;
            }
            if (o.failed)
                stop = true;
#pragma omp critical(zoral_sweep)
            {
                o.done = true;
                try {
                    hand_on();
                } catch (const std::bad_alloc&) {
                    if (failure.empty())
                        failure = "Insufficient memory";
                    stop = true;
                }
            }
        }
    }
    if (out_of_memory && failure.empty())
        failure = "Insufficient memory";
    if (!failure.empty())
        return job.fail(failure);
    return true;
}

// How many frequencies may run at once: each one beside the first holds its own copy of the core's
// matrices and, with an outside, of the exterior's moment matrices and solution work (about six
// complex matrices of order 2(e - 1) for e exterior elements), and all of them together stay within
// a quarter of the machine's memory. A fine outside mesh would otherwise need gigabytes.
int sweep_thread_limit(const GetModesJob& job)
{
    const double pages = static_cast<double>(::sysconf(_SC_PHYS_PAGES));
    const double page_size = static_cast<double>(::sysconf(_SC_PAGE_SIZE));
    if (!(pages > 0) || !(page_size > 0))
        return 1;
    const double budget = 0.25 * pages * page_size;
    const double n_core = 2.0 * mm_core().N_MAX;
    double per_thread = 16.0 * n_core * n_core * 16;  // the core's matrices, with room
    if (job.n_ext > 0) {
        const double order = 2.0 * exterior_state().EXT_N_BASIS;
        per_thread += 6.0 * 16.0 * order * order;
    }
    return static_cast<int>(std::clamp(budget / per_thread, 1.0, 1024.0));
}

// The frequency sweep: the interior's scattering matrix at each analysed frequency, joined to
// the exterior solution when there is one, with the return-loss lines in frequency order. The
// frequencies run side by side when OpenMP offers more than one thread.
bool get_modes_sweep(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    const int n_freq = job.n_freq;
    const std::string header = "Frequency                Module         Return loss";
    KAV_LSI_PROGRESS_LINE(" ");
    KAV_LSI_PROGRESS_LINE(header);
    KAV_LSI_WRITE_OUT(header);
    const std::string freq_count = std::to_string(n_freq);
    std::vector<SweepFrequency> todo;
    for (int i = 1; i <= n_freq; ++i) {
        if (!request.active(i))
            continue;
        const double k = WAVENUM_VAL(request.frequency, i, st);
        if (st != 0)
            return job.fail("Not able to retrieve frequency information.");
        const double f = c0 * k / (2.0 * pi);
        todo.push_back(
            {i, k,
             fixed_text(fixed_text("#" + std::to_string(i) + "/" + freq_count, 9) + get_modes_frequency_text(f), 20)});
    }
    const int count = static_cast<int>(todo.size());
    int threads = std::min({omp_get_max_threads(), count, sweep_thread_limit(job)});
    // With an outside, threads beyond one per frequency take up the outsides' matrices, which run as
    // tasks beside the interiors; they copy no state. A single frequency keeps every thread for its
    // own parallel loops instead.
    if (job.n_ext > 0 && count >= 2 && threads == count)
        threads = std::min(omp_get_max_threads(), 2 * count);
    if (threads > 1 && !omp_in_parallel()) {
        if (lsi().break_requested)
            return job.fail("Breaked by user");
        if (!sweep_parallel(request, run, job, todo, threads))
            return false;
    } else {
        for (const SweepFrequency& fq : todo) {
            if (lsi().break_requested)
                return job.fail("Breaked by user");
            std::string failure;
            if (!sweep_one_frequency(request, run, job, fq, SweepSink{}, failure))
                return job.fail(failure);
        }
    }
    KAV_LSI_PROGRESS_LINE(" ");
    return true;
}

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
    if (edi_output) {
        get_modes_edi_output(request, run, n_mod, out, st);
        if (st != 0)
            return false;  // reported with the EDI library's text
    }
    if (edi_output) {
        std::vector<double> hertz(static_cast<std::size_t>(n_freq), 0.0);
        for (int i = 1; i <= n_freq; ++i)
            hertz[static_cast<std::size_t>(i - 1)] = c0 * WAVENUM_VAL(request.frequency, i, st) / (2.0 * pi);
        for (const std::string& line : get_modes_beam_report(run, out.beam, hertz, request))
            KAV_LSI_WRITE_OUT(line);
    }
    if (!request.study && !trimmed(request.coef_file_name).empty()) {
        const std::string name(trimmed(request.coef_file_name));
        COR_HORN_MODE_MATCH_FILE_RW(object, name, 1, run, st);
        if (st != 0)
            return job.fail("Not able to write the results file " + name);
        coef_file_present = FILE_EXISTS(name) != 0;
    }
    if (kept != nullptr)
        *kept = std::move(out);
    OUTPUT_STORAGE_FREE(out, st);
    if (st != 0)
        return job.fail("Not able to deallocate storage for output data.");
    return true;
}

void get_modes_body(const GetModesRequest& request, COR_HORN_MM_RUN& run, bool& coef_file_present, int& status,
                    GetModesOutput* kept)
{
    status = 0;
    // The run-local blocks live until the end of this call, whatever way it ends.
    GetModesJob job;
    const auto ended = [&] {
        status = 1;
        if (!job.failure.empty())
            OM_OBJECT_MESSAGE(request.object, kRoutine, "FATAL", job.failure);
    };
    if (!get_modes_interior(request, run, job) || !get_modes_exterior(request, run, job) ||
        !get_modes_prepare(request, run, job) || !get_modes_sweep(request, run, job))
        return ended();
    const int n = get_modes_theta_points(job);
    int st = 0;
    WorkAreas areas;
    areas.take(n, st);
    if (st != 0) {
        job.failure = "Insufficient memory";
        return ended();
    }
    if (!get_modes_radiated_power(request, run, job, n))
        return ended();
    job.edi_output = !request.study && !trimmed(request.output_file_name).empty();
    if (!get_modes_beams(request, run, job, n))
        return ended();
    areas.release();
    if (!get_modes_output(request, run, job, coef_file_present, kept))
        return ended();
}

}  // namespace

void cor_horn_get_modes_run(const GetModesRequest& request, COR_HORN_MM_RUN& run, bool& coef_file_present, int& status,
                            GetModesOutput* kept)
{
    try {
        get_modes_body(request, run, coef_file_present, status, kept);
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

namespace {

// The request of the object at `instance` and its run record; nullptr (after a report) when the
// object has no mode-matching data.
COR_HORN_MM_RUN* object_request(int instance, GetModesRequest& request, MODE_MATCHING_RECORD*& front, int& status)
{
    SOURCE_RECORD* source = source_record_at(instance);
    front = source ? source->subclass.get() : nullptr;
    COR_HORN_MM_RUN* run = front ? front->subclass_record.get() : nullptr;
    if (run == nullptr) {
        fail_object(status, source ? source->number : 0, kRoutine, "The object has no mode-matching data", true);
        return nullptr;
    }
    request.object = source->number;
    request.frequency = source->frequency;
    request.horn = front->horn;
    request.segmentation_accuracy = front->segmentation_accuracy;
    request.output_file_name = front->output_file_name.value_or(std::string());
    request.coef_file_name = front->coef_file_name;
    request.freq_sub_set_active = front->freq_sub_set_active;
    request.freq_sub_set = front->freq_sub_set;
    return run;
}

}  // namespace

void COR_HORN_MODE_MATCHING_GET_MODES(int instance, int& status)
{
    status = 0;
    GetModesRequest request;
    MODE_MATCHING_RECORD* front = nullptr;
    try {
        COR_HORN_MM_RUN* run = object_request(instance, request, front, status);
        if (run != nullptr)
            cor_horn_get_modes_run(request, *run, front->coef_file_present, status);
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

namespace {

// The study's figures from a finished run: the return loss and, for the fundamental mode, the
// cross-polar maximum and the on-axis directivity; modes without an on-axis beam give the level of
// their tracking lobe in the first plane instead.
void study_figures(const COR_HORN_MM_RUN& run, const BEAM_OUTPUT& beam, HornFigures& figures)
{
    const std::size_t n = run.refl_coef.size();
    figures.return_loss.assign(n, 0.0);
    figures.cross_polar.assign(n, 0.0);
    figures.directivity.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        figures.return_loss[i] = -20.0 * std::log10(std::max(std::abs(run.refl_coef[i]), 1e-20));
        if (beam.fundamental && i < beam.on_axis_directivity.size()) {
            figures.cross_polar[i] = beam.cx_max_level[i];
            figures.directivity[i] = beam.on_axis_directivity[i];
        } else if (!beam.fundamental && beam.n_planes > 0 &&
                   i * static_cast<std::size_t>(beam.n_planes) < beam.track_level.size()) {
            figures.directivity[i] = beam.track_level[i * static_cast<std::size_t>(beam.n_planes)];
        }
    }
}

}  // namespace

void COR_HORN_MODE_MATCHING_ANALYSE_MESH(int instance, const InteriorMesh& mesh, HornFigures& figures, int& status)
{
    status = 0;
    GetModesRequest request;
    MODE_MATCHING_RECORD* front = nullptr;
    try {
        COR_HORN_MM_RUN* run = object_request(instance, request, front, status);
        if (run == nullptr)
            return;
        request.mesh = &mesh;
        request.study = true;
        GetModesOutput out;
        bool unused = false;
        cor_horn_get_modes_run(request, *run, unused, status, &out);
        if (status == 0)
            study_figures(*run, out.beam, figures);
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

}  // namespace zoral

// cor_horn_get_modes_sweep.cpp — the frequency sweep of a get_modes run: the interior's scattering
// matrix at each analysed frequency, joined to the exterior solution when there is one, with the
// return-loss lines in frequency order; serial, or the frequencies side by side on OpenMP threads.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes_stages.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"

namespace zoral {
namespace {

// One analysed frequency of the sweep: its column, wavenumber and the head of its lines.
struct SweepFrequency {
    int i = 0;  // from 1
    double k = 0;
    std::string label;
};

// Where the lines of one frequency go: straight to the screen and the out file, or into a list
// that a parallel sweep hands on in frequency order.
// A warning is a report of the object `object`: its text the headline, `lines` its continuation.
struct SweepLine {
    enum Kind { progress, out, progress_end, warning } kind;
    std::string text;
    std::vector<std::string> lines = {};
    int object = 0;
};

struct SweepSink {
    std::vector<SweepLine>* kept = nullptr;  // null: written at once

    void put(SweepLine line) const
    {
        if (kept != nullptr)
            kept->push_back(std::move(line));
        else
            replay_line(line);
    }
    void put(SweepLine::Kind kind, std::string text) const { put(SweepLine{kind, std::move(text)}); }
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
        case SweepLine::warning:
            for (const std::string& more : line.lines)
                OM_MESSAGE_LINE(more);
            OM_OBJECT_MESSAGE(line.object, "COR_HORN_MODE_MATCHING_GET_MODES", "WARNING", line.text);
            break;
        }
    }
};

// A frequency whose return losses shown fall below 0 dB (least_db) is told so after its lines, in
// the out file and as the run's warning, with why: a study's analysis leaves it to the study.
void warn_return_loss_below_zero(const GetModesRequest& request, const SweepFrequency& fq, double least_db,
                                 const SweepSink& sink)
{
    if (!(least_db < 0.0) || request.study)
        return;
    const std::string headline = return_loss_below_zero_text(fq.label, least_db);
    const std::vector<std::string>& why = return_loss_below_zero_lines();
    sink.put(SweepLine::out, "");
    sink.put(SweepLine::out, "WARNING: " + headline);
    for (const std::string& line : why)
        sink.put(SweepLine::out, line);
    sink.put(SweepLine{SweepLine::warning, headline, why, request.object});
}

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
            // Nothing may leave a task: it would end the program.
            try {
                *result = EXTERIOR_MOM_PREPARE(*shared_run, k, *mesh);
            } catch (const std::bad_alloc&) {
                *result = "Insufficient memory";
            } catch (...) {
                *result = "The exterior analysis failed";
            }
        }
    }
    SCAT_MATRIX(request.object, run, i, fq.label, fixed_text(module_count, 20), fq.k, job.n_mod, job.mesh, detail, st,
                nullptr, request.study);
    if (st != 0) {
        failure = "Mode matching failed at " + get_modes_frequency_text(f) + ".";
        return false;
    }
    // The least return loss this frequency shows: its module lines, then its line with the outside
    // or a study's one line.
    double least_shown = mm_core().least_shown_return_loss;
    if (job.n_ext > 0) {
        sink.put(SweepLine::progress, fq.label + "     Computing exterior MoM");
        if (outside_task) {
#pragma omp taskwait
            wait_for_outside.active = false;
        }
        EXTERIOR_MOM_JOIN(request.object, run, i, fq.k, job.exterior_mesh, outside_task ? &prepared : nullptr, st,
                          fq.label);
        if (st != 0) {
            failure = "The exterior analysis failed at " + get_modes_frequency_text(f) + ".";
            return false;
        }
        const cplx gamma = run.refl_coef[static_cast<std::size_t>(i - 1)];
        if (detail != nullptr && i - 1 < static_cast<int>(detail->final_reflection.size()))
            detail->final_reflection[static_cast<std::size_t>(i - 1)] = gamma;
        sink.put(SweepLine::progress, get_modes_exterior_line(fq.label, module_count, gamma, 2));
        sink.put(SweepLine::out, get_modes_exterior_line(fq.label, module_count, gamma, 3));
        least_shown = std::min(least_shown, return_loss_db(gamma));
    } else if (request.study && i - 1 < static_cast<int>(run.refl_coef.size())) {
        // A study keeps the interior's module lines off the screen: the frequency's return loss
        // still stands under the table's header, one line each.
        const cplx gamma = run.refl_coef[static_cast<std::size_t>(i - 1)];
        sink.put(SweepLine::progress, get_modes_interior_line(fq.label, module_count, gamma, 2));
        sink.put(SweepLine::out, get_modes_interior_line(fq.label, module_count, gamma, 3));
        least_shown = std::min(least_shown, return_loss_db(gamma));
    }
    sink.put(SweepLine::progress_end, {});
    warn_return_loss_below_zero(request, fq, least_shown, sink);
    return true;
}

// What a worker left of one frequency for the thread that writes the lines in order.
struct SweepOutcome {
    bool done = false, failed = false, skipped = false;
    std::vector<SweepLine> lines;
    std::vector<MmDeferredReport> reports;
    std::string failure;
    MM_CORE_MODULE* core = nullptr;  // the worker's core, alive until the sweep ends; the last one's is moved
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

// The matrices and work arrays of a core, without its counts and links.
void swap_core_storage(MM_CORE_MODULE& a, MM_CORE_MODULE& b)
{
    for (auto member : {&MM_CORE_MODULE::GSM_NN, &MM_CORE_MODULE::GSM_NW, &MM_CORE_MODULE::GSM_WN,
                        &MM_CORE_MODULE::GSM_WW, &MM_CORE_MODULE::GSM_SYSTEM, &MM_CORE_MODULE::TOTAL_S11,
                        &MM_CORE_MODULE::TOTAL_S12, &MM_CORE_MODULE::TOTAL_S21, &MM_CORE_MODULE::TOTAL_S22,
                        &MM_CORE_MODULE::CASCADE_WORK_1, &MM_CORE_MODULE::CASCADE_WORK_2})
        std::swap(a.*member, b.*member);
    std::swap(a.work, b.work);
    std::swap(a.LAPACK_IPIV, b.LAPACK_IPIV);
    std::swap(a.LAPACK_WORK, b.LAPACK_WORK);
}

// The frequencies on `threads` threads, each with a private copy of the core's and the exterior's
// state. Every frequency is computed by one thread as the serial sweep computes it, so the results
// do not depend on the team. Lines and reports are handed on in frequency order as soon as all
// earlier frequencies are done; the first failure (or a break) ends the sweep there.
//
// A thread holds one core: the last to copy takes the shared core's own storage instead of a copy
// (the shared core gets the last frequency's back at the end), so that T threads hold T cores, as
// T serial runs would. A thread that has run out of frequencies helps the frequencies still
// running on the core it holds; one that took none, on a core that makes modules only.
bool sweep_parallel(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job,
                    const std::vector<SweepFrequency>& todo, int threads)
{
    const int count = static_cast<int>(todo.size());
    std::vector<SweepOutcome> outcomes(static_cast<std::size_t>(count));
    // Every thread takes a frequency at once while there are as many: those copy the core.
    const int takers = std::min(threads, count);
    std::vector<MM_CORE_MODULE> cores(static_cast<std::size_t>(threads));
    MM_CORE_MODULE final_core;  // the last frequency's, for the shared core at the end
    bool shared_restored = false;
    int copies_started = 0, copies_done = 0;
    std::mutex copy_lock;
    std::condition_variable copy_done;
    bool storage_taken = false;  // the shared core's storage is with a thread
    ModuleHelp help(count);
    std::atomic<bool> stop{false};        // no frequency is started any more
    std::atomic<bool> user_break{false};  // what the workers' break polls see
    int next = 0;                         // the first frequency whose lines are not yet written
    bool passed_over = false;             // a frequency before `next` was skipped for a later failure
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
            if (o.skipped && !user_break.load()) {
                // Passed over because a later frequency failed before this one started (or a copy
                // ran out of memory): that failure is the run's, told when its frequency is handed
                // on, with no lines of the frequencies after this one. No break was asked for.
                passed_over = true;
                o = SweepOutcome{};
                o.done = true;
                ++next;
                continue;
            }
            if (!passed_over)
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
                shared_core = std::move(*o.core);
                shared_core.shell = shell;
                shared_core.help = nullptr;
                shared_core.defer_reports = false;
                shared_core.deferred.clear();
                shared_restored = true;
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
        MM_CORE_MODULE& core = cores[static_cast<std::size_t>(omp_get_thread_num())];
        EXTERIOR_STATE& ext = sweep_exterior_copy();
        bool copied = false, ready = true, gave_core = false;
        SweepOutcome* current = nullptr;
        const auto take_copies = [&] {
            copied = true;
            int number = 0;
            {
                const std::lock_guard<std::mutex> hold(copy_lock);
                number = copies_started++;
            }
            try {
                if (number == takers - 1) {
                    // The last to copy: once the others have, it takes the shared core's storage.
                    {
                        std::unique_lock<std::mutex> hold(copy_lock);
                        copy_done.wait(hold, [&] { return copies_done == takers - 1; });
                    }
                    const std::unique_lock<std::shared_mutex> writing(shared_core_lock);
                    MM_CORE_MODULE storage;
                    swap_core_storage(storage, shared_core);
                    storage_taken = true;
                    core = shared_core;
                    swap_core_storage(core, storage);
                } else {
                    const std::shared_lock<std::shared_mutex> reading(shared_core_lock);
                    core = shared_core;
                }
                if (exterior) {
                    const std::shared_lock<std::shared_mutex> reading(shared_core_lock);
                    ext = shared_exterior;
                    aside.size_matrices(ext);
                }
            } catch (const std::bad_alloc&) {
                ready = false;
                out_of_memory = true;
            }
            if (number < takers - 1) {
                {
                    const std::lock_guard<std::mutex> hold(copy_lock);
                    ++copies_done;
                }
                copy_done.notify_all();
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
        // Monotonic: the frequencies are handed out in their order (a plain dynamic schedule may be
        // stolen out of order), so that the thread of the last frequency takes no other after it.
#pragma omp for schedule(monotonic : dynamic, 1) nowait
        for (int idx = 0; idx < count; ++idx) {
            if (!copied)
                take_copies();
            SweepOutcome& o = outcomes[static_cast<std::size_t>(idx)];
            current = &o;
            if (!ready || stop.load()) {
                o.skipped = true;
            } else {
                // Threads that run out of frequencies, or took none, may help this one.
                core.help = &help;
                try {
                    const SweepSink sink{&o.lines};
                    o.failed =
                        !sweep_one_frequency(request, run, job, todo[static_cast<std::size_t>(idx)], sink, o.failure);
                } catch (const std::bad_alloc&) {
                    o.failed = true;
                    o.failure = "Insufficient memory";
                } catch (...) {
                    // Nothing may leave the sweep's threads: it would end the program.
                    o.failed = true;
                    const SweepFrequency& fq = todo[static_cast<std::size_t>(idx)];
                    o.failure = "The analysis failed at " + get_modes_frequency_text(c0 * fq.k / (2.0 * pi)) + ".";
                }
                core.help = nullptr;
                o.reports = std::move(core.deferred);
                core.deferred.clear();
                if (idx == count - 1) {
                    // Its state is the shared core's at the end: this thread helps no more.
                    final_core = std::move(core);
                    gave_core = true;
                    o.core = &final_core;
                } else {
                    o.core = &core;
                }
            }
            help.frequency_ended();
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
        if (!copied && count > 1) {
            // A thread that took no frequency helps on a core of its own that makes modules only:
            // the counts and the module's blocks, without the cascade's.
            try {
                {
                    const std::shared_lock<std::shared_mutex> reading(shared_core_lock);
                    core.N_MAX = shared_core.N_MAX;
                    core.N_NEEDED = shared_core.N_NEEDED;
                }
                const int n2 = 2 * core.N_MAX;
                for (CMatrix* m : {&core.GSM_NN, &core.GSM_NW, &core.GSM_WN, &core.GSM_WW, &core.GSM_SYSTEM})
                    m->resize(n2, n2);
                core.defer_reports = true;
                copied = true;
            } catch (const std::bad_alloc&) {
                core = MM_CORE_MODULE{};
                ready = false;
            }
        }
        if (copied && ready && !gave_core)
            help.help(core);
    }
    if (storage_taken && !shared_restored) {
        // The sweep ended before its last frequency: the shared core gets storage of its size back.
        for (MM_CORE_MODULE& c : cores)
            if (c.N_MAX == shared_core.N_MAX && !c.TOTAL_S11.a.empty()) {
                swap_core_storage(shared_core, c);
                break;
            }
    }
    if ((out_of_memory || passed_over) && failure.empty())
        failure = "Insufficient memory";
    if (!failure.empty())
        return job.fail(failure);
    return true;
}

}  // namespace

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
    const double per_copy =
        get_modes_core_bytes(mm_core().N_MAX) +
        (job.n_ext > 0 ? get_modes_exterior_bytes(exterior_state().EXT_N_BASIS + 1.0, mm_core().N_MAX) : 0.0);
    int threads =
        std::max(std::min(get_modes_sweep_copies(omp_get_max_threads(), count, per_copy), job.sweep_copies), 1);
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

}  // namespace zoral

// mm_state.cpp — the core's process-wide state and its failure reports.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"

#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Sizes the work arrays of a module, gives each thread its core and turns the core's failures into
// reports. The failure entry points all end in core_fail, which reports at once or, while the
// calling thread's core has defer_reports set, queues the failure there; mm_report_deferred later
// replays such a queue into another core. gsm_block cuts its views by the counts and order the
// current core holds at the call, so these must be set first.
void ModuleWork::resize(int n_max)
{
    // An unchanged size keeps the old values: nothing is zeroed between modules of equal N.
    if (n_max == n)
        return;
    const std::size_t v = static_cast<std::size_t>(n_max > 0 ? n_max : 0);
    for (std::vector<double>* r :
         {&NARROW_TE_KC, &NARROW_TM_KC, &WIDE_TE_KC, &WIDE_TM_KC, &NARROW_TE_KC2, &NARROW_TM_KC2, &WIDE_TE_KC2,
          &WIDE_TM_KC2, &COAX_TE_ROOTS, &COAX_TM_ROOTS, &COAX_TE_ROOTS_SQ, &COAX_TM_ROOTS_SQ, &COAX_TE_NORM,
          &COAX_TM_NORM, &edge_narrow, &edge_wide, &edge_stub})
        r->assign(v, 0.0);
    for (std::vector<cplx>* c :
         {&NARROW_TE_BETA,  &NARROW_TM_BETA,     &WIDE_TE_BETA,       &WIDE_TM_BETA,     &COAX_TE_BETA,
          &COAX_TM_BETA,    &NARROW_TE_Z,        &NARROW_TM_Z,        &WIDE_TE_Z,        &WIDE_TM_Z,
          &COAX_TE_Z,       &COAX_TM_Z,          &NARROW_TE_FACTOR,   &NARROW_TM_FACTOR, &WIDE_TE_FACTOR,
          &WIDE_TM_FACTOR,  &WIDE_TE_INV_FACTOR, &WIDE_TM_INV_FACTOR, &COAX_TE_STUB,     &COAX_TM_STUB,
          &NARROW_TE_PHASE, &NARROW_TM_PHASE,    &WIDE_TE_PHASE,      &WIDE_TM_PHASE})
        c->assign(v, cplx{});
    for (RMatrix* m : {&P_TE_TE, &P_TE_TM, &P_TM_TM, &Q_TE_TE, &Q_TM_TE, &Q_TM_TM})
        m->resize(static_cast<int>(v));
    // Doubled to hold both families: N = 3 gives 6 x 6.
    for (CMatrix* m : {&P_C, &P_Z, &Q_C, &Q_L})
        m->resize(2 * static_cast<int>(v), 2 * static_cast<int>(v));
    KMAT.resize(2 * static_cast<int>(v), 2 * static_cast<int>(v));
    RHS.resize(2 * static_cast<int>(v), 2 * static_cast<int>(v));
    // Set last, so an allocation that throws does not leave the new size recorded.
    n = n_max;
}

namespace {

MM_CORE_MODULE make_core()
{
    MM_CORE_MODULE core;
    // The links capture nothing, so they stay valid when the core is moved or copied.
    core.shell.progress = [](const std::string& text) { KAV_LSI_PROGRESS(text); };
    core.shell.write_out = [](const std::string& line) { KAV_LSI_WRITE_OUT(line); };
    core.shell.break_requested = [] { return lsi().break_requested; };
    // The next report then carries the program's internal-error notice.
    core.shell.set_error_seen = [] { lsi().internal_error_pending = true; };
    return core;
}

MM_CORE_MODULE& process_core()
{
    // Built on the first call, which the language makes safe when several threads arrive together.
    static MM_CORE_MODULE core = make_core();
    return core;
}

}  // namespace

MM_CORE_MODULE& mm_core() { return ThreadState<MM_CORE_MODULE>::current(process_core()); }

void mm_report_deferred(std::vector<MmDeferredReport>& reports, MM_CORE_MODULE& into)
{
    for (const MmDeferredReport& r : reports) {
        // A throwaway: the code that failed got its status of 1 when the report was queued.
        int status = 0;
        into.MM_MESSAGE = r.text;
        // Marked before fail_object, because the mark acts on the next report.
        if (r.internal && into.shell.set_error_seen)
            into.shell.set_error_seen();
        for (const std::string& line : r.lines)
            OM_MESSAGE_LINE(line);
        fail_object(status, r.object, r.routine, r.text);
    }
    reports.clear();
}

la::MatrixRef gsm_block(MmSide out, MmSide in, MmFamily out_family, MmFamily in_family)
{
    MM_CORE_MODULE& core = mm_core();
    CMatrix& m = out == MmSide::narrow ? (in == MmSide::narrow ? core.GSM_NN : core.GSM_NW)
                                       : (in == MmSide::narrow ? core.GSM_WN : core.GSM_WW);
    const int rows = out == MmSide::narrow ? core.gsm_na : core.gsm_nb;
    const int cols = in == MmSide::narrow ? core.gsm_na : core.gsm_nb;
    // With n = 0 only one family is carried, at the start of each port.
    const bool both = core.gsm_order != 0;
    // Example: order 1, gsm_na = 3, gsm_nb = 5, narrow TM out and wide TE in give 3 x 5 elements
    // of GSM_NW from (3, 0). For order 0 the family arguments have no effect.
    const int i0 = both && out_family == MmFamily::tm ? rows : 0;
    const int j0 = both && in_family == MmFamily::tm ? cols : 0;
    // A view into the core's own matrix, valid only until that matrix is resized or swapped.
    return m.ref(rows, cols, i0, j0);
}

namespace {

void core_fail(int& status, std::string_view routine, const std::string& text, int object, bool internal,
               const std::vector<std::string>& lines = {})
{
    MM_CORE_MODULE& core = mm_core();
    core.MM_MESSAGE = text;
    if (core.defer_reports) {
        // Set here because this path never reaches fail_object. The error mark also waits for the
        // replay, or it could attach to a different report.
        status = 1;
        core.deferred.push_back({std::string(routine), text, object, internal, lines});
        return;
    }
    if (internal && core.shell.set_error_seen)
        core.shell.set_error_seen();
    for (const std::string& line : lines)
        OM_MESSAGE_LINE(line);
    fail_object(status, object, routine, text);
}

}  // namespace

void mm_fail(int& status, std::string_view routine, const std::string& text, int object)
{
    core_fail(status, routine, text, object, false);
}

void mm_fail_internal(int& status, std::string_view routine, const std::string& text, int object)
{
    core_fail(status, routine, text, object, true);
}

void mm_fail_lines(int& status, std::string_view routine, const std::string& text,
                   const std::vector<std::string>& lines, int object)
{
    core_fail(status, routine, text, object, false, lines);
}

}  // namespace zoral

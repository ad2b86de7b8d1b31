// module_gsm.cpp — MODULE_GSM_EXPORT: one module's blocks out of the core, input to output.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_gsm.h"

#include <new>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"

namespace zoral {
// Runs MODULE again for one module with the mode counts stored in run, then copies the wide/narrow
// blocks it leaves in the shared core into out, renamed by input and output.
void MODULE_GSM_EXPORT(const COR_HORN_MM_RUN& run, int module_index, int module_count, const HornModule& m, double k0,
                       GSM_NODE& out, int& status)
{
    status = 0;
    const std::size_t i = static_cast<std::size_t>(module_index) - 1;
    // An index of 0 would wrap i to a huge value; the size tests keep the three reads below in
    // range.
    if (module_index < 1 || i >= run.modes_in.size() || i >= run.modes_out.size() || i >= run.modes_stub.size())
        return mm_fail_internal(status, "MODULE_GSM_EXPORT", "The module was not set up", 0);
    // Equal radii give false, so the input counts as the narrow side, as MODULE assumes.
    const bool wide_is_input = m.input_radius > m.output_radius;
    MODULE(run, module_index, module_count, m, k0, wide_is_input, run.modes_in[i], run.modes_out[i], run.modes_stub[i],
           status);
    if (status != 0)
        return;
    MM_CORE_MODULE& core = mm_core();
    // Above order 0, TE and TM rows are stacked: 5 modes per family give p = 10, at order 0 p = 5.
    const int f = run.mode_m != 0 ? 2 : 1;
    const int p = f * run.modes_in[i], r = f * run.modes_out[i];
    // First letter is the row side, second the column side: with a wide input, s21 has narrow rows
    // and wide columns, GSM_NW.
    const CMatrix& s11 = wide_is_input ? core.GSM_WW : core.GSM_NN;
    const CMatrix& s12 = wide_is_input ? core.GSM_WN : core.GSM_NW;
    const CMatrix& s21 = wide_is_input ? core.GSM_NW : core.GSM_WN;
    const CMatrix& s22 = wide_is_input ? core.GSM_NN : core.GSM_WW;
    try {
        out.module = module_index;
        out.p = p;
        out.r = r;
        out.s11 = s11.block(p, p);
        out.s12 = s12.block(p, r);
        out.s21 = s21.block(r, p);
        out.s22 = s22.block(r, r);
    } catch (const std::bad_alloc&) {
        // out may be partly filled here, so it is valid only with status 0.
        mm_fail(status, "MODULE_GSM_EXPORT", "Could not allocate memory", 0);
    }
}

}  // namespace zoral

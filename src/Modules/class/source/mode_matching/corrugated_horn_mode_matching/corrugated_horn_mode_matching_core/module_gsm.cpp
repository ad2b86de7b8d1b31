// module_gsm.cpp — MODULE_GSM_EXPORT: one module's blocks out of the core, input to output.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_gsm.h"

#include <new>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/module_scattering.h"

namespace zoral {
namespace {

std::vector<cplx> block_copy(const CMatrix& m, int rows, int cols)
{
    std::vector<cplx> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            out[i + static_cast<std::size_t>(j) * rows] = m(i, j);
    return out;
}

}  // namespace

void MODULE_GSM_EXPORT(const COR_HORN_MM_RUN& run, int module_index, int module_count, const HornModule& m, double k0,
                       GSM_NODE& out, int& status)
{
    status = 0;
    const std::size_t i = static_cast<std::size_t>(module_index) - 1;
    if (module_index < 1 || i >= run.modes_in.size() || i >= run.modes_out.size() || i >= run.modes_stub.size())
        return mm_fail_internal(status, "MODULE_GSM_EXPORT", "The module was not set up", 0);
    const bool wide_is_input = m.input_radius > m.output_radius;
    MODULE(run, module_index, module_count, m, k0, wide_is_input, run.modes_in[i], run.modes_out[i], run.modes_stub[i],
           status);
    if (status != 0)
        return;
    MM_CORE_MODULE& core = mm_core();
    const int f = run.mode_m != 0 ? 2 : 1;
    const int p = f * run.modes_in[i], r = f * run.modes_out[i];
    const CMatrix& s11 = wide_is_input ? core.GSM_WW : core.GSM_NN;
    const CMatrix& s12 = wide_is_input ? core.GSM_WN : core.GSM_NW;
    const CMatrix& s21 = wide_is_input ? core.GSM_NW : core.GSM_WN;
    const CMatrix& s22 = wide_is_input ? core.GSM_NN : core.GSM_WW;
    try {
        out.module = module_index;
        out.p = p;
        out.r = r;
        out.s11 = block_copy(s11, p, p);
        out.s12 = block_copy(s12, p, r);
        out.s21 = block_copy(s21, r, p);
        out.s22 = block_copy(s22, r, r);
    } catch (const std::bad_alloc&) {
        mm_fail(status, "MODULE_GSM_EXPORT", "Could not allocate memory", 0);
    }
}

}  // namespace zoral

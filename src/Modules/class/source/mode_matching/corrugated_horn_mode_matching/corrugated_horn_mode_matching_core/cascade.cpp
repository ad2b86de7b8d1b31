// cascade.cpp — GSM_CASCADE: Redheffer star product of the accumulated cascade and one module.
// Formulation: the star product of R. Redheffer, "On the relation of transmission-line theory to
// scattering and transfer", J. Math. Phys. 41 (1962) 1-41, applied to generalised scattering
// matrices of cascaded waveguide modules.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cascade.h"

#include <algorithm>
#include <cmath>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"

namespace zoral {

void GSM_CASCADE(int p, int q, int r, la::MatrixRef b11, la::MatrixRef b12, la::MatrixRef b21, la::MatrixRef b22,
                 int& status)
{
    constexpr std::string_view routine = "GSM_CASCADE";
    status = 0;
    using la::Op;
    MM_CORE_MODULE& core = mm_core();
    CMatrix& sys = core.GSM_SYSTEM;
    CMatrix& w1 = core.CASCADE_WORK_1;
    CMatrix& w2 = core.CASCADE_WORK_2;
    CMatrix& a11 = core.TOTAL_S11;
    CMatrix& a12 = core.TOTAL_S12;
    CMatrix& a21 = core.TOTAL_S21;
    CMatrix& a22 = core.TOTAL_S22;
    const auto sub = [](la::MatrixRef m, int rows, int cols) { return la::MatrixRef{m.data, rows, cols, m.ld}; };

    // 1-2. X = (I - A22·B11)^-1 in GSM_SYSTEM. A singular junction (two facing total reflectors,
    // e.g. a zero-length section between a step up and a step down) has no cascade: stop.
    if (q > 0) {
        la::gemm(Op::none, Op::none, -1.0, a22.ref(q, q), sub(b11, q, q), 0.0, sys.ref(q, q));
        for (int i = 0; i < q; ++i)
            sys(i, i) += 1.0;
        int info = la::lu_factor(sys.ref(q, q), core.LAPACK_IPIV);
        if (info == 0)
            info = la::lu_inverse(sys.ref(q, q), core.LAPACK_IPIV, core.LAPACK_WORK);
        bool finite = info == 0;
        for (int j = 0; j < q && finite; ++j)
            for (int i = 0; i < q; ++i)
                if (!std::isfinite(sys(i, j).real()) || !std::isfinite(sys(i, j).imag())) {
                    finite = false;
                    break;
                }
        if (!finite)
            return mm_fail_internal(status, routine, "Singular junction matrix in the cascade");
    }
    // 3-5. S11 = A11 + (A12·B11·X)·A21.
    la::gemm(Op::none, Op::none, 1.0, a12.ref(p, q), sub(b11, q, q), 0.0, w2.ref(p, q));
    la::gemm(Op::none, Op::none, 1.0, w2.ref(p, q), sys.ref(q, q), 0.0, w1.ref(p, q));
    la::gemm(Op::none, Op::none, 1.0, w1.ref(p, q), a21.ref(q, p), 1.0, a11.ref(p, p));
    // 6-9. S12 = A12·B12 + (A12·B11·X)·(A22·B12).
    la::gemm(Op::none, Op::none, 1.0, a12.ref(p, q), sub(b12, q, r), 0.0, w2.ref(p, r));
    for (int j = 0; j < r; ++j)
        std::copy_n(&w2(0, j), p, &a12(0, j));
    la::gemm(Op::none, Op::none, 1.0, a22.ref(q, q), sub(b12, q, r), 0.0, w2.ref(q, r));
    la::gemm(Op::none, Op::none, 1.0, w1.ref(p, q), w2.ref(q, r), 1.0, a12.ref(p, r));
    // 10-12. S21 = (B21·X)·A21.
    la::gemm(Op::none, Op::none, 1.0, sub(b21, r, q), sys.ref(q, q), 0.0, w1.ref(r, q));
    la::gemm(Op::none, Op::none, 1.0, w1.ref(r, q), a21.ref(q, p), 0.0, sys.ref(r, p));
    for (int j = 0; j < p; ++j)
        std::copy_n(&sys(0, j), r, &a21(0, j));
    // 13-14. S22 = B22 + (B21·X)·(A22·B12).
    for (int j = 0; j < r; ++j)
        std::copy_n(b22.data + static_cast<std::size_t>(j) * b22.ld, r, &a22(0, j));
    la::gemm(Op::none, Op::none, 1.0, w1.ref(r, q), w2.ref(q, r), 1.0, a22.ref(r, r));
}

}  // namespace zoral

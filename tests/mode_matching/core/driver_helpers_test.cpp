// driver_helpers_test.cpp — mode fields on the axis, the export of the cascaded matrix and the
// small block and phase helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "mm_test_support.h"
#include "util/constants.h"

namespace zoral {
namespace {

// Checks mode fields at chosen points, then runs a two-section interior and compares the exported
// scattering blocks with the core's totals. The tests work through shared state: the eigenvalue
// table must be filled before a field is asked for, and SCAT_MATRIX must have run before the
// export has totals to copy.
TEST(ModeField, AxisValuesAndTheThirdRow)
{
    const double a = 0.01, k0 = 2 * pi * 20e9 / c0;
    int status = 0;
    // WAVEGUIDE_MODE_FIELD is not passed the order; it follows the table this call fills, so each
    // case below makes the call again first.
    CIRC_WAVEGUIDE_EIGENVALUES(1, 2, status);
    cplx tm[6], te[6];
    WAVEGUIDE_MODE_FIELD(2, a, k0, 1, 1, 1e30, 0.0, 0.3, tm, te, true);
    cplx beta;
    AXIAL_WAVENUMBER_TE(beta, a, k0, 0.0, 1);
    const double omega = c0 * k0;
    // With k0 about 419 and kc about 184 rad/m the mode propagates: beta is about 377, and the
    // root is taken of an essentially positive real number.
    const cplx s = std::sqrt(omega * mu0 / beta);
    const double kc = eigen_table().te_roots[0] / a;
    // On the axis the order-1 TE11 field points along y: N'(1)·s·kc/2.
    EXPECT_NEAR(std::abs(te[0]), 0.0, 1e-9 * std::abs(te[1]));
    EXPECT_NEAR(std::abs(te[1] - eigen_table().te_norm[0] * s * kc / 2.0), 0.0, 1e-9 * std::abs(te[1]));
    EXPECT_EQ(te[2], cplx{});
    EXPECT_EQ(te[5], cplx{});
    CIRC_WAVEGUIDE_EIGENVALUES(2, 2, status);  // order 2 has no transverse field on the axis
    WAVEGUIDE_MODE_FIELD(2, a, k0, 1, 1, 1e30, 0.0, 0.3, tm, te, true);
    for (int r : {0, 1, 3, 4}) {
        EXPECT_EQ(te[r], cplx{});
        EXPECT_EQ(tm[r], cplx{});
    }
    CIRC_WAVEGUIDE_EIGENVALUES(0, 2, status);  // order 0 TM without its own azimuthal rule: zero
    // The radius is 0.004, off the axis, so the zeros come from the final false and not from the
    // position.
    WAVEGUIDE_MODE_FIELD(2, a, k0, 1, 1, 1e30, 0.004, 0.3, tm, te, true, false);
    for (const cplx& v : tm)
        EXPECT_EQ(std::abs(v), 0.0);
}

TEST(InteriorExport, CopiesTheBlocksOfTheWholeInteriorOnly)
{
    COR_HORN_MM_RUN run;
    run.n_modes = 8;
    run.aperture_radius = 0.015;
    const double table[20] = {0.010, 0, 0.012, 0, 0, 0.002, 1, 1, 1, 1e30, 0.012, 0, 0.015, 0, 0, 0, 1, 1, 1, 1e30};
    const HORN_INTERIOR_MESH mesh = mesh_from_columns(table, 2);
    int status = 0;
    SCAT_MATRIX_INIT(0, run, 1, 2, mesh, status);
    MmShellLink saved = mm_core().shell;
    mm_core().shell.write_out = [](const std::string&) {};
    SCAT_MATRIX(0, run, 1, "f", "2", 2 * pi * 12e9 / c0, 2, mesh, nullptr, status, nullptr, true);
    // Restored before the ASSERT, which leaves the test on failure and would otherwise keep the
    // silent write_out in the core for later tests.
    mm_core().shell = saved;
    ASSERT_EQ(status, 0);
    const int n_in = 2 * run.modes_in[0], n_out = 2 * run.modes_out[1], ld = 40;
    const cplx mark(7, 7);
    std::vector<cplx> s11(ld * ld, mark), s22(ld * ld, mark), s12(ld * ld, mark), s21(ld * ld, mark);
    TOTAL_GSM_EXPORT(n_in, n_out, s11.data(), ld, s22.data(), ld, s12.data(), ld, s21.data(), ld);
    MM_CORE_MODULE& c = mm_core();
    // The output is column-major with stride ld: zero-based (1, 2) sits at 1 + 2 * 40 = 81.
    EXPECT_EQ(s11[1 + 2 * ld], c.TOTAL_S11(1, 2));
    EXPECT_EQ(s21[(n_out - 1) + (n_in - 1) * ld], c.TOTAL_S21(n_out - 1, n_in - 1));
    EXPECT_EQ(s12[(n_in - 1) + (n_out - 1) * ld], c.TOTAL_S12(n_in - 1, n_out - 1));
    EXPECT_EQ(s11[n_in], mark);  // below the block: untouched
    std::vector<cplx> only(ld * ld, mark);
    // With no input modes only S22 has any extent, so one buffer can stand for the other three
    // blocks and must keep its marks.
    TOTAL_GSM_EXPORT(0, n_out, only.data(), ld, s22.data(), ld, only.data(), ld, only.data(), ld);
    EXPECT_EQ(only, std::vector<cplx>(ld * ld, mark));

    // The block copy the driver's layout is built with, and the phase of a complex number.
    std::vector<cplx> from(16), to(16, mark);
    for (int i = 0; i < 16; ++i)
        from[i] = cplx(i, 0);
    // Start positions count from 1: the 2 by 2 block at row 2, column 3 begins at from[9] and ends
    // at from[14], which lands in to[5].
    COPY_BLOCK(from.data(), 4, 4, 2, 3, to.data(), 4, 4, 1, 1, 2, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(to[0], from[1 + 2 * 4]);
    EXPECT_EQ(to[1 + 4], from[2 + 3 * 4]);
    EXPECT_EQ(to[2], mark);
    EXPECT_EQ(PHASE_ANGLE(cplx{}), 0.0);
    // The negative real axis must give +pi, not -pi.
    EXPECT_NEAR(PHASE_ANGLE(cplx(-1, 0)), pi, 1e-15);
}

}  // namespace
}  // namespace zoral

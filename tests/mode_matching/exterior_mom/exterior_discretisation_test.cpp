// Discretisation, moment matrices and kernels of the exterior method of moments: node placement,
// basis-centre lists, exact symmetries of the matrices, a fill independent of the thread count,
// the Gram solves and the aperture admittances at and below cut-off.
#include <gtest/gtest.h>
#include <omp.h>

#include <climits>
#include <cmath>

#include "exterior_test_support.h"

namespace zoral {
namespace {

using test::GuideRun;

// The 3-segment outline of a 30 mm aperture on a 50 mm long body.
HORN_EXTERIOR_MESH cup(std::vector<int> types)
{
    HORN_EXTERIOR_MESH m;
    m.counts = {4, 5, 5};
    m.types = std::move(types);
    m.z = {0, 0, -0.05, -0.05};
    m.rho = {0, 0.03, 0.03, 0};
    return m;
}

TEST(ExteriorSetUp, NodesFollowTheOutlineWithATinyRimElement)
{
    GuideRun g(0.03, 10e9);
    ASSERT_EQ(g.status, 0);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 2, cup({1, 0, 1}), err);
    ASSERT_EQ(err, 0);
    const EXTERIOR_STATE& s = exterior_state();
    EXPECT_EQ(s.EXT_N_BASIS, 13);
    EXPECT_EQ(s.EXT_N_NODES, 29);
    EXPECT_EQ(s.EXT_N_HALF, 28);
    EXPECT_EQ(s.EXT_N_PIECES, 52);
    EXPECT_EQ(g.run.exterior_size, 26);
    EXPECT_EQ(g.run.ext_current_a.rows, 26);
    EXPECT_EQ(g.run.ext_current_b.cols, 2);
    const auto& rho = g.run.ext_node_rho;
    const auto& z = g.run.ext_node_z;
    EXPECT_EQ(rho[0], 0.0);
    EXPECT_NEAR(rho[6], 0.03, 1e-15);                // node 7: the rim, after three equal aperture elements
    EXPECT_NEAR(rho[8], 0.03 + 1e-4 * 0.01, 1e-15);  // one element 1e-4 as long, past the rim
    EXPECT_NEAR(z[8], 0.0, 1e-15);
    EXPECT_NEAR(z[18], -0.05, 1e-15);  // node 19 on point 3
    EXPECT_NEAR(rho[18], 0.03, 1e-15);
    EXPECT_NEAR(rho[28], 0.0, 1e-15);  // the last node on the last point
    EXPECT_NEAR(z[28], -0.05, 1e-15);
    // Wall centres: the rim junction, four inside the wall, the back corner; none on the
    // aperture or the back plate, and none on the end node.
    EXPECT_EQ(g.run.ext_n_type0_pts, 6);
    EXPECT_EQ(g.run.ext_n_type2_pts, 0);
    EXPECT_NEAR(g.run.ext_type0_pts[0], rho[8], 1e-15);
    EXPECT_NEAR(g.run.ext_type0_pts[11], -0.05, 1e-15);  // z of the back corner
    EXPECT_EQ(g.run.ext_type0_val.size(), 6u * 2 * 2);

    // Same mesh again: node and centre arrays are kept; a new frequency count replaces them.
    const double* nodes = g.run.ext_node_rho.data();
    const cplx* values = g.run.ext_type0_val.data();
    EXTERIOR_MOM_INIT(0, g.run, 2, cup({1, 0, 1}), err);
    EXPECT_EQ(g.run.ext_node_rho.data(), nodes);
    EXPECT_EQ(g.run.ext_type0_val.data(), values);
    EXTERIOR_MOM_INIT(0, g.run, 3, cup({1, 0, 2}), err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(g.run.ext_current_a.cols, 3);
    // A wall-reflector junction is in both lists.
    EXPECT_EQ(g.run.ext_n_type0_pts, 6);
    EXPECT_EQ(g.run.ext_n_type2_pts, 5);
    EXPECT_EQ(g.run.ext_type2_pts[0], g.run.ext_type0_pts[10]);
    EXPECT_EQ(g.run.ext_type2_val.size(), 5u * 2 * 3);
}

TEST(ExteriorSetUp, RefusesOutlinesItCannotDiscretise)
{
    GuideRun g(0.03, 10e9);
    HORN_EXTERIOR_MESH one = cup({1, 0, 1});
    one.counts[0] = 1;  // no room for the rim element
    HORN_EXTERIOR_MESH short_points = cup({1, 0, 1});
    short_points.z.pop_back();
    for (const HORN_EXTERIOR_MESH& m : {one, short_points}) {
        int err = 0;
        EXTERIOR_MOM_INIT(0, g.run, 1, m, err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(g.run.exterior_size, 0);
    }
}

// Sets up the cup at 10 GHz and fills both matrices with the given team size.
void fill(int threads, std::vector<cplx>& k, std::vector<cplx>& z)
{
    GuideRun g(0.03, 10e9);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.03, 0.002, 0.05, {6, 4, 10, 7}), err);
    ASSERT_EQ(err, 0);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    EXTERIOR_MOM_MATRIX();
    omp_set_num_threads(saved);
    const std::size_t n = static_cast<std::size_t>(4) * exterior_state().EXT_N_BASIS * exterior_state().EXT_N_BASIS;
    k.assign(exterior_state().EXT_MATRIX_K.begin(), exterior_state().EXT_MATRIX_K.begin() + n);
    z.assign(exterior_state().EXT_MATRIX_Z.begin(), exterior_state().EXT_MATRIX_Z.begin() + n);
}

// The aperture's c1 - 1 equal elements carry up to three radial zeros each of the highest aperture
// mode (TM_1g has g of them): the modes an aperture resolves and the elements that g modes need
// are the two sides of that one bound.
TEST(ExteriorSetUp, ApertureModesResolvedByTheApertureElements)
{
    struct Case {
        int elements, resolved;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 3}, Case{4, 9}, Case{20, 57}, Case{80, 237}})
        EXPECT_EQ(exterior_aperture_modes_resolved(c.elements), c.resolved) << c.elements;
    for (int modes = 1; modes <= 2000; ++modes) {
        const int needed = exterior_aperture_elements_needed(modes);
        ASSERT_GE(exterior_aperture_modes_resolved(needed), modes) << modes;
        ASSERT_LT(exterior_aperture_modes_resolved(needed - 1), modes) << modes;
    }
    // No count overflows on its way.
    EXPECT_EQ(exterior_aperture_modes_resolved(INT_MAX), INT_MAX);
    EXPECT_EQ(exterior_aperture_elements_needed(INT_MAX), 1 + (INT_MAX - 1) / 3 + 1);
}

TEST(ExteriorMatrix, SymmetricPotentialMirroredGradientAndSameForAnyTeam)
{
    std::vector<cplx> k1, z1, k4, z4;
    fill(1, k1, z1);
    fill(4, k4, z4);
    EXPECT_EQ(k1, k4);  // bit for bit: the fill's order does not depend on the team
    EXPECT_EQ(z1, z4);
    const int nb = exterior_state().EXT_N_BASIS;
    const int ld = 2 * nb;
    auto K = [&](int r, int c) { return k1[r + static_cast<std::size_t>(c) * ld]; };
    auto Z = [&](int r, int c) { return z1[r + static_cast<std::size_t>(c) * ld]; };
    for (int c = 0; c < ld; ++c)
        for (int r = 0; r < ld; ++r) {
            ASSERT_TRUE(std::isfinite(K(r, c).real()) && std::isfinite(Z(r, c).imag())) << r << "," << c;
            EXPECT_EQ(Z(r, c), Z(c, r));
        }
    for (int c = 2; c < nb; ++c)
        for (int r = 0; r + 2 <= c; ++r) {
            EXPECT_EQ(K(c, r), -K(r + nb, c + nb));
            EXPECT_EQ(K(c + nb, r), -K(r + nb, c));
            EXPECT_EQ(K(c, r + nb), -K(r, c + nb));
        }
    for (int i = 0; i < nb; ++i)
        EXPECT_EQ(K(i + nb, i), cplx{});
}

TEST(ExteriorKernels, TridiagonalGramSolves)
{
    GuideRun g(0.03, 10e9);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.03, 0.002, 0.05, {6, 4, 10, 7}), err);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    const int n = exterior_state().EXT_N_BASIS;
    std::vector<double> off(n), mult(n), diag(n), off0(n), diag0(n);
    std::vector<cplx> b(n), x(n), x2(n);
    for (int i = 0; i < n; ++i)
        b[i] = cplx(std::sin(i + 1.0), std::cos(2.0 * i));
    EXTERIOR_GRAM_TRIDIAG(n, off0.data(), mult.data(), diag0.data(), nullptr, nullptr, 1);
    EXTERIOR_GRAM_TRIDIAG(n, off.data(), mult.data(), diag.data(), b.data(), x.data(), 3);
    // Residual against the assembled matrix.
    for (int i = 0; i < n; ++i) {
        cplx t = diag0[i] * x[i];
        if (i > 0)
            t += off0[i - 1] * x[i - 1];
        if (i + 1 < n)
            t += off0[i] * x[i + 1];
        EXPECT_LT(std::abs(t - b[i]), 1e-9 * std::abs(b[i]) + 1e-12);
    }
    EXTERIOR_TRIDIAG_SOLVE(n, off.data(), mult.data(), diag.data(), b.data(), x2.data());
    EXPECT_EQ(x, x2);
    x2 = b;  // in place
    EXTERIOR_TRIDIAG_SOLVE(n, off.data(), mult.data(), diag.data(), x2.data(), x2.data());
    EXPECT_EQ(x, x2);
    cplx one_b(3, -1), one_x;
    double o = 0, mu = 0, d = 0;
    EXTERIOR_GRAM_TRIDIAG(1, &o, &mu, &d, &one_b, &one_x, 3);
    EXPECT_EQ(one_x, one_b / diag0[0]);
}

TEST(ExteriorKernels, ApertureAdmittancesAtAndBelowCutOff)
{
    GuideRun g(0.03, 10e9);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.03, 0.002, 0.05, {6, 4, 10, 7}), err);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    EXTERIOR_STATE& s = exterior_state();
    const double ka = 3.0;
    // Mode 1 (TE) and 2 (TM) exactly at cut-off, modes 3 (TE) and 4 (TM) below it.
    s.EXT_APERTURE_EIG = {ka, ka, 2 * ka, 2 * ka};
    s.EXT_APERTURE_NORM = {1, 1, 1, 1};
    s.EXT_APERTURE_VEC.assign(4, cplx{});
    const int q = 5;
    std::vector<cplx> u(4 * 2 * q);
    EXTERIOR_APERTURE_COUPLING(1.0, ka, q, 2, u.data());
    const double b0 = 9.999999974752427e-07;
    EXPECT_NEAR(std::abs(s.EXT_APERTURE_VEC[0] - std::sqrt(b0)), 0, 1e-15);
    EXPECT_NEAR(std::abs(s.EXT_APERTURE_VEC[1] - std::sqrt(1 / b0)), 0, 1e-9);
    const double beta = std::sqrt(3.0);
    EXPECT_NEAR(std::abs(s.EXT_APERTURE_VEC[2] - std::sqrt(cplx(0, -beta))), 0, 1e-14);
    EXPECT_NEAR(std::abs(s.EXT_APERTURE_VEC[3] + std::sqrt(cplx(0, 1 / beta))), 0, 1e-14);
    for (const cplx& v : u)  // the rooftop on the axis divides by nothing
        EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
}

}  // namespace
}  // namespace zoral

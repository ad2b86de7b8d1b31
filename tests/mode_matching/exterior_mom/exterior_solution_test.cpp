// The joined exterior solution and its far field: what each frequency column receives, the
// three break points, a reflection of more power than fed refused, and a far field that does not
// depend on the team size.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "exterior_test_support.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

using test::GuideRun;

// Answers the break poll with "yes" at the given poll (0 = never); restores the link after.
struct BreakAt {
    MmShellLink saved = mm_core().shell;
    int polls = 0;
    explicit BreakAt(int at)
    {
        mm_core().shell.break_requested = [this, at] { return ++polls == at; };
    }
    ~BreakAt() { mm_core().shell = saved; }
};

HORN_EXTERIOR_MESH body() { return test::guide_exterior(0.012, 0.002, 0.03, {8, 4, 12, 6}); }

TEST(ExteriorSolution, FillsTheFrequencyColumnAndOnlyTheApertureMagneticCurrent)
{
    GuideRun g(0.012, 12e9);
    const HORN_EXTERIOR_MESH m = body();
    ASSERT_EQ(g.with_exterior(m), 0);
    const int nb = exterior_state().EXT_N_BASIS;
    const int q = m.counts[0] - 1;
    for (int i = 0; i < nb; ++i) {
        const bool aperture = i < q;
        EXPECT_EQ(g.run.ext_current_a(i, 0) == cplx{}, !aperture) << i;
        EXPECT_EQ(g.run.ext_current_a(nb + i, 0) == cplx{}, !aperture) << i;
    }
    const cplx r = g.run.refl_coef[0];
    EXPECT_TRUE(std::isfinite(std::abs(r)));
    EXPECT_LT(std::abs(r), 1.0 + 1e-9);  // a passive outside reflects no more than arrives
    // Wall centres carry values; the tiny rim element's rooftop is the first of them.
    EXPECT_EQ(g.run.ext_n_type0_pts, 1 + 3 + 1 + 11 + 1);  // junctions and insides of rim and wall
    EXPECT_NE(g.run.ext_type0_val[0], cplx{});
}

// Relative Frobenius norms of A - op(A)^T for the moment matrix A = K - Z_fill (the transpose the
// solution takes does not change them): plainly, with the t and phi halves of the rows exchanged
// (P A), and with those of the columns exchanged (A P); and the largest |Z(r,c) - Z(c,r)|.
struct Asymmetry {
    double plain = 0, rows_exchanged = 0, columns_exchanged = 0, potential = 0;
};

Asymmetry moment_matrix_asymmetry(const HORN_EXTERIOR_MESH& mesh, double radius, double freq_hz)
{
    GuideRun g(radius, freq_hz);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 1, mesh, err);
    EXPECT_EQ(err, 0);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    EXTERIOR_MOM_MATRIX();
    const EXTERIOR_STATE& s = exterior_state();
    const int nb = s.EXT_N_BASIS, n = 2 * nb;
    const auto at = [n](int r, int c) { return static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * n; };
    const auto A = [&](int r, int c) { return s.EXT_MATRIX_K[at(r, c)] - s.EXT_MATRIX_Z[at(r, c)]; };
    const auto ex = [nb](int i) { return i < nb ? i + nb : i - nb; };
    double total = 0, plain = 0, rows = 0, cols = 0;
    Asymmetry a;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            total += std::norm(A(r, c));
            plain += std::norm(A(r, c) - A(c, r));
            rows += std::norm(A(ex(r), c) - A(ex(c), r));
            cols += std::norm(A(r, ex(c)) - A(c, ex(r)));
            a.potential = std::max(a.potential, std::abs(s.EXT_MATRIX_Z[at(r, c)] - s.EXT_MATRIX_Z[at(c, r)]));
        }
    a.plain = std::sqrt(plain / total);
    a.rows_exchanged = std::sqrt(rows / total);
    a.columns_exchanged = std::sqrt(cols / total);
    return a;
}

// The symmetric factorisations (ZSYTRF and its kin) cannot take the place of the LU of the
// outside's matrix: it is not complex symmetric, nor made so by exchanging the t and phi halves of
// its rows or columns. Its potential part is symmetric, as the reciprocity of its Galerkin form
// has it; the gradient-kernel part (the magnetic field of the currents with its Gram term) is
// antisymmetric under the exchange of the halves instead, and the two together are neither.
TEST(ExteriorSolution, MomentMatrixIsNotComplexSymmetric)
{
    const struct {
        const char* name;
        HORN_EXTERIOR_MESH mesh;
        double radius, freq_hz;
    } cases[] = {
        {"closed body", body(), 0.012, 12e9},
        {"open guide, 10 mm, 1 mm wall, 150 mm", test::guide_exterior(0.010, 0.001, 0.15, {20, 4, 120, 20}), 0.010,
         12e9},
    };
    for (const auto& c : cases) {
        const Asymmetry a = moment_matrix_asymmetry(c.mesh, c.radius, c.freq_hz);
        std::printf("%s: |A - A^T| / |A| = %.3g, with rows exchanged %.3g, with columns exchanged %.3g\n", c.name,
                    a.plain, a.rows_exchanged, a.columns_exchanged);
        EXPECT_EQ(a.potential, 0.0) << c.name;
        EXPECT_GT(a.plain, 0.01) << c.name;  // 0.098 and 0.042: far above rounding
        EXPECT_GT(a.rows_exchanged, 0.05) << c.name;
        EXPECT_GT(a.columns_exchanged, 0.05) << c.name;
    }
}

// Whether some diagonal D1, D2 make D1 A D2 complex symmetric: that needs a_ij / a_ji = t_i / t_j
// for one vector t (t = D2 / D1), so around every cycle a_ij a_jk a_ki = a_ji a_kj a_ik. The
// median over cycles of |a_ij a_jk a_ki - a_ji a_kj a_ik| / (|a_ij a_jk a_ki| + |a_ji a_kj a_ik|)
// is rounding for such a matrix and of order one for any other. Cycles run through the t half
// (i), the phi half (j) and both (k), with entries of both products far above rounding.
template <class Entry>
double median_cycle_defect(int nb, const Entry& a)
{
    std::vector<double> d;
    const int step = std::max(1, nb / 12);
    for (int i = 0; i < nb; i += step)
        for (int j = nb + step / 2; j < 2 * nb; j += step)
            for (int k = step / 3; k < 2 * nb; k += step) {
                if (k == i || k == j)
                    continue;
                const cplx p = a(i, j) * a(j, k) * a(k, i), q = a(j, i) * a(k, j) * a(i, k);
                const double size = std::abs(p) + std::abs(q);
                if (std::abs(p) > 1e-12 * size && std::abs(q) > 1e-12 * size)
                    d.push_back(std::abs(p - q) / size);
            }
    EXPECT_GT(d.size(), 100u);
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
    return d.empty() ? 0.0 : d[d.size() / 2];
}

// No diagonal scaling, with or without the halves exchanged, makes the moment matrix complex
// symmetric, so the symmetric factorisations cannot take the LU's place after one either. The
// diag(I, jI) A diag(I, -jI) form that symmetrises formulations in e^{jm phi} harmonics, whose
// cross blocks are antisymmetric, does not apply here: the cosine and sine harmonics give the
// potential part symmetric cross blocks already, and that scaling makes them antisymmetric. What
// no scaling mends is the gradient-kernel part: its diagonal blocks are themselves not symmetric
// (the transpose of its t block is minus its phi block, away from the Gram band). The check is
// tried first on the potential part under a scaling, where it must find a symmetric matrix.
TEST(ExteriorSolution, NoDiagonalScalingMakesTheMomentMatrixSymmetric)
{
    GuideRun g(0.010, 12e9);
    int err = -1;
    const HORN_EXTERIOR_MESH mesh = test::guide_exterior(0.010, 0.001, 0.15, {20, 4, 120, 20});
    EXTERIOR_MOM_INIT(0, g.run, 1, mesh, err);
    ASSERT_EQ(err, 0);
    EXTERIOR_MOM_GEOMETRY(g.run, g.k);
    EXTERIOR_MOM_MATRIX();
    const EXTERIOR_STATE& s = exterior_state();
    const int nb = s.EXT_N_BASIS, n = 2 * nb;
    const auto at = [n](int r, int c) { return static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * n; };
    const auto ex = [nb](int i) { return i < nb ? i + nb : i - nb; };
    const auto K = [&](int r, int c) { return s.EXT_MATRIX_K[at(r, c)]; };
    const auto Z = [&](int r, int c) { return s.EXT_MATRIX_Z[at(r, c)]; };
    const auto A = [&](int r, int c) { return K(r, c) - Z(r, c); };
    const cplx j1{0.0, 1.0};
    const auto lead = [&](int i) { return i < nb ? cplx{1.0} : j1; };    // diag(I, jI)
    const auto trail = [&](int i) { return i < nb ? cplx{1.0} : -j1; };  // diag(I, -jI)
    const auto wobble = [](int i) { return std::polar(1.0 + 0.01 * (i % 7), 0.3 * (i % 5)); };

    // The check itself: a symmetric part under scalings is recognised as symmetrisable.
    EXPECT_LT(median_cycle_defect(nb, [&](int r, int c) { return lead(r) * Z(r, c) * trail(c); }), 1e-12);
    EXPECT_LT(median_cycle_defect(nb, [&](int r, int c) { return wobble(r) * Z(r, c) / wobble(c + 3); }), 1e-12);

    // The whole matrix, plain and with either half exchange, and the gradient part alone.
    const double plain = median_cycle_defect(nb, A);
    const double rows = median_cycle_defect(nb, [&](int r, int c) { return A(ex(r), c); });
    const double cols = median_cycle_defect(nb, [&](int r, int c) { return A(r, ex(c)); });
    const double gradient = median_cycle_defect(nb, K);
    double scaled = 0, total = 0, tt = 0, tt_total = 0;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            const cplx m = lead(r) * A(r, c) * trail(c), mt = lead(c) * A(c, r) * trail(r);
            scaled += std::norm(m - mt);
            total += std::norm(m);
            if (r < nb && c < nb && std::abs(r - c) > 1) {
                tt += std::norm(K(r, c) - K(c, r));
                tt_total += std::norm(K(r, c));
            }
        }
    std::printf(
        "median cycle defect: plain %.3g, rows exchanged %.3g, columns exchanged %.3g, gradient part %.3g;"
        " |M - M^T| / |M| for M = diag(I, jI) A diag(I, -jI): %.3g; gradient t block off its band:"
        " |K - K^T| / |K| = %.3g\n",
        plain, rows, cols, gradient, std::sqrt(scaled / total), std::sqrt(tt / tt_total));
    EXPECT_GT(plain, 0.01);
    EXPECT_GT(rows, 0.01);
    EXPECT_GT(cols, 0.01);
    EXPECT_GT(gradient, 0.01);
    EXPECT_GT(std::sqrt(scaled / total), 0.01);
    EXPECT_GT(std::sqrt(tt / tt_total), 0.1);
}

// The analysis fills the joined matrix (K - Z)^T into one matrix of storage that holds anything
// beforehand (here NaN, so that an entry it failed to write shows): it must be that difference of
// the two kernels' own matrices to the last bit, alone or in a team, and the product with its LU
// factors in place of the matrix must be the matrix's product up to the factorisation's rounding.
TEST(ExteriorSolution, JoinedMatrixIsTheTransposedDifferenceOfTheKernels)
{
    const struct {
        const char* name;
        HORN_EXTERIOR_MESH mesh;
        double radius;
    } cases[] = {
        {"closed body", body(), 0.012},
        {"open guide", test::guide_exterior(0.010, 0.001, 0.15, {20, 4, 60, 20}), 0.010},
    };
    const double nan = std::nan("");
    const int threads_before = omp_get_max_threads();
    for (const auto& c : cases)
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " thread(s)");
            omp_set_num_threads(threads);
            GuideRun g(c.radius, 12e9);
            int err = -1;
            EXTERIOR_MOM_INIT(0, g.run, 1, c.mesh, err);
            ASSERT_EQ(err, 0);
            EXTERIOR_MOM_GEOMETRY(g.run, g.k);
            EXTERIOR_STATE& s = exterior_state();
            const int n = 2 * s.EXT_N_BASIS;
            const std::size_t size = static_cast<std::size_t>(n) * n;
            s.EXT_MATRIX_K.grow(size);
            s.EXT_MATRIX_Z.grow(size);
            std::fill_n(s.EXT_MATRIX_K.data(), size, cplx(nan, nan));
            std::fill_n(s.EXT_MATRIX_Z.data(), size, cplx(nan, nan));
            EXTERIOR_MOM_MATRIX();
            std::vector<cplx> expected(size);
            for (int col = 0; col < n; ++col)
                for (int row = 0; row < n; ++row) {
                    const std::size_t from = static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * n;
                    expected[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * n] =
                        s.EXT_MATRIX_K[from] - s.EXT_MATRIX_Z[from];
                }
            std::fill_n(s.EXT_MATRIX_K.data(), size, cplx(nan, nan));
            EXTERIOR_MOM_JOINED_MATRIX();
            int differing = 0;
            for (std::size_t i = 0; i < size; ++i)
                if (!(s.EXT_MATRIX_K[i] == expected[i]))
                    ++differing;
            EXPECT_EQ(differing, 0);

            std::vector<cplx> lu(s.EXT_MATRIX_K.begin(), s.EXT_MATRIX_K.begin() + static_cast<std::ptrdiff_t>(size));
            std::vector<la::Int> pivots;
            ASSERT_EQ(la::lu_factor({lu.data(), n, n, n}, pivots), 0);
            std::vector<cplx> x(static_cast<std::size_t>(n)), y(x.size());
            for (int i = 0; i < n; ++i)
                x[static_cast<std::size_t>(i)] = cplx(std::cos(0.7 * i), std::sin(1.3 * i));
            la::gemv(la::Op::none, 1.0, {expected.data(), n, n, n}, x.data(), 1, 0.0, y.data(), 1);
            la::lu_multiply({lu.data(), n, n, n}, pivots, x.data());
            double err2 = 0, norm2 = 0;
            for (int i = 0; i < n; ++i) {
                err2 += std::norm(x[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)]);
                norm2 += std::norm(y[static_cast<std::size_t>(i)]);
            }
            EXPECT_LT(std::sqrt(err2 / norm2), 1e-12);
        }
    omp_set_num_threads(threads_before);
}

TEST(ExteriorSolution, BreakPoints)
{
    {
        GuideRun g(0.012, 12e9);
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, body(), err);
        ASSERT_EQ(g.interior_only(), 0);
        const cplx interior = g.run.refl_coef[0];
        BreakAt at(1);  // before the factorisation
        int status = 0;
        EXTERIOR_MOM(0, g.run, 1, g.k, body(), status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(mm_core().MM_MESSAGE, "Breaked by user");
        EXPECT_EQ(g.run.refl_coef[0], interior);
    }
    {
        GuideRun g(0.012, 12e9);
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, body(), err);
        ASSERT_EQ(g.interior_only(), 0);
        const cplx interior = g.run.refl_coef[0];
        BreakAt at(3);  // after the reflection coefficient, before the currents
        int status = 0;
        EXTERIOR_MOM(0, g.run, 1, g.k, body(), status);
        EXPECT_EQ(status, 1);
        EXPECT_NE(g.run.refl_coef[0], interior);
        EXPECT_EQ(g.run.ext_current_b(0, 0), cplx{});
    }
}

TEST(ExteriorSolution, RefusesAFrequencyItWasNotSetUpFor)
{
    GuideRun g(0.012, 12e9);
    int err = -1;
    EXTERIOR_MOM_INIT(0, g.run, 1, body(), err);
    ASSERT_EQ(g.interior_only(), 0);
    int status = 0;
    EXTERIOR_MOM(0, g.run, 2, g.k, body(), status);
    EXPECT_EQ(status, 1);
}

// With the outside solved the horn stays passive: a join whose reflection gives back more power
// than the excited mode feeds in (here an interior made to reflect 1.5 of its amplitude, as a lost
// cascade would) is refused with the power and the frequency as the module lines head it, and the
// frequency's reflection coefficient is left as the interior gave it. The interior as it is passes.
TEST(ExteriorSolution, AReflectionOfMorePowerThanTheHornIsFedIsRefused)
{
    for (const double boost : {1.0, 1.5}) {
        SCOPED_TRACE(boost);
        GuideRun g(0.012, 12e9);
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, body(), err);
        ASSERT_EQ(g.interior_only(), 0);
        MM_CORE_MODULE& core = mm_core();
        core.GSM_NN(0, 0) = boost == 1.0 ? core.GSM_NN(0, 0) : cplx(boost);  // TE11 back into TE11
        const cplx interior = g.run.refl_coef[0];
        core.defer_reports = true;  // the report is kept whole instead of written
        core.deferred.clear();
        int status = -1;
        EXTERIOR_MOM_JOIN(0, g.run, 1, g.k, body(), nullptr, status, "#1/1     12.000 GHz");
        core.defer_reports = false;
        const std::vector<MmDeferredReport> reports = std::move(core.deferred);
        core.deferred.clear();
        if (boost == 1.0) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(reports.empty());
            continue;
        }
        EXPECT_EQ(status, 1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].routine, "EXTERIOR_MOM");
        EXPECT_EQ(reports[0].text, "The analysis at #1/1 12.000 GHz gives back more power than the horn is fed.");
        ASSERT_EQ(reports[0].lines.size(), 1u);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(reports[0].lines[0], m,
                                     std::regex("Reflected with the outside solved: ([0-9]\\.[0-9]{2}E[+-][0-9]{2}) "
                                                "times the power fed\\.")))
            << reports[0].lines[0];
        EXPECT_GT(std::stod(m[1].str()), 1.0 + kPassiveExcess);
        EXPECT_EQ(g.run.refl_coef[0], interior);
    }
}

// A sweep prepares a frequency's outside on whichever thread is free, in the state and work of
// the thread that joins it; the join must then give what the serial call gives, bit for bit, and
// report a failure of the preparation as its own.
TEST(ExteriorSolution, PreparedOnAnotherThreadJoinsAsTheSerialCall)
{
    GuideRun serial(0.012, 12e9);
    ASSERT_EQ(serial.with_exterior(body()), 0);
    const int n2 = 2 * exterior_state().EXT_N_BASIS;

    GuideRun split(0.012, 12e9);
    int err = -1;
    EXTERIOR_MOM_INIT(0, split.run, 1, body(), err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(split.interior_only(), 0);
    std::string prepared = "not run";
    EXTERIOR_STATE* ext = &exterior_state();
    ExteriorSolutionWork* work = &exterior_solution_work();
    std::thread helper([&] {
        const ExteriorStateThreadScope ext_scope(*ext);
        const ExteriorSolutionWorkScope work_scope(*work);
        prepared = EXTERIOR_MOM_PREPARE(split.run, split.k, body());
    });
    helper.join();
    ASSERT_EQ(prepared, "");
    int status = -1;
    EXTERIOR_MOM_JOIN(0, split.run, 1, split.k, body(), &prepared, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(split.run.refl_coef[0], serial.run.refl_coef[0]);
    for (int i = 0; i < n2; ++i) {
        EXPECT_EQ(split.run.ext_current_a(i, 0), serial.run.ext_current_a(i, 0)) << i;
        EXPECT_EQ(split.run.ext_current_b(i, 0), serial.run.ext_current_b(i, 0)) << i;
    }

    GuideRun failed(0.012, 12e9);
    EXTERIOR_MOM_INIT(0, failed.run, 1, body(), err);
    ASSERT_EQ(failed.interior_only(), 0);
    const cplx interior = failed.run.refl_coef[0];
    const std::string out_of_memory = "Insufficient memory";
    EXTERIOR_MOM_JOIN(0, failed.run, 1, failed.k, body(), &out_of_memory, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(mm_core().MM_MESSAGE, "Insufficient memory");
    EXPECT_EQ(failed.run.refl_coef[0], interior);
}

TEST(ExteriorFarField, SameForAnyTeamAndEmptyWithoutRooftops)
{
    GuideRun g(0.012, 12e9);
    ASSERT_EQ(g.with_exterior(body()), 0);
    test::Pattern one(181), four(181);
    int status = -1;
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    EXTERIOR_MOM_FF(g.run, 1, g.k, one.m(), one.s.data(), one.c.data(), one.p.data(), status);
    ASSERT_EQ(status, 0);
    omp_set_num_threads(4);
    EXTERIOR_MOM_FF(g.run, 1, g.k, four.m(), four.s.data(), four.c.data(), four.p.data(), status);
    omp_set_num_threads(saved);
    EXPECT_EQ(one.p, four.p);
    for (int i = 0; i < one.m(); ++i)
        EXPECT_EQ(one.p[3 * i + 2], cplx{});  // row 3 is not written
    // On the axis the theta and phi pattern functions of an order-1 source agree.
    EXPECT_NEAR(std::abs(one.p[0] - one.p[1]), 0.0, 1e-6 * std::abs(one.p[0]));

    COR_HORN_MM_RUN empty;
    empty.ext_n_nodes = 3;  // one element: no rooftop
    empty.ext_n_pieces = 0;
    empty.ext_node_rho = {0, 0.001, 0.002};
    empty.ext_node_z = {0, 0, 0};
    test::Pattern p(5);
    EXTERIOR_MOM_FF(empty, 1, g.k, p.m(), p.s.data(), p.c.data(), p.p.data(), status);
    EXPECT_EQ(status, 0);
    for (const cplx& v : p.p)
        EXPECT_EQ(v, cplx{});

    // Counts that do not describe one discretisation (as a damaged results file may bring) are
    // refused, the pattern untouched.
    COR_HORN_MM_RUN odd = g.run;
    odd.ext_n_nodes += 2;
    odd.ext_node_rho.resize(static_cast<std::size_t>(odd.ext_n_nodes));
    odd.ext_node_z.resize(static_cast<std::size_t>(odd.ext_n_nodes));
    EXTERIOR_MOM_FF(odd, 1, g.k, p.m(), p.s.data(), p.c.data(), p.p.data(), status);
    EXPECT_EQ(status, 1);
    for (const cplx& v : p.p)
        EXPECT_EQ(v, cplx{});
}

// On a grid symmetric about the equator the angles below it share their Bessel functions with
// their mirrors above it; each angle computed alone must give the same pattern to rounding.
TEST(ExteriorFarField, MirroredAnglesAgreeWithAnglesComputedAlone)
{
    GuideRun g(0.012, 12e9);
    ASSERT_EQ(g.with_exterior(body()), 0);
    for (const int m : {181, 90}) {  // with and without an angle on the equator
        SCOPED_TRACE(m);
        test::Pattern grid(m);
        int status = -1;
        EXTERIOR_MOM_FF(g.run, 1, g.k, grid.m(), grid.s.data(), grid.c.data(), grid.p.data(), status);
        ASSERT_EQ(status, 0);
        double largest = 0.0;
        for (const cplx& v : grid.p)
            largest = std::max(largest, std::abs(v));
        ASSERT_GT(largest, 0.0);
        for (int i = 0; i < m; ++i) {
            cplx alone[3] = {};
            EXTERIOR_MOM_FF(g.run, 1, g.k, 1, &grid.s[static_cast<std::size_t>(i)],
                            &grid.c[static_cast<std::size_t>(i)], alone, status);
            ASSERT_EQ(status, 0);
            for (int r = 0; r < 3; ++r)
                EXPECT_LE(std::abs(grid.p[3 * static_cast<std::size_t>(i) + r] - alone[r]), 1e-12 * largest)
                    << "angle " << i << ", row " << r;
        }
    }
}

}  // namespace
}  // namespace zoral

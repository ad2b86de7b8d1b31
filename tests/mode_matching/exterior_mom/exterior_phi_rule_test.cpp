// The azimuthal rule of the exterior fill: each pair's order chosen by its distance keeps the six
// kernel integrals at the accuracy of a high-order reference, and the filled matrices agree with
// a fill that gives every pair a high-order rule.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "exterior_test_support.h"
#include "util/quadrature.h"
#include "util/vector_sincos.h"

namespace zoral {
namespace {

// The six integrals and the integral of each integrand's magnitude, straight from the kernels'
// definitions (G = j e^{-jR}/R, H = (1 + jR) e^{-jR}/R^3) with an n-point rule on 0 < phi < pi.
struct Reference {
    cplx value[6];
    double magnitude[6];
};

Reference reference(double d2, double rr, int n)
{
    // The nodes of the last order asked for, kept: the grid below asks for many pairs.
    static int kept = 0;
    static std::vector<double> t, w;
    if (kept != n) {
        t.assign(static_cast<std::size_t>(n), 0.0);
        w.assign(static_cast<std::size_t>(n), 0.0);
        GAUSS_LEGENDRE(n, t.data(), w.data());
        kept = n;
    }
    Reference r{};
    const cplx j(0, 1);
    for (std::size_t q = 0; q < t.size(); ++q) {
        const double phi = (t[q] + 1) * pi / 2, wq = w[q] * pi / 2;
        const double R = std::sqrt(d2 + 2 * rr * (1 - std::cos(phi)));
        const cplx g = j * std::exp(-j * R) / R;
        const cplx h = (1.0 + j * R) * std::exp(-j * R) / (R * R * R);
        const double c = std::cos(phi), s = std::sin(phi), s2 = 2 * std::sin(phi / 2) * std::sin(phi / 2);
        const cplx terms[6] = {g * c, g * c * c, g * s * s, h * s2 * c, h * c * c, h * s * s};
        for (int i = 0; i < 6; ++i) {
            r.value[i] += wq * terms[i];
            r.magnitude[i] += wq * std::abs(terms[i]);
        }
    }
    return r;
}

struct PairCase {
    const char* name;
    double rm, rn, d;  // k-units
};

// From the self pair of a short element at the rim of a large aperture to pairs many wavelengths
// apart, and pairs next to the axis.
constexpr PairCase kPairs[] = {
    {"self pair, fine mesh at a 60-radian rim", 60, 60, 0.013},
    {"self pair, coarse mesh", 3, 3, 0.1},
    {"neighbours on the aperture", 2, 1.6, 0.4},
    {"neighbours near the axis", 0.05, 0.02, 0.03},
    {"across the aperture", 7.9, 0.5, 7.4},
    {"rim to the back of the wall", 11, 7, 48},
    {"far apart, large radii", 90, 80, 150},
    {"one wavelength apart", 5, 5, 6.3},
    {"on the axis and at the rim", 1e-3, 10, 10},
};

std::array<cplx, 6> values_of(const ExteriorPhiIntegrals& v) { return {v.ic, v.icc, v.iss, v.jh, v.jcc, v.jss}; }

// A pair near enough to need more than the full rule gets the full rule, as every pair did before
// the order followed the distance; every other pair meets the reference.
TEST(ExteriorPhiRule, ChosenOrderMatchesAHighOrderReference)
{
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        const double d2 = c.d * c.d, rr = c.rm * c.rn;
        const ExteriorPhiIntegrals got = exterior_phi_integrals(d2, rr);
        const std::array<cplx, 6> values = values_of(got);
        if (exterior_phi_order(d2, rr) == EXTERIOR_STATE::EXT_GL_ORDER) {
            const ExteriorPhiIntegrals full = exterior_phi_integrals(d2, rr, EXTERIOR_STATE::EXT_GL_ORDER);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(values[i], values_of(full)[i]) << "integral " << i;
            continue;
        }
        const Reference ref = reference(d2, rr, 1200);
        for (int i = 0; i < 6; ++i)
            EXPECT_LE(std::abs(values[i] - ref.value[i]), 1e-11 * ref.magnitude[i]) << "integral " << i;
    }
}

// Pairs over a grid of radii and distances, close to the axis and far from it, near and apart:
// every pair that does not take the full rule meets the reference, whichever rule it takes.
TEST(ExteriorPhiRule, EveryChosenRuleMeetsTheReferenceOverAGrid)
{
    int checked = 0;
    for (double rm : {0.01, 0.05, 0.3, 1.0, 2.0, 5.0, 12.0, 30.0, 60.0, 120.0})
        for (double ratio : {1.0, 0.95, 0.8, 0.5, 0.3, 0.1})
            for (double d = 1e-3; d < 400.0; d *= 1.25) {
                const double rn = rm * ratio, d2 = d * d, rr = rm * rn;
                if (exterior_phi_order(d2, rr) == EXTERIOR_STATE::EXT_GL_ORDER)
                    continue;
                SCOPED_TRACE(testing::Message() << "rm " << rm << " rn " << rn << " d " << d);
                const std::array<cplx, 6> values = values_of(exterior_phi_integrals(d2, rr));
                const Reference ref = reference(d2, rr, 1200);
                for (int i = 0; i < 6; ++i)
                    ASSERT_LE(std::abs(values[i] - ref.value[i]), 1e-11 * ref.magnitude[i]) << "integral " << i;
                ++checked;
            }
    EXPECT_GT(checked, 200);
}

// A pair whose integrands peak sharply at phi = 0 but not beyond the rules' reach needs far fewer
// points than a rule spread evenly in phi would take.
TEST(ExteriorPhiRule, NearPairsTakeACrowdedRuleOfFewPoints)
{
    // d = 0.4 beside radii of 2: 64 points evenly in phi; d = 1 beside radii of 5: 64 as well.
    EXPECT_LE(exterior_phi_order(0.16, 4.0), 32);
    EXPECT_LE(exterior_phi_order(1.0, 25.0), 40);
    EXPECT_GE(exterior_phi_near_scale(0.16, 4.0), 0);
    EXPECT_EQ(exterior_phi_near_scale(0.0, 4.0), -1);
    EXPECT_EQ(exterior_phi_near_scale(1.0, 0.0), -1);
}

TEST(ExteriorPhiRule, FarPairsTakeFewPointsAndNearOnesTheFullRule)
{
    const double rr = 4.0;
    int previous = EXTERIOR_STATE::EXT_GL_ORDER;
    for (double d : {1e-3, 1e-2, 0.1, 1.0, 3.0, 10.0}) {
        const int n = exterior_phi_order(d * d, rr);
        EXPECT_LE(n, previous) << "d = " << d;
        previous = n;
    }
    EXPECT_EQ(exterior_phi_order(1e-6, rr), EXTERIOR_STATE::EXT_GL_ORDER);
    EXPECT_LE(exterior_phi_order(100.0, rr), 20);
    // Oscillation alone needs points: a pair far off the axis on a large ring.
    EXPECT_GT(exterior_phi_order(100.0, 900.0), exterior_phi_order(100.0, rr));
}

// Pairs whose phases R reach and pass the range of the vector sine and cosine's own reduction
// (some points of one rule inside it and some beyond, or all beyond, where the C library takes
// them): the same rule straight from the kernels' definitions agrees. At R near 1e6 the rounding
// of R alone moves the phase by some 1e-10 rad.
TEST(ExteriorPhiRule, PhasesBeyondTheVectorReductionKeepTheirValues)
{
    struct FarCase {
        const char* name;
        double d, rr;
    };
    const FarCase cases[] = {
        {"straddling the limit", kVectorSincosLimit - 1.0, 1e6},
        {"just past the limit", kVectorSincosLimit + 0.25, 4.0},
        {"far past the limit", 3.0 * kVectorSincosLimit, 9.0},
    };
    for (const FarCase& c : cases)
        for (int order : {6, 8, 16}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << order << " points");
            const double d2 = c.d * c.d;
            const std::array<cplx, 6> values = values_of(exterior_phi_integrals(d2, c.rr, order));
            const Reference ref = reference(d2, c.rr, order);
            for (int i = 0; i < 6; ++i)
                EXPECT_LE(std::abs(values[i] - ref.value[i]), 1e-8 * ref.magnitude[i]) << "integral " << i;
        }
}

// Fills both matrices of a guide's outside with the chosen rules and with the full rule for every
// pair; the two agree far below the accuracy the method has anyway. (The tiny element past the
// rim needs more than any rule gives; there both fills take the full rule.)
TEST(ExteriorPhiRule, FilledMatricesAgreeWithAHighOrderFill)
{
    struct FillCase {
        const char* name;
        double a, freq;
        std::vector<int> counts;
    };
    const FillCase cases[] = {
        {"coarse 30 mm guide at 10 GHz", 0.03, 10e9, {6, 4, 10, 7}},
        {"fine 10 mm guide at 12 GHz", 0.01, 12e9, {12, 6, 60, 12}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::GuideRun g(c.a, c.freq);
        ASSERT_EQ(g.status, 0);
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(c.a, 0.002, 0.05, c.counts), err);
        ASSERT_EQ(err, 0);
        EXTERIOR_MOM_GEOMETRY(g.run, g.k);
        const EXTERIOR_STATE& s = exterior_state();
        const std::size_t n = static_cast<std::size_t>(4) * s.EXT_N_BASIS * s.EXT_N_BASIS;
        EXTERIOR_MOM_MATRIX(EXTERIOR_STATE::EXT_GL_ORDER);
        const std::vector<cplx> k_ref(s.EXT_MATRIX_K.begin(), s.EXT_MATRIX_K.begin() + n);
        const std::vector<cplx> z_ref(s.EXT_MATRIX_Z.begin(), s.EXT_MATRIX_Z.begin() + n);
        EXTERIOR_MOM_MATRIX();
        double k_max = 0, z_max = 0, k_err = 0, z_err = 0;
        for (std::size_t i = 0; i < n; ++i) {
            k_max = std::max(k_max, std::abs(k_ref[i]));
            z_max = std::max(z_max, std::abs(z_ref[i]));
            k_err = std::max(k_err, std::abs(s.EXT_MATRIX_K[i] - k_ref[i]));
            z_err = std::max(z_err, std::abs(s.EXT_MATRIX_Z[i] - z_ref[i]));
        }
        EXPECT_LE(k_err, 1e-10 * k_max);
        EXPECT_LE(z_err, 1e-10 * z_max);
    }
}

// Along a long wall of equal elements many pairs repeat the distance and radii of a pair a few
// rows before, whose integrals a fill on one thread takes over; a team takes every pair's own,
// and so does a fill made as a task inside a team. The fills agree to the last bit, with the rule
// chosen from the kept tables, pair by pair, or fixed, on an outline of equal steps and on one
// whose steps grow.
TEST(ExteriorPhiRule, FillOnOneThreadEqualsATeamsFillBitForBit)
{
    struct Case {
        const char* name;
        std::vector<int> counts;
        int phi_order;
        bool drop_tables;
    };
    const Case cases[] = {
        {"long wall, kept rule choice", {12, 6, 90, 12}, 0, false},
        {"long wall, choice pair by pair", {12, 6, 90, 12}, 0, true},
        {"long wall, fixed order", {12, 6, 90, 12}, 16, false},
        {"coarse outline, kept rule choice", {5, 3, 7, 4}, 0, false},
    };
    test::GuideRun g(0.01, 12e9);
    ASSERT_EQ(g.status, 0);
    const int saved = omp_get_max_threads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.01, 0.002, 0.15, c.counts), err);
        ASSERT_EQ(err, 0);
        EXTERIOR_MOM_GEOMETRY(g.run, g.k);
        EXTERIOR_STATE& s = exterior_state();
        const std::size_t n = static_cast<std::size_t>(4) * s.EXT_N_BASIS * s.EXT_N_BASIS;
        // On one thread; by a team of four; as one task of a team of four, as a parallel sweep makes
        // it, the team's other threads taking up its rows.
        enum Way { alone, team, task_of_a_team };
        std::vector<cplx> filled[3];
        for (const Way way : {alone, team, task_of_a_team}) {
            if (c.drop_tables)
                s.EXT_RULE_TABLES.reset();
            omp_set_num_threads(way == alone ? 1 : 4);
            if (way == task_of_a_team) {
#pragma omp parallel
#pragma omp single
                EXTERIOR_MOM_MATRIX(c.phi_order);
            } else {
                EXTERIOR_MOM_MATRIX(c.phi_order);
            }
            std::vector<cplx>& v = filled[way];
            v.assign(s.EXT_MATRIX_K.begin(), s.EXT_MATRIX_K.begin() + n);
            v.insert(v.end(), s.EXT_MATRIX_Z.begin(), s.EXT_MATRIX_Z.begin() + n);
        }
        omp_set_num_threads(saved);
        EXPECT_TRUE(filled[alone] == filled[team]);
        EXPECT_TRUE(filled[alone] == filled[task_of_a_team]);
    }
}

// The kept tables hold for every pair the terms made from its own distance and radii (in
// metres): four pairs at a time off the diagonal, from the start of each row, the rest one by one.
// On a long wall of equal elements most pairs repeat the distances of pairs some rows before,
// whose terms the tables take over; every entry must still be the pair's own, to the bit.
TEST(ExteriorPhiRule, KeptTablesHoldEachPairsOwnTerms)
{
    test::GuideRun g(0.01, 12e9);
    ASSERT_EQ(g.status, 0);
    for (const std::vector<int>& counts : {std::vector<int>{12, 6, 90, 12}, std::vector<int>{7, 3, 41, 5}}) {
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.01, 0.002, 0.15, counts), err);
        ASSERT_EQ(err, 0);
        EXTERIOR_STATE& s = exterior_state();
        s.EXT_RULE_TABLES.reset();
        EXTERIOR_MOM_RULE_TABLES(g.run);
        const ExteriorRuleTables* t = s.EXT_RULE_TABLES.get();
        ASSERT_NE(t, nullptr);
        const std::vector<double>& rho = g.run.ext_node_rho;
        const std::vector<double>& z = g.run.ext_node_z;
        const std::size_t nh = static_cast<std::size_t>(g.run.ext_n_nodes - 1);
        const auto terms_of = [&](std::size_t m, std::size_t n, double& d2, double& rr) {
            const double rm = 0.5 * (rho[m] + rho[m + 1]), rn = 0.5 * (rho[n] + rho[n + 1]);
            const double dr = rm - rn, dz = 0.5 * (z[m] + z[m + 1]) - 0.5 * (z[n] + z[n + 1]);
            const double lr = rho[m + 1] - rho[m], lz = z[m + 1] - z[m], dl = std::sqrt(lz * lz + lr * lr);
            d2 = n == m ? 0.0625 * dl * dl : dr * dr + dz * dz;
            rr = rm * rn;
        };
        std::size_t wrong = 0;
        for (std::size_t m = 0; m < nh; ++m) {
            std::size_t i = m * (m + 1) / 2, n = 0;
            for (; n + 4 <= m; n += 4, i += 4) {
                double d2[4], rr[4], shape[4];
                int near[4];
                for (std::size_t l = 0; l < 4; ++l)
                    terms_of(m, n + l, d2[l], rr[l]);
                exterior_phi_pair_terms4(d2, rr, shape, near);
                for (std::size_t l = 0; l < 4; ++l)
                    wrong += t->shape[i + l] != static_cast<float>(shape[l]) || t->near[i + l] != near[l] ||
                             t->span[i + l] != static_cast<float>(std::sqrt(d2[l] + 4.0 * rr[l]) - std::sqrt(d2[l]));
            }
            for (; n <= m; ++n, ++i) {
                double d2 = 0, rr = 0, shape = 0;
                int near = 0;
                terms_of(m, n, d2, rr);
                exterior_phi_pair_terms(d2, rr, shape, near);
                wrong += t->shape[i] != static_cast<float>(shape) || t->near[i] != near ||
                         t->span[i] != static_cast<float>(std::sqrt(d2 + 4.0 * rr) - std::sqrt(d2));
            }
        }
        EXPECT_EQ(wrong, 0u) << "of " << nh * (nh + 1) / 2 << " pairs";
    }
}

// The rule each pair takes is kept per outline and shared by copies of the state: a new outline
// must bring its own choice (the same as a state that never saw the old one), and the kept
// choice must agree with the one made pair by pair from the distances.
// Four pairs at once give each pair the terms it gets alone: the same near scale and a shape term
// within rounding, over distances from touching to far and radii from the axis outwards, with
// groups that hold an axis pair or a zero distance among ordinary ones.
TEST(ExteriorPhiRule, FourPairsAtOnceAgreeWithOneByOne)
{
    std::vector<double> d2s, rrs;
    for (double d = 1e-4; d < 400; d *= 1.37)
        for (double rr = 1e-4; rr < 2e4; rr *= 3.1) {
            d2s.push_back(d * d);
            rrs.push_back(rr);
        }
    d2s.insert(d2s.end(), {1.0, 0.0, 2.0, 3.0, 1.0, 1.0, 1.0, 1.0});  // a zero distance, then an axis pair
    rrs.insert(rrs.end(), {1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0});
    while (d2s.size() % 4 != 0) {
        d2s.push_back(1.0);
        rrs.push_back(1.0);
    }
    for (std::size_t i = 0; i < d2s.size(); i += 4) {
        double shape[4];
        int near[4];
        exterior_phi_pair_terms4(&d2s[i], &rrs[i], shape, near);
        for (std::size_t l = 0; l < 4; ++l) {
            double one_shape = 0;
            int one_near = 0;
            exterior_phi_pair_terms(d2s[i + l], rrs[i + l], one_shape, one_near);
            SCOPED_TRACE("d2 " + std::to_string(d2s[i + l]) + ", rr " + std::to_string(rrs[i + l]));
            EXPECT_EQ(near[l], one_near);
            if (std::isfinite(one_shape))
                EXPECT_NEAR(shape[l], one_shape, 1e-14 * std::abs(one_shape));
            else
                EXPECT_EQ(shape[l], one_shape);
        }
    }
}

TEST(ExteriorPhiRule, KeptRuleChoiceFollowsTheOutline)
{
    test::GuideRun g(0.01, 12e9);
    ASSERT_EQ(g.status, 0);
    const auto fill = [&](const std::vector<int>& counts, bool drop_kept_choice) {
        int err = -1;
        EXTERIOR_MOM_INIT(0, g.run, 1, test::guide_exterior(0.01, 0.002, 0.05, counts), err);
        EXPECT_EQ(err, 0);
        EXTERIOR_MOM_GEOMETRY(g.run, g.k);
        EXTERIOR_STATE& s = exterior_state();
        if (drop_kept_choice)
            s.EXT_RULE_TABLES.reset();
        EXTERIOR_MOM_MATRIX();
        const std::size_t n = static_cast<std::size_t>(4) * s.EXT_N_BASIS * s.EXT_N_BASIS;
        std::vector<cplx> values(s.EXT_MATRIX_K.begin(), s.EXT_MATRIX_K.begin() + n);
        values.insert(values.end(), s.EXT_MATRIX_Z.begin(), s.EXT_MATRIX_Z.begin() + n);
        return values;
    };
    const std::vector<int> first = {10, 4, 30, 8}, second = {14, 6, 50, 10};
    fill(first, false);
    const std::vector<cplx> after_first = fill(second, false);
    std::vector<cplx> fresh, pair_by_pair;
    {
        EXTERIOR_STATE own;
        const ExteriorStateThreadScope scope(own);
        fresh = fill(second, false);
        pair_by_pair = fill(second, true);
    }
    EXPECT_EQ(after_first, fresh);
    ASSERT_EQ(fresh.size(), pair_by_pair.size());
    double largest = 0, err = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        largest = std::max(largest, std::abs(pair_by_pair[i]));
        err = std::max(err, std::abs(fresh[i] - pair_by_pair[i]));
    }
    EXPECT_LE(err, 1e-10 * largest);
}

}  // namespace
}  // namespace zoral

// exterior_matrix.cpp — EXTERIOR_MOM_GEOMETRY and EXTERIOR_MOM_MATRIX: the outline in k-units and
// the two moment matrices of the order-1 body-of-revolution operators on rooftop functions.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"

namespace zoral {

namespace {

// The rule tables for these nodes (2e + 1 of them), or null when there is no memory for them.
std::shared_ptr<const ExteriorRuleTables> make_rule_tables(const double* rho, const double* z, int nodes)
{
    const std::size_t nh = static_cast<std::size_t>(nodes > 0 ? nodes - 1 : 0);
    try {
        auto t = std::make_shared<ExteriorRuleTables>();
        t->node_rho.assign(rho, rho + nodes);
        t->node_z.assign(z, z + nodes);
        std::vector<double> mid_rho(nh), mid_z(nh), dl(nh);
        for (std::size_t h = 0; h < nh; ++h) {
            const double dr = rho[h + 1] - rho[h], dz = z[h + 1] - z[h];
            mid_rho[h] = 0.5 * (rho[h] + rho[h + 1]);
            mid_z[h] = 0.5 * (z[h] + z[h + 1]);
            dl[h] = std::sqrt(dz * dz + dr * dr);
        }
        const std::size_t pairs = nh * (nh + 1) / 2;
        t->shape.grow(pairs);
        t->span.grow(pairs);
        t->near.grow(pairs);
        // Each pair's terms depend on that pair alone and go to its own slot: the analysis makes
        // them once before its frequencies, on as many threads as it has, each taking blocks of
        // consecutive rows. Along a straight stretch of equal elements pair (m, n) often has the
        // same distance and radii, to the bit, as pair (m - j, n - j) of a row before in its block;
        // for j a multiple of four that pair was made by the same path (four at a time, or alone)
        // as (m, n) would be, and its terms are taken over: the same bits as made anew.
        ExteriorRuleTables* out = t.get();
        constexpr long kBlock = 32;
        const long rows = static_cast<long>(nh);
        const long blocks = (rows + kBlock - 1) / kBlock;
        const auto key = [&](std::size_t m, std::size_t n, double& d2, double& rr) {
            const double drho = mid_rho[m] - mid_rho[n], dz = mid_z[m] - mid_z[n];
            d2 = n == m ? 0.0625 * dl[m] * dl[m] : drho * drho + dz * dz;
            rr = mid_rho[m] * mid_rho[n];
        };
        const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        // The offset j of an earlier pair of the block with the same keys for pairs n .. n + count - 1
        // of row m, or 0.
        const auto earlier = [&](std::size_t m, std::size_t n, std::size_t count, std::size_t first_row,
                                 const double* d2, const double* rr) -> std::size_t {
            for (std::size_t j = 4; j <= 8 && m >= first_row + j && n >= j; j += 4) {
                bool same = true;
                for (std::size_t l = 0; l < count && same; ++l) {
                    double d2_before = 0.0, rr_before = 0.0;
                    key(m - j, n + l - j, d2_before, rr_before);
                    same = same_bits(d2[l], d2_before) && same_bits(rr[l], rr_before);
                }
                if (same)
                    return j;
            }
            return 0;
        };
        const auto copy_terms = [out](std::size_t to, std::size_t from, std::size_t count) {
            for (std::size_t l = 0; l < count; ++l) {
                out->shape[to + l] = out->shape[from + l];
                out->span[to + l] = out->span[from + l];
                out->near[to + l] = out->near[from + l];
            }
        };
#pragma omp parallel for schedule(dynamic, 1) if (!omp_in_parallel() && rows > 64)
        for (long block = 0; block < blocks; ++block) {
            const std::size_t first_row = static_cast<std::size_t>(block * kBlock);
            const std::size_t end_row = static_cast<std::size_t>(std::min(rows, (block + 1) * kBlock));
            for (std::size_t m = first_row; m < end_row; ++m) {
                std::size_t i = m * (m + 1) / 2, n = 0;
                // Four pairs at a time while they lie off the diagonal, then one by one.
                for (; n + 4 <= m; n += 4, i += 4) {
                    double d2[4], rr[4], shape[4];
                    int near[4];
                    for (std::size_t l = 0; l < 4; ++l)
                        key(m, n + l, d2[l], rr[l]);
                    if (const std::size_t j = earlier(m, n, 4, first_row, d2, rr); j > 0) {
                        copy_terms(i, (m - j) * (m - j + 1) / 2 + (n - j), 4);
                        continue;
                    }
                    exterior_phi_pair_terms4(d2, rr, shape, near);
                    for (std::size_t l = 0; l < 4; ++l) {
                        out->shape[i + l] = static_cast<float>(shape[l]);
                        out->span[i + l] = static_cast<float>(std::sqrt(d2[l] + 4.0 * rr[l]) - std::sqrt(d2[l]));
                        out->near[i + l] = static_cast<signed char>(near[l]);
                    }
                }
                for (; n <= m; ++n, ++i) {
                    double d2 = 0.0, rr = 0.0;
                    key(m, n, d2, rr);
                    if (const std::size_t j = earlier(m, n, 1, first_row, &d2, &rr); j > 0) {
                        copy_terms(i, (m - j) * (m - j + 1) / 2 + (n - j), 1);
                        continue;
                    }
                    double shape = 0.0;
                    int near = -1;
                    exterior_phi_pair_terms(d2, rr, shape, near);
                    out->shape[i] = static_cast<float>(shape);
                    out->span[i] = static_cast<float>(std::sqrt(d2 + 4.0 * rr) - std::sqrt(d2));
                    out->near[i] = static_cast<signed char>(near);
                }
            }
        }
        return t;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool tables_match(const ExteriorRuleTables* t, const double* rho, const double* z, int nodes)
{
    return t != nullptr && static_cast<int>(t->node_rho.size()) == nodes &&
           std::equal(rho, rho + nodes, t->node_rho.begin()) && std::equal(z, z + nodes, t->node_z.begin());
}

}  // namespace

void EXTERIOR_MOM_GEOMETRY(const COR_HORN_MM_RUN& run, double k)
{
    EXTERIOR_STATE& s = exterior_state();
    const int nodes = run.ext_n_nodes;
    const int e = (nodes - 1) / 2;
    const int n_basis = run.ext_n_basis;
    s.EXT_WAVENUMBER = k;
    if (!tables_match(s.EXT_RULE_TABLES.get(), run.ext_node_rho.data(), run.ext_node_z.data(), nodes))
        s.EXT_RULE_TABLES.reset();
    for (int i = 0; i < nodes; ++i) {
        s.EXT_KRHO[static_cast<std::size_t>(i)] = k * run.ext_node_rho[static_cast<std::size_t>(i)];
        s.EXT_KZ[static_cast<std::size_t>(i)] = k * run.ext_node_z[static_cast<std::size_t>(i)];
    }
    for (int j = 0; j < e; ++j) {
        s.EXT_RHO_WL[static_cast<std::size_t>(j)] = s.EXT_KRHO[static_cast<std::size_t>(2 * j + 2)] / two_pi;
        s.EXT_Z_WL[static_cast<std::size_t>(j)] = s.EXT_KZ[static_cast<std::size_t>(2 * j + 2)] / two_pi;
    }
    for (int h = 0; h < 2 * e; ++h) {
        const std::size_t a = static_cast<std::size_t>(h), b = a + 1;
        const double dr = s.EXT_KRHO[b] - s.EXT_KRHO[a], dz = s.EXT_KZ[b] - s.EXT_KZ[a];
        s.EXT_KRHO_MID[a] = 0.5 * (s.EXT_KRHO[a] + s.EXT_KRHO[b]);
        s.EXT_KZ_MID[a] = 0.5 * (s.EXT_KZ[a] + s.EXT_KZ[b]);
        s.EXT_KDL[a] = std::sqrt(dz * dz + dr * dr);
        s.EXT_TAN_RHO[a] = dr / s.EXT_KDL[a];
        s.EXT_TAN_Z[a] = dz / s.EXT_KDL[a];
        s.EXT_SELF_COEF[a] = -1.5707963267948966 / (s.EXT_KDL[a] * s.EXT_KRHO_MID[a]);
    }
    // Rooftop j rises over its first element (lengths a, b) and falls over the next (c, d).
    for (int j = 0; j < n_basis; ++j) {
        const double* l = s.EXT_KDL.data() + 2 * j;
        const double a = l[0], b = l[1], c = l[2], d = l[3];
        const double rise = a + b, fall = c + d;
        double* step = s.EXT_BASIS_STEP.data() + 4 * j;
        double* integral = s.EXT_BASIS_INT.data() + 4 * j;
        step[0] = a / rise;
        step[1] = b / rise;
        step[2] = -c / fall;
        step[3] = -d / fall;
        integral[0] = (a / 2) * (a / rise);
        integral[1] = (a + b / 2) * (b / rise);
        integral[2] = (fall - c / 2) * (c / fall);
        integral[3] = (d / 2) * (d / fall);
    }
}

void EXTERIOR_MOM_RULE_TABLES(const COR_HORN_MM_RUN& run)
{
    EXTERIOR_STATE& s = exterior_state();
    const int nodes = run.ext_n_nodes;
    if (nodes < 1 || static_cast<int>(run.ext_node_rho.size()) < nodes ||
        static_cast<int>(run.ext_node_z.size()) < nodes)
        return;
    if (!tables_match(s.EXT_RULE_TABLES.get(), run.ext_node_rho.data(), run.ext_node_z.data(), nodes))
        s.EXT_RULE_TABLES = make_rule_tables(run.ext_node_rho.data(), run.ext_node_z.data(), nodes);
}

namespace {

constexpr int kPairValues = 8;     // K_tt, K_pt, K_tp, K_pp, V, U, I_ss, I_c
constexpr int kRowBlock = 64;      // observation half-elements whose pairs are held at once (even)
constexpr int kTaskRowBlock = 16;  // the same inside a sweep's team, whose other threads are mostly busy

// What a pair's azimuthal integrals are made from besides the fill's phi_order: its squared
// distance and radius product in k-units and its rule's terms from the tables (zero without them).
struct PairKey {
    double d2, rr;
    float shape, span;
    int near;
};

bool same_key(const PairKey& a, const PairKey& b)
{
    // Bit by bit: the integrals are a function of these bits alone.
    return std::memcmp(&a.d2, &b.d2, sizeof a.d2) == 0 && std::memcmp(&a.rr, &b.rr, sizeof a.rr) == 0 &&
           std::memcmp(&a.shape, &b.shape, sizeof a.shape) == 0 && std::memcmp(&a.span, &b.span, sizeof a.span) == 0 &&
           a.near == b.near;
}

// The integrals of the pairs of the last few rows, with their keys. Along a straight stretch of
// equal elements (a cylinder's wall, most of many outlines) pair (m, n) often has exactly the
// distance, radii and rule of a pair (m - j, n - j) a few rows before: its integrals are then
// those, to the last bit, and need not be taken again. The node positions' rounding makes the
// distances of equal steps differ in their last bits now and then, so several rows are looked at.
// Rows are handed to it in ascending order from 0, each row's pairs in ascending n.
struct RowReuse {
    static constexpr int kRows = 4;  // rows looked back at
    std::vector<PairKey> key[kRows + 1];
    std::vector<ExteriorPhiIntegrals> q[kRows + 1];
    int done = -1;  // the last row whose pairs are all in; row r is kept in slot r % (kRows + 1)
    void reset(int nh)
    {
        for (int i = 0; i <= kRows; ++i) {
            key[i].resize(static_cast<std::size_t>(nh));
            q[i].resize(static_cast<std::size_t>(nh));
        }
        done = -1;
    }
    // The integrals of an earlier pair of this key that lies on the diagonal through (m, n), or null.
    const ExteriorPhiIntegrals* find(int m, int n, const PairKey& k) const
    {
        for (int j = 1; j <= kRows && j <= n && m - j <= done; ++j) {
            const std::size_t slot = static_cast<std::size_t>((m - j) % (kRows + 1));
            const std::size_t at = static_cast<std::size_t>(n - j);
            if (same_key(key[slot][at], k))
                return &q[slot][at];
        }
        return nullptr;
    }
    void keep(int m, int n, const PairKey& k, const ExteriorPhiIntegrals& v)
    {
        const std::size_t slot = static_cast<std::size_t>(m % (kRows + 1));
        key[slot][static_cast<std::size_t>(n)] = k;
        q[slot][static_cast<std::size_t>(n)] = v;
        if (n == m)
            done = m;
    }
};

// The eight values of the half-element pair (m, n), n <= m: the azimuthal integrals of the
// potential kernel j e^{-jR}/R and of the gradient kernel (1 + jR) e^{-jR}/R^3 over 0 < phi < pi,
// combined with the tangents. The self pair is taken at the distance dl/4, which keeps R > 0.
// phi_order > 0 takes that rule; else the rule tables choose when there are any, else the distance.
// With reuse, the integrals of an earlier pair of the same key are taken when it holds one.
void pair_values(const EXTERIOR_STATE& s, int m, int n, int phi_order, const ExteriorRuleTables* tables, cplx* out,
                 RowReuse* reuse = nullptr)
{
    const double rm = s.EXT_KRHO_MID[static_cast<std::size_t>(m)], rn = s.EXT_KRHO_MID[static_cast<std::size_t>(n)];
    const double drho = rm - rn;
    const double dz = s.EXT_KZ_MID[static_cast<std::size_t>(m)] - s.EXT_KZ_MID[static_cast<std::size_t>(n)];
    const double trm = s.EXT_TAN_RHO[static_cast<std::size_t>(m)], tzm = s.EXT_TAN_Z[static_cast<std::size_t>(m)];
    const double trn = s.EXT_TAN_RHO[static_cast<std::size_t>(n)], tzn = s.EXT_TAN_Z[static_cast<std::size_t>(n)];
    double d2 = drho * drho + dz * dz, f = 0.5;
    if (n == m) {
        d2 = 0.0625 * s.EXT_KDL[static_cast<std::size_t>(m)] * s.EXT_KDL[static_cast<std::size_t>(m)];
        f = 0.25;
    }
    PairKey key{d2, rm * rn, 0.0f, 0.0f, 0};
    const bool tabled = phi_order <= 0 && tables != nullptr;
    if (tabled) {
        const std::size_t i = static_cast<std::size_t>(m) * static_cast<std::size_t>(m + 1) / 2 + n;
        key.shape = tables->shape[i];
        key.span = tables->span[i];
        key.near = tables->near[i];
    }
    ExteriorPhiIntegrals q;
    if (const ExteriorPhiIntegrals* earlier = reuse != nullptr ? reuse->find(m, n, key) : nullptr)
        q = *earlier;
    else if (tabled)
        q = exterior_phi_integrals_of(d2, key.rr, key.shape, s.EXT_WAVENUMBER * static_cast<double>(key.span),
                                      key.near);
    else
        q = exterior_phi_integrals(d2, key.rr, phi_order);
    if (reuse != nullptr)
        reuse->keep(m, n, key, q);
    const cplx ic = f * q.ic, icc = f * q.icc, iss = f * q.iss;
    const cplx jh = f * q.jh, jcc = f * q.jcc, jss = f * q.jss;
    out[0] = (drho * tzm - dz * trm) * jcc - rn * tzm * jh;             // K_tt
    out[1] = (rm * trn * tzm - rn * trm * tzn - dz * trm * trn) * jss;  // K_pt
    out[2] = -dz * jss;                                                 // K_tp
    out[3] = rm * tzn * jh + (drho * tzn - dz * trn) * jcc;             // K_pp
    out[4] = tzm * tzn * ic + trm * trn * icc;                          // V
    out[5] = icc - ic / (rm * rn);                                      // U
    out[6] = iss;
    out[7] = ic;
}

// The rooftops (0-based) covering half-element h (0-based) with their piece numbers (0-based).
int covering(int h, int e, int* basis, int* piece)
{
    const int h1 = h + 1, el = (h1 + 1) / 2;  // element of the half-element, 1-based
    int count = 0;
    if (h1 > 2) {
        basis[count] = el - 2;
        piece[count++] = (h1 % 2 ? 4 * (el - 1) - 1 : 4 * (el - 1)) - 1;
    }
    if (h1 <= 2 * e - 2) {
        basis[count] = el - 1;
        piece[count++] = (h1 % 2 ? 4 * el - 3 : 4 * el - 2) - 1;
    }
    return count;
}

// Where a fill keeps its two kernels' entries while it sums them. Both give the entries of rows
// and columns 0 .. 2N - 1 by k(r, c) and z(r, c); within each of the four N x N blocks the pairs
// add only into entries whose row is at most one below the column (the accumulated part).
//
// Separate: the two kernels in two matrices of their own, each entry at its place.
struct SeparateKernels {
    cplx* K;
    cplx* Z;
    std::size_t ld;
    cplx& k(int r, int c) const { return K[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld]; }
    cplx& z(int r, int c) const { return Z[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld]; }
    void column_summed(int) const {}  // the mirrors are copied once the fill is complete
};

// Joined: one matrix. The gradient kernel takes the accumulated part of each block; the potential
// kernel, which is symmetric, takes the rest, each of its entries at least two above the diagonal
// of its block at the mirrored place (c, r), two or more below that diagonal. Its entries within one
// of the diagonal of their blocks (three diagonals of four blocks) are held in `band`.
struct JoinedKernels {
    cplx* A;
    cplx* band;  // 12 N entries, see band_at
    int nb;
    std::size_t ld;
    cplx& k(int r, int c) const { return A[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld]; }
    std::size_t band_at(int r, int c) const
    {
        const int br = r >= nb, bc = c >= nb;
        const int lr = r - br * nb, lc = c - bc * nb;
        return (static_cast<std::size_t>(br + 2 * bc) * 3 + static_cast<std::size_t>(lr - lc + 1)) * nb + lc;
    }
    cplx& z(int r, int c) const
    {
        const int lr = r >= nb ? r - nb : r, lc = c >= nb ? c - nb : c;
        if (lr + 2 <= lc)
            return A[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * ld];
        return band[band_at(r, c)];
    }
    // Entry (i, j) of (K - Z)^T is K(j, i) - Z(j, i). Once the entries of column c of each block
    // have all their shares, those off the bands are made final right away, while they are still
    // in the cache: the four places p = (r, c), q (its partner in the other diagonal block, or in
    // the other off-diagonal one) and their mirrors hold K(p), K(q), Z(p) = Z(mirror of p) and
    // Z(q); the gradient kernel's entries below the bands are -K at the partner's place
    // (K(c, r) = -K(r + N, c + N) and so on). Each entry is read and written once.
    void column_summed(int c) const
    {
        const auto at = [this](int i, int j) { return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld; };
        for (int r = 0; r + 2 <= c; ++r) {
            const std::size_t quads[2][4] = {{at(r, c), at(r + nb, c + nb), at(c, r), at(c + nb, r + nb)},
                                             {at(r, c + nb), at(r + nb, c), at(c + nb, r), at(c, r + nb)}};
            for (const auto& x : quads) {
                const cplx kp = A[x[0]], kq = A[x[1]], zp = A[x[2]], zq = A[x[3]];
                A[x[2]] = kp - zp;
                A[x[0]] = -kq - zp;
                A[x[3]] = kq - zq;
                A[x[1]] = -kp - zq;
            }
        }
    }
};

// Fills the accumulated part of both kernels and completes their diagonal and neighbour entries.
// Every accumulated entry is written (its first share starts from zero), so the storage needs no
// clearing beforehand. Each column c of the blocks is handed to M.column_summed(c) as soon as its
// entries off the bands have all their shares; the rest is left to the caller.
template <class Kernels>
void fill_kernels(EXTERIOR_STATE& s, int phi_order, const Kernels& M)
{
    const int nb = s.EXT_N_BASIS;
    const int e = nb + 1;
    const int nh = 2 * e;
    // The geometry keeps only tables of its own nodes; tables too short for this many
    // half-elements would not be its own, and the pairs then choose by their distances.
    const ExteriorRuleTables* tables = phi_order <= 0 ? s.EXT_RULE_TABLES.get() : nullptr;
    if (tables != nullptr && tables->shape.size() < static_cast<std::size_t>(nh) * static_cast<std::size_t>(nh + 1) / 2)
        tables = nullptr;

    auto K = [&M](int r, int c) -> cplx& { return M.k(r, c); };
    auto Z = [&M](int r, int c) -> cplx& { return M.z(r, c); };
    const double* P = s.EXT_BASIS_INT.data();
    const double* S = s.EXT_BASIS_STEP.data();

    // The rooftops covering each half-element with their pieces, and the inverse radii, made once
    // per fill rather than once per pair, in storage the thread keeps for its next fill.
    struct Cover {
        int count, basis[2], piece[2];
        double inv_rho;
    };
    thread_local std::vector<Cover> cover;
    cover.resize(static_cast<std::size_t>(nh));
    for (int h = 0; h < nh; ++h) {
        Cover& cv = cover[static_cast<std::size_t>(h)];
        cv.count = covering(h, e, cv.basis, cv.piece);
        cv.inv_rho = 1.0 / s.EXT_KRHO_MID[static_cast<std::size_t>(h)];
    }

    // The pairs (m, n), n = 0..m, of one observation half-element m (their values at v + 8 n) added
    // into the matrices through the rooftops covering the two half-elements. Rooftop r covers the
    // half-elements 2r .. 2r + 3 with its pieces 0 .. 3, so an entry of row r takes its share of
    // row m from up to four consecutive pairs: it is read once, takes them in ascending n, as a
    // pair-by-pair scatter would, and is written once. Its first share comes from the first m
    // covering both its rooftops (m = max(2c, 2r)): the sum starts there from zero.
    // The two half-elements 2j and 2j + 1 of an element are covered by the same rooftops: their
    // rows m = 2j and m + 1 (pair values at v0 + 8 n and v1 + 8 n) are added together, each entry
    // read and written once for both, its shares still taken in the order m, then n ascending.
    const auto add_rows = [&](int m, const cplx* v0, const cplx* v1) {
        const Cover& cv0 = cover[static_cast<std::size_t>(m)];
        const Cover& cv1 = cover[static_cast<std::size_t>(m + 1)];
        const double trm0 = s.EXT_TAN_RHO[static_cast<std::size_t>(m)];
        const double trm1 = s.EXT_TAN_RHO[static_cast<std::size_t>(m + 1)];
        const double* tr = s.EXT_TAN_RHO.data();
        for (int a = 0; a < cv0.count; ++a) {
            const int c = cv0.basis[a];
            const double Pm0 = P[cv0.piece[a]], Sm0 = S[cv0.piece[a]];
            const double Pm1 = P[cv1.piece[a]], Sm1 = S[cv1.piece[a]];
            for (int r = 0; r < nb && 2 * r <= m; ++r) {
                cplx& k0 = K(r, c);
                cplx& k1 = K(r + nb, c);
                cplx& k2 = K(r, c + nb);
                cplx& k3 = K(r + nb, c + nb);
                cplx& z0 = Z(r, c);
                cplx& z1 = Z(r + nb, c);
                cplx& z2 = Z(r, c + nb);
                cplx& z3 = Z(r + nb, c + nb);
                cplx ka, kb, kc, kd, za, zb, zc, zd;
                if (m != std::max(2 * c, 2 * r))
                    ka = k0, kb = k1, kc = k2, kd = k3, za = z0, zb = z1, zc = z2, zd = z3;
                for (int row = 0; row < 2; ++row) {
                    const cplx* v = row == 0 ? v0 : v1;
                    const double Pm = row == 0 ? Pm0 : Pm1, Sm = row == 0 ? Sm0 : Sm1;
                    const double trm = row == 0 ? trm0 : trm1;
                    const double inv_rho_m = row == 0 ? cv0.inv_rho : cv1.inv_rho;
                    const int n_end = std::min(2 * r + 3, m + row);
                    for (int n = 2 * r; n <= n_end; ++n) {
                        const cplx* w = v + static_cast<std::size_t>(n) * kPairValues;
                        const int piece = 4 * r + (n - 2 * r);
                        const double Pn = P[piece], Sn = S[piece];
                        const double trn = tr[n];
                        const cplx ic_rn = w[7] * cover[static_cast<std::size_t>(n)].inv_rho, ic_rm = w[7] * inv_rho_m;
                        const double pp = Pm * Pn;
                        ka += pp * w[0];
                        kb += pp * w[1];
                        kc += pp * w[2];
                        kd += pp * w[3];
                        za += pp * w[4] - Sm * Sn * w[7];
                        zb += pp * trm * w[6] + Sm * Pn * ic_rn;
                        zc += pp * trn * w[6] + Pm * Sn * ic_rm;
                        zd += pp * w[5];
                    }
                }
                k0 = ka, k1 = kb, k2 = kc, k3 = kd, z0 = za, z1 = zb, z2 = zc, z3 = zd;
            }
        }
    };

    // Every entry is summed in one fixed order (m, then n ascending), whatever the team size.
    // On one thread the pairs of one element's two rows are made and then added; otherwise the
    // pairs of a block of observation rows are made side by side first and added in that order
    // afterwards: by a team of its own, or, inside a team (the outside's matrix made as a task of a
    // parallel sweep), as tasks, so that threads that have run out of work take a share.
    const bool in_team = omp_in_parallel() && omp_get_num_threads() > 1;
    if (!in_team && (omp_in_parallel() || omp_get_max_threads() == 1)) {
        thread_local std::vector<cplx> rows;
        rows.resize(2 * static_cast<std::size_t>(nh) * kPairValues);
        cplx* const row0 = rows.data();
        cplx* const row1 = row0 + static_cast<std::size_t>(nh) * kPairValues;
        thread_local RowReuse reuse;
        reuse.reset(nh);
        for (int m = 0; m < nh; m += 2) {
            for (int n = 0; n <= m; ++n)
                pair_values(s, m, n, phi_order, tables, row0 + static_cast<std::size_t>(n) * kPairValues, &reuse);
            for (int n = 0; n <= m + 1; ++n)
                pair_values(s, m + 1, n, phi_order, tables, row1 + static_cast<std::size_t>(n) * kPairValues, &reuse);
            add_rows(m, row0, row1);
            if (m >= 2)
                M.column_summed(m / 2 - 1);  // rooftop m/2 - 1 covers half-elements m - 2 .. m + 1
        }
    } else {
        const int block_rows = std::min(in_team ? kTaskRowBlock : kRowBlock, nh);
        const std::size_t block_size =
            static_cast<std::size_t>(block_rows) * static_cast<std::size_t>(nh) * kPairValues;
        s.pair_values.grow(block_size);
        // An allocation that fails in a task or a thread of the team (a rule of another order, the
        // nodes of a long rule) cannot leave it as an exception: it is noted, and the fill ends
        // with it on the calling thread once the team has finished the block.
        std::atomic<bool> out_of_memory{false};
        for (int m0 = 0; m0 < nh; m0 += block_rows) {
            const int m1 = std::min(nh, m0 + block_rows);
            const auto make_row = [&](int m) {
                if (out_of_memory.load(std::memory_order_relaxed))
                    return;
                try {
                    for (int n = 0; n <= m; ++n)
                        pair_values(s, m, n, phi_order, tables,
                                    s.pair_values.data() + (static_cast<std::size_t>(m - m0) * nh + n) * kPairValues);
                } catch (const std::bad_alloc&) {
                    out_of_memory = true;
                }
            };
            if (in_team) {
#pragma omp taskloop grainsize(4) default(shared)
                for (int m = m0; m < m1; ++m)
                    make_row(m);
            } else {
#pragma omp parallel for schedule(dynamic, 1)
                for (int m = m0; m < m1; ++m)
                    make_row(m);
            }
            if (out_of_memory)
                throw std::bad_alloc();
            for (int m = m0; m < m1; m += 2) {
                add_rows(m, s.pair_values.data() + static_cast<std::size_t>(m - m0) * nh * kPairValues,
                         s.pair_values.data() + static_cast<std::size_t>(m + 1 - m0) * nh * kPairValues);
                if (m >= 2)
                    M.column_summed(m / 2 - 1);
            }
        }
    }

    // Completion. Gamma is -(pi/2) times the 1/rho Gram matrix of the rooftops.
    const double* sc = s.EXT_SELF_COEF.data();
    auto Pi = [&](int j, int p) { return P[4 * j + p]; };  // rooftop j, piece p, both 0-based
    for (int i = 0; i < nb; ++i) {
        double g_ii = 0.0;
        for (int p = 0; p < 4; ++p)
            g_ii += Pi(i, p) * Pi(i, p) * sc[2 * i + p];
        const cplx t = K(i, i), f = K(i + nb, i + nb);
        K(i, i) = g_ii + (t - f);
        K(i + nb, i + nb) = g_ii - (t - f);
        K(i + nb, i) = K(i, i + nb) = cplx{};
        Z(i, i) *= 2.0;
        Z(i + nb, i + nb) *= 2.0;
        const cplx cross = Z(i + nb, i) + Z(i, i + nb);
        Z(i + nb, i) = Z(i, i + nb) = cross;
    }
    for (int i = 1; i < nb; ++i) {  // neighbours (i - 1, i)
        const double g = Pi(i - 1, 2) * Pi(i, 0) * sc[2 * i] + Pi(i - 1, 3) * Pi(i, 1) * sc[2 * i + 1];
        const int pairs[4][2] = {{i - 1, i}, {i + nb - 1, i}, {i - 1, i + nb}, {i + nb - 1, i + nb}};
        for (const auto& pr : pairs) {
            Z(pr[0], pr[1]) += Z(pr[1], pr[0]);
            Z(pr[1], pr[0]) = Z(pr[0], pr[1]);
        }
        const cplx a = K(i - 1, i), b = K(i + nb, i + nb - 1), c = K(i + nb - 1, i + nb), d = K(i, i - 1);
        const cplx x = K(i + nb - 1, i), y = K(i + nb, i - 1), u = K(i - 1, i + nb), v = K(i, i + nb - 1);
        K(i - 1, i) = g + a - b;
        K(i + nb, i + nb - 1) = g - a + b;
        K(i + nb - 1, i + nb) = g + c - d;
        K(i, i - 1) = g - c + d;
        K(i + nb - 1, i) = x - y;
        K(i + nb, i - 1) = -(x - y);
        K(i - 1, i + nb) = u - v;
        K(i, i + nb - 1) = -(u - v);
    }
}

}  // namespace

void EXTERIOR_MOM_MATRIX(int phi_order)
{
    EXTERIOR_STATE& s = exterior_state();
    const int nb = s.EXT_N_BASIS;
    const int ld = 2 * nb;
    if (nb < 1)
        return;
    // The analysis itself fills the joined matrix alone: the potential kernel's own matrix is made
    // only when asked for.
    const std::size_t size = static_cast<std::size_t>(ld) * static_cast<std::size_t>(ld);
    s.EXT_MATRIX_K.grow(size);
    s.EXT_MATRIX_Z.grow(size);
    const SeparateKernels M{s.EXT_MATRIX_K.data(), s.EXT_MATRIX_Z.data(), static_cast<std::size_t>(ld)};
    fill_kernels(s, phi_order, M);
    auto K = [&M](int r, int c) -> cplx& { return M.k(r, c); };
    auto Z = [&M](int r, int c) -> cplx& { return M.z(r, c); };
    // Entries two and more below the diagonal of each block, from their mirrors above it, in tiles
    // whose reads and writes stay within a few cache lines; only copies, so any order gives the same.
    constexpr int tile = 32;
    for (int r0 = 0; r0 < nb; r0 += tile)
        for (int c0 = r0; c0 < nb; c0 += tile)
            for (int r = r0; r < std::min(r0 + tile, nb); ++r)
                for (int c = std::max(c0, r + 2); c < std::min(c0 + tile, nb); ++c) {
                    Z(c, r) = Z(r, c);
                    Z(c + nb, r + nb) = Z(r + nb, c + nb);
                    Z(c + nb, r) = Z(r, c + nb);
                    Z(c, r + nb) = Z(r + nb, c);
                    K(c, r) = -K(r + nb, c + nb);
                    K(c + nb, r + nb) = -K(r, c);
                    K(c + nb, r) = -K(r + nb, c);
                    K(c, r + nb) = -K(r, c + nb);
                }
}

void EXTERIOR_MOM_JOINED_MATRIX(int phi_order)
{
    EXTERIOR_STATE& s = exterior_state();
    const int nb = s.EXT_N_BASIS;
    const int ld = 2 * nb;
    if (nb < 1)
        return;
    s.EXT_MATRIX_K.grow(static_cast<std::size_t>(ld) * static_cast<std::size_t>(ld));
    thread_local std::vector<cplx> band;
    band.resize(12 * static_cast<std::size_t>(nb));
    const JoinedKernels M{s.EXT_MATRIX_K.data(), band.data(), nb, static_cast<std::size_t>(ld)};
    fill_kernels(s, phi_order, M);
    cplx* A = M.A;
    const auto at = [ld](int r, int c) { return static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld; };
    // The bands: the differences first, into the potential kernel's slots, then to the mirrored
    // places (a band's mirror is a band's), so that no difference reads an entry already moved.
    const auto for_band = [nb](auto&& visit) {
        for (int br = 0; br < 2; ++br)
            for (int bc = 0; bc < 2; ++bc)
                for (int c = 0; c < nb; ++c)
                    for (int r = std::max(c - 1, 0); r <= std::min(c + 1, nb - 1); ++r)
                        visit(r + br * nb, c + bc * nb);
    };
    for_band([&](int r, int c) { band[M.band_at(r, c)] = A[at(r, c)] - band[M.band_at(r, c)]; });
    for_band([&](int r, int c) { A[at(c, r)] = band[M.band_at(r, c)]; });
}

}  // namespace zoral

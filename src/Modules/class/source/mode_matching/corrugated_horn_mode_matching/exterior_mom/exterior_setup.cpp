// exterior_setup.cpp — EXTERIOR_MOM_INIT and EXTERIOR_MOM_WORK_ALLOC: the exterior outline turned
// into nodes, rooftops and basis-centre lists, with the arrays every later exterior routine uses.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/quadrature.h"

namespace zoral {

EXTERIOR_STATE& exterior_state()
{
    static EXTERIOR_STATE state;
    return ThreadState<EXTERIOR_STATE>::current(state);
}

namespace {

// One group of equally long arrays: grown when too short, emptied when the allocation fails.
template <class T>
bool grow_group(int& capacity, int needed, std::initializer_list<std::vector<T>*> arrays)
{
    if (capacity >= needed)
        return true;
    try {
        for (std::vector<T>* a : arrays) {
            a->clear();
            a->shrink_to_fit();
        }
        capacity = needed;
        for (std::vector<T>* a : arrays)
            a->assign(static_cast<std::size_t>(needed > 0 ? needed : 0), T{});
        return true;
    } catch (const std::bad_alloc&) {
        for (std::vector<T>* a : arrays) {
            a->clear();
            a->shrink_to_fit();
        }
        capacity = 0;
        return false;
    }
}

// The moment matrix: grown like the other groups, but not zero-filled, since every frequency
// writes all of it. The analysis holds one (the joined matrix, then its factors): the potential
// kernel's own matrix is let go here and made only by the fill that is asked for both kernels.
bool grow_matrices(int& capacity, int needed, WorkArray<cplx>& k, WorkArray<cplx>& z)
{
    if (capacity >= needed)
        return true;
    try {
        k.clear();
        z.clear();
        capacity = needed;
        k.grow(static_cast<std::size_t>(needed > 0 ? needed : 0));
        return true;
    } catch (const std::bad_alloc&) {
        k.clear();
        capacity = 0;
        return false;
    }
}

// Which basis-centre list(s) a rooftop at the end of element j of segment i belongs to.
void centre_lists(const HORN_EXTERIOR_MESH& mesh, int i, int j, bool& type0, bool& type2)
{
    const int n = mesh.n_segments();
    const int ti = mesh.types[static_cast<std::size_t>(i)];
    if (j == mesh.counts[static_cast<std::size_t>(i)]) {  // the junction with the next segment
        const int tn = mesh.types[static_cast<std::size_t>(i + 1 < n ? i + 1 : n - 1)];
        type2 = ti == 2 || tn == 2;
        type0 = ti == 0 || tn == 0;
    } else {
        type2 = ti == 2;
        type0 = !type2 && ti == 0;
    }
}

}  // namespace

int exterior_aperture_modes_resolved(int aperture_elements)
{
    const long long resolved = kExteriorApertureZerosPerElement * (static_cast<long long>(aperture_elements) - 1);
    return static_cast<int>(std::clamp<long long>(resolved, 0, INT_MAX));
}

int exterior_aperture_elements_needed(int modes)
{
    const long long z = kExteriorApertureZerosPerElement;
    return static_cast<int>(1 + (std::max(modes, 1) + z - 1) / z);
}

void EXTERIOR_MOM_WORK_ALLOC(int n_nodes, int n_basis, int n_half, int n_pieces, int& status)
{
    EXTERIOR_STATE& s = exterior_state();
    status = 0;
    const long long m = 2LL * n_basis;
    if (!grow_group<double>(s.EXT_CAP_NODES, n_nodes, {&s.EXT_KRHO, &s.EXT_KZ}) ||
        !grow_group<double>(s.EXT_CAP_ENDS, n_basis + 1, {&s.EXT_RHO_WL, &s.EXT_Z_WL}) ||
        !grow_matrices(s.EXT_CAP_MATRIX, static_cast<int>(m * m), s.EXT_MATRIX_K, s.EXT_MATRIX_Z) ||
        !grow_group<double>(
            s.EXT_CAP_HALF, n_half,
            {&s.EXT_KRHO_MID, &s.EXT_KZ_MID, &s.EXT_TAN_RHO, &s.EXT_TAN_Z, &s.EXT_KDL, &s.EXT_SELF_COEF}) ||
        !grow_group<double>(s.EXT_CAP_PIECES, n_pieces, {&s.EXT_BASIS_INT, &s.EXT_BASIS_STEP}))
        status = 1;
}

void EXTERIOR_MOM_INIT(int object, COR_HORN_MM_RUN& run, int n_freq, const HORN_EXTERIOR_MESH& mesh, int& error)
{
    constexpr const char* routine = "EXTERIOR_MOM_INIT";
    EXTERIOR_STATE& s = exterior_state();
    error = 0;
    const int n = mesh.n_segments();
    // A malformed outline would place nodes outside the arrays or divide by zero (an aperture of
    // one element has no room for its tiny rim element); refuse it before anything changes.
    if (n < 1 || static_cast<int>(mesh.types.size()) != n || static_cast<int>(mesh.z.size()) != n + 1 ||
        static_cast<int>(mesh.rho.size()) != n + 1)
        return mm_fail(error, routine, "Inconsistent exterior mesh", object);
    if (mesh.counts[0] < 2)
        return mm_fail(error, routine, "The aperture segment needs at least two elements", object);
    if (run.modes_out.empty() || n_freq < 1)
        return mm_fail(error, routine, "Interior not set up for the exterior analysis", object);
    const int g = run.modes_out.back();
    if (g < 1 || static_cast<int>(run.mode_te_roots.size()) < g || static_cast<int>(run.mode_tm_roots.size()) < g)
        return mm_fail(error, routine, "Interior not set up for the exterior analysis", object);

    // Segments with no elements take no part in any walk, so they add nothing to the count.
    int e = 0;
    for (int c : mesh.counts)
        e += c > 0 ? c : 0;
    s.EXT_N_BASIS = e - 1;
    s.EXT_N_NODES = 2 * e + 1;
    s.EXT_N_HALF = 2 * e;
    s.EXT_N_PIECES = 4 * e - 4;
    run.ext_n_basis = s.EXT_N_BASIS;
    run.ext_n_nodes = s.EXT_N_NODES;
    run.ext_n_pieces = s.EXT_N_PIECES;

    int st = 0;
    EXTERIOR_MOM_WORK_ALLOC(s.EXT_N_NODES, s.EXT_N_BASIS, s.EXT_N_HALF, s.EXT_N_PIECES, st);
    if (st != 0)
        return mm_fail(error, routine, "Insufficient memory", object);
    try {
        const std::size_t ap = static_cast<std::size_t>(2 * g) * static_cast<std::size_t>(2 * g);
        if (s.EXT_APERTURE_MATRIX.size() < ap)
            s.EXT_APERTURE_MATRIX.assign(ap, cplx{});
        if (static_cast<int>(s.EXT_GL_NODES.size()) < EXTERIOR_STATE::EXT_GL_ORDER) {
            s.EXT_GL_NODES.assign(EXTERIOR_STATE::EXT_GL_ORDER, 0.0);
            s.EXT_GL_WEIGHTS.assign(EXTERIOR_STATE::EXT_GL_ORDER, 0.0);
        }
        GAUSS_LEGENDRE(EXTERIOR_STATE::EXT_GL_ORDER, s.EXT_GL_NODES.data(), s.EXT_GL_WEIGHTS.data());

        s.EXT_APERTURE_EIG.assign(static_cast<std::size_t>(2 * g), 0.0);
        s.EXT_APERTURE_NORM.assign(static_cast<std::size_t>(2 * g), 0.0);
        s.EXT_APERTURE_VEC.assign(static_cast<std::size_t>(2 * g), cplx{});
        constexpr double two_over_pi = 0.6366197723675814, root_two_over_pi = 0.7978845608028654;
        for (int i = 0; i < g; ++i) {
            const double xte = run.mode_te_roots[static_cast<std::size_t>(i)];
            const double xtm = run.mode_tm_roots[static_cast<std::size_t>(i)];
            s.EXT_APERTURE_EIG[2 * i] = xte;
            s.EXT_APERTURE_EIG[2 * i + 1] = xtm;
            s.EXT_APERTURE_NORM[2 * i] = std::sqrt(two_over_pi / (xte * xte - 1.0)) / std::abs(jn(1, xte));
            s.EXT_APERTURE_NORM[2 * i + 1] = root_two_over_pi / (xtm * std::abs(BESSEL_J_DERIV(1, xtm)));
        }

        const int nc = 2 * s.EXT_N_BASIS;
        run.ext_current_a.assign(nc, n_freq);
        run.ext_current_b.assign(nc, n_freq);
        run.exterior_size = nc;
        if (static_cast<int>(run.ext_node_rho.size()) != s.EXT_N_NODES) {
            run.ext_node_rho.assign(static_cast<std::size_t>(s.EXT_N_NODES), 0.0);
            run.ext_node_z.assign(static_cast<std::size_t>(s.EXT_N_NODES), 0.0);
        }
    } catch (const std::bad_alloc&) {
        return mm_fail(error, routine, "Insufficient memory", object);
    }

    // Nodes: c1 - 1 equal elements across the aperture, one element 1e-4 as long just past the
    // rim (it keeps the rim rooftop off the wall's first node), then equal elements per segment.
    double* rho = run.ext_node_rho.data();
    double* z = run.ext_node_z.data();
    rho[0] = mesh.rho[0];
    z[0] = mesh.z[0];
    int k = 0;
    double d_rho = 0.0, d_z = 0.0;
    for (int i = 0; i < n; ++i) {
        const int c = mesh.counts[static_cast<std::size_t>(i)];
        if (c <= 0)
            continue;
        const double span_rho = mesh.rho[static_cast<std::size_t>(i + 1)] - mesh.rho[static_cast<std::size_t>(i)];
        const double span_z = mesh.z[static_cast<std::size_t>(i + 1)] - mesh.z[static_cast<std::size_t>(i)];
        if (i == 0) {
            d_rho = span_rho / (2.0 * c - 2.0);
            d_z = span_z / (2.0 * c - 2.0);
        } else if (i == 1) {
            d_rho = (span_rho - 2.0 * d_rho) / (2.0 * c);
            d_z = (span_z - 2.0 * d_z) / (2.0 * c);
        } else {
            d_rho = span_rho / (2.0 * c);
            d_z = span_z / (2.0 * c);
        }
        for (int j = 1; j <= c; ++j) {
            rho[k + 1] = rho[k] + d_rho;
            z[k + 1] = z[k] + d_z;
            rho[k + 2] = rho[k + 1] + d_rho;
            z[k + 2] = z[k + 1] + d_z;
            k += 2;
            if (i == 0 && j == c - 1) {
                d_rho *= 1e-4;
                d_z *= 1e-4;
            }
        }
    }

    // Basis centres of the wall (type 0) and reflector (type 2) segments: count, size, then fill.
    const int last_node = 2 * e;  // 0-based; it carries no rooftop
    auto walk = [&](auto&& visit) {
        int node = 0;
        for (int i = 0; i < n; ++i) {
            const int c = mesh.counts[static_cast<std::size_t>(i)];
            for (int j = 1; j <= c; ++j) {
                node += 2;
                if (node == last_node)
                    continue;
                bool t0 = false, t2 = false;
                centre_lists(mesh, i, j, t0, t2);
                visit(node, t0, t2);
            }
        }
    };
    int np = 0, nq = 0;
    walk([&](int, bool t0, bool t2) {
        np += t0 ? 1 : 0;
        nq += t2 ? 1 : 0;
    });
    try {
        const std::size_t nf = static_cast<std::size_t>(n_freq);
        if (np != run.ext_n_type0_pts || run.ext_type0_val.size() != 2 * static_cast<std::size_t>(np) * nf) {
            run.ext_type0_pts.assign(2 * static_cast<std::size_t>(np), 0.0);
            run.ext_type0_val.assign(2 * static_cast<std::size_t>(np) * nf, cplx{});
        }
        if (nq != run.ext_n_type2_pts || run.ext_type2_val.size() != 2 * static_cast<std::size_t>(nq) * nf) {
            run.ext_type2_pts.assign(2 * static_cast<std::size_t>(nq), 0.0);
            run.ext_type2_val.assign(2 * static_cast<std::size_t>(nq) * nf, cplx{});
        }
    } catch (const std::bad_alloc&) {
        run.ext_n_type0_pts = run.ext_n_type2_pts = 0;
        return mm_fail(error, routine, "Insufficient memory", object);
    }
    run.ext_n_type0_pts = np;
    run.ext_n_type2_pts = nq;
    int i0 = 0, i2 = 0;
    walk([&](int node, bool t0, bool t2) {
        if (t2) {
            run.ext_type2_pts[2 * static_cast<std::size_t>(i2)] = rho[node];
            run.ext_type2_pts[2 * static_cast<std::size_t>(i2) + 1] = z[node];
            ++i2;
        }
        if (t0) {
            run.ext_type0_pts[2 * static_cast<std::size_t>(i0)] = rho[node];
            run.ext_type0_pts[2 * static_cast<std::size_t>(i0) + 1] = z[node];
            ++i0;
        }
    });
    // Made here, before a sweep's threads copy the state, so that they share one set.
    EXTERIOR_MOM_RULE_TABLES(run);
}

}  // namespace zoral

// exterior_mom.h — the horn's outside solved by the method of moments: the discretisation state
// (rooftops along the generating curve, lengths in k-units), the moment matrices, the aperture
// coupling, the joined solution and the far field of its currents.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#pragma once
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "util/linalg/work_array.h"
#include "util/thread_state.h"

namespace zoral {

// Per half-element pair (m, n <= m, at m (m + 1) / 2 + n): the shape term of its azimuthal rule
// (exterior_phi_shape_term), its phase span per unit wavenumber and its near-rule scale
// (exterior_phi_near_scale). Made from the node positions in metres, not from k-units, so that
// every frequency and every thread chooses alike.
// Every entry is written when the tables are made (some tens of megabytes for a fine outline).
struct ExteriorRuleTables {
    std::vector<double> node_rho, node_z;  // what they were made for
    WorkArray<float> shape, span;
    WorkArray<signed char> near;
};

// Process-wide state of the exterior discretisation. Sizes follow the total element count e:
// n_basis = e - 1 rooftops per current component, 2e + 1 nodes, 2e half-elements, 4(e - 1) pieces.
// Every array is indexed from 0; node i here is node i + 1 of the usual 1-based numbering.
struct EXTERIOR_STATE {
    static constexpr int EXT_GL_ORDER = 100;
    int EXT_N_BASIS = 0, EXT_N_NODES = 0, EXT_N_HALF = 0, EXT_N_PIECES = 0;
    std::vector<double> EXT_GL_NODES, EXT_GL_WEIGHTS;
    std::vector<double> EXT_APERTURE_EIG, EXT_APERTURE_NORM;  // 2g, TE and TM interleaved
    std::vector<cplx> EXT_APERTURE_VEC;                       // 2g roots of the admittances
    std::vector<cplx> EXT_APERTURE_MATRIX;                    // grow-only work, (2g)^2 at least

    // Grow-only work arrays, filled per frequency; capacities count elements.
    int EXT_CAP_NODES = 0, EXT_CAP_ENDS = 0, EXT_CAP_MATRIX = 0, EXT_CAP_HALF = 0, EXT_CAP_PIECES = 0;
    std::vector<double> EXT_KRHO, EXT_KZ;      // nodes, k-units
    std::vector<double> EXT_RHO_WL, EXT_Z_WL;  // element end nodes 3, 5, ..., in wavelengths
    // 2N x 2N, column-major, undefined until filled. The analysis uses EXT_MATRIX_K alone (the
    // joined matrix and then its factors); EXT_MATRIX_Z is grown only by EXTERIOR_MOM_MATRIX.
    WorkArray<cplx> EXT_MATRIX_K, EXT_MATRIX_Z;
    std::vector<double> EXT_KRHO_MID, EXT_KZ_MID, EXT_TAN_RHO, EXT_TAN_Z, EXT_KDL, EXT_SELF_COEF;
    std::vector<double> EXT_BASIS_INT, EXT_BASIS_STEP;  // 4 pieces per rooftop

    // The fill's choice of azimuthal rule per half-element pair, unchanged from one frequency to
    // the next; read-only once made, so that the threads of a sweep share one.
    std::shared_ptr<const ExteriorRuleTables> EXT_RULE_TABLES;
    double EXT_WAVENUMBER = 0.0;  // k of the current geometry, rad/m

    // Pair values of the matrix fill (eight complex numbers per half-element pair), kept so the
    // kernel integrals can run in parallel and be distributed afterwards in one fixed order.
    WorkArray<cplx> pair_values;
};

// The exterior state of the calling thread: the process-wide one, or a worker thread's private
// copy while an ExteriorStateThreadScope holds it.
EXTERIOR_STATE& exterior_state();

// While it lives, exterior_state() on the constructing thread returns the state given to it
// (owned by the caller); each scope restores what was current before it.
using ExteriorStateThreadScope = ThreadState<EXTERIOR_STATE>::Scope;

// While it lives, the state's moment matrices and pair values are moved out of it, so that the
// threads of a sweep copy the state without them (each frequency fills them anew); they return
// when it ends. size_matrices makes a copy's matrices at least as long (contents undefined).
class ExteriorMatricesAside {
public:
    explicit ExteriorMatricesAside(EXTERIOR_STATE& s)
        : m_state(s), m_k(std::move(s.EXT_MATRIX_K)), m_z(std::move(s.EXT_MATRIX_Z)), m_pairs(std::move(s.pair_values))
    {
    }
    ~ExteriorMatricesAside()
    {
        m_state.EXT_MATRIX_K = std::move(m_k);
        m_state.EXT_MATRIX_Z = std::move(m_z);
        m_state.pair_values = std::move(m_pairs);
    }
    ExteriorMatricesAside(const ExteriorMatricesAside&) = delete;
    ExteriorMatricesAside& operator=(const ExteriorMatricesAside&) = delete;
    void size_matrices(EXTERIOR_STATE& copy) const
    {
        copy.EXT_MATRIX_K.grow(m_k.size());
        copy.EXT_MATRIX_Z.grow(m_z.size());
    }

private:
    EXTERIOR_STATE& m_state;
    WorkArray<cplx> m_k, m_z, m_pairs;
};

// Lays out the exterior discretisation for one analysis of n_freq frequencies: nodes along the
// outline, the run record's exterior arrays, the aperture mode tables (g = modes per family at
// the aperture, run.modes_out of the last module) and the work arrays. The mesh needs at least
// one segment and at least two elements on the aperture segment. error 0, or 1 after a FATAL
// report under "EXTERIOR_MOM_INIT".
void EXTERIOR_MOM_INIT(int object, COR_HORN_MM_RUN& run, int n_freq, const HORN_EXTERIOR_MESH& mesh, int& error);

// How many aperture modes (of each family) an aperture segment of `aperture_elements` elements
// resolves, and how many elements `modes` aperture modes need. The aperture field is carried by
// the rooftops of its c1 - 1 equal elements (the last, tiny one only keeps the rim rooftop off the
// wall), and the aperture coupling samples every mode once per half-element. The highest mode,
// TM_1g, has g radial zeros over the aperture. Up to three zeros per element (a phase step of 1.5 pi
// between samples) its coupling to the rooftops holds; beyond, the samples fold it onto slower
// modes, its coupling no longer falls with its order, and every mode added moves the return loss
// with the exterior (the example horn's, at 14 and 16 GHz: within its spread of 0.1 dB up to three
// zeros per element, 0.2 to 0.4 dB off at 3.5 and whole decibels at 4 and beyond).
constexpr int kExteriorApertureZerosPerElement = 3;
int exterior_aperture_modes_resolved(int aperture_elements);
int exterior_aperture_elements_needed(int modes);

// Makes every work group at least as long as the counts need (grow-only, contents not kept).
// status 0, or non-zero when an allocation failed (that group is then empty, later ones untouched).
void EXTERIOR_MOM_WORK_ALLOC(int n_nodes, int n_basis, int n_half, int n_pieces, int& status);

// The discretisation at free-space wavenumber k (rad/m), from the run record's node positions.
void EXTERIOR_MOM_GEOMETRY(const COR_HORN_MM_RUN& run, double k);

// Makes the fill's rule tables for the run's nodes unless the state holds them already: the fill
// makes them when it first needs them, this makes them once for the copies a sweep's threads take.
// Without memory for them the fill chooses pair by pair.
void EXTERIOR_MOM_RULE_TABLES(const COR_HORN_MM_RUN& run);

// Fills EXT_MATRIX_Z (potential kernel) and EXT_MATRIX_K (gradient kernel with its Gram
// correction) for the current geometry, growing either when it is too short (std::bad_alloc when
// that fails). Row = expansion rooftop, column = testing rooftop. The kernel integrals are spread
// over the OpenMP team; the result does not depend on it. phi_order 0 lets each pair's distance
// choose its azimuthal rule (exterior_phi_order); a positive order takes that rule for every pair.
void EXTERIOR_MOM_MATRIX(int phi_order = 0);
// The same fill into EXT_MATRIX_K alone, which then holds the joined moment matrix (K - Z)^T
// (rows = testing, columns = expansion rooftop): the same numbers, to the last bit, as that
// difference of EXTERIOR_MOM_MATRIX's two, in one matrix instead of two. EXT_MATRIX_Z is left as
// it is.
void EXTERIOR_MOM_JOINED_MATRIX(int phi_order = 0);

// The six azimuthal integrals of one half-element pair over 0 < phi < pi, with
// R(phi)^2 = d2 + 4 sin^2(phi/2) rr (k-units; rr = rho_m rho_n), G = j e^{-jR}/R and
// H = G (1/R - j/R^2): ic = int G cos, icc = int G cos^2, iss = int G sin^2,
// jh = int H 2 sin^2(phi/2) cos, jcc = int H cos^2, jss = int H sin^2.
struct ExteriorPhiIntegrals {
    cplx ic, icc, iss, jh, jcc, jss;
};
// The number of points the fill uses for a pair; the error stays below 1e-12 of the integrand's
// magnitude. A Gauss-Legendre rule in phi of the smallest order of at least
// exterior_phi_wanted_order(shape term, phase span), from 4 points for far pairs up to
// EXT_GL_ORDER for the nearest ones; the shape term depends on d2 / rr alone (-infinity on the
// axis, +infinity for d2 = 0) and the phase span is sqrt(d2 + 4 rr) - sqrt(d2). Where it is
// fewer points, a rule under a map that crowds the points towards phi = 0 (near pairs; its scale
// from exterior_phi_near_scale, which depends on d2 / rr alone, -1 for none). A pair that needs
// more than EXT_GL_ORDER points takes the EXT_GL_ORDER-point rule in phi.
int exterior_phi_order(double d2, double rr);
double exterior_phi_shape_term(double d2, double rr);
double exterior_phi_wanted_order(double shape_term, double span);
int exterior_phi_near_scale(double d2, double rr);
// Both of a pair's terms at once (the rule tables hold them for every pair of an outline).
void exterior_phi_pair_terms(double d2, double rr, double& shape_term, int& near_scale);
// The terms of four pairs (d2[i], rr[i]) at once. Where the processor has AVX2 the logarithms
// come from glibc's vector math library, within a few units in the last place of the scalar ones
// (the rule tables keep the terms in single precision); pairs on the axis or at zero distance, and
// other processors, take exterior_phi_pair_terms.
void exterior_phi_pair_terms4(const double* d2, const double* rr, double* shape_term, int* near_scale);
// The integrals with the rule exterior_phi_order would choose for these terms.
ExteriorPhiIntegrals exterior_phi_integrals_of(double d2, double rr, double shape_term, double span, int near_scale);
// The integrals with an order-point Gauss-Legendre rule in phi; order <= 0 takes the rule
// exterior_phi_order chooses.
ExteriorPhiIntegrals exterior_phi_integrals(double d2, double rr, int order = 0);

// Projection of the 2g aperture modes onto the first n_ap rooftops: coupling (2g x 2n_ap,
// column-major) and EXT_APERTURE_VEC (root of each mode's normalised admittance). ka = k times
// the aperture radius; one = 1.
void EXTERIOR_APERTURE_COUPLING(double one, double ka, int n_ap, int g, cplx* coupling);

// The 1/rho-weighted tridiagonal Gram matrix of rooftops 1..n (vectors of at least n entries).
// mode 1: assemble only (diag, off and mult = off-diagonal). mode > 1: also factorise without
// pivoting and solve T x = b (b and x may be the same vector).
void EXTERIOR_GRAM_TRIDIAG(int n, double* off, double* mult, double* diag, const cplx* b, cplx* x, int mode);
// Solves T x = b again with the factors of a preceding EXTERIOR_GRAM_TRIDIAG of mode > 1.
void EXTERIOR_TRIDIAG_SOLVE(int n, const double* off, const double* mult, const double* diag, const cplx* b, cplx* x);

// Joins the outside to the interior for frequency column ifreq (1-based) at wavenumber k, after
// SCAT_MATRIX for the same frequency: replaces the reflection coefficient, the backward aperture
// amplitudes, and stores the exterior currents and basis-centre values. status 0, or 1 after a
// FATAL report under "EXTERIOR_MOM" ("Could not solve linear system of equations",
// "Breaked by user", or a reflection of more power than the excited mode feeds in, which no
// passive horn gives: kPassiveExcess). EXTERIOR_MOM_PREPARE followed by EXTERIOR_MOM_JOIN.
void EXTERIOR_MOM(int object, COR_HORN_MM_RUN& run, int ifreq, double k, const HORN_EXTERIOR_MESH& mesh, int& status);

// The work of one frequency's exterior solution (moment matrix, its factors, the outside's
// aperture admittance and the joined system). Each thread has its own; a thread that prepares
// another thread's frequency takes that thread's work (and exterior state) through scopes.
struct ExteriorSolutionWork;
ExteriorSolutionWork& exterior_solution_work();
using ExteriorSolutionWorkScope = ThreadState<ExteriorSolutionWork>::Scope;

// The half of EXTERIOR_MOM that does not need the interior: the moment matrix at wavenumber k,
// its factorisation and the outside's admittance seen from the aperture rooftops, left in the
// calling thread's exterior state and solution work (EXT_MATRIX_K then holds the joined matrix's
// LU factors, with which the join multiplies by the matrix again; the solutions are kept in the
// work). It reads the run record's exterior nodes and mode counts,
// writes neither the run record nor the core, and reports nothing, so it may run on another thread
// beside SCAT_MATRIX of the same frequency. "" or the failure text.
std::string EXTERIOR_MOM_PREPARE(const COR_HORN_MM_RUN& run, double k, const HORN_EXTERIOR_MESH& mesh);

// The other half, on the thread whose core holds the frequency's interior matrix: `prepared` is
// what EXTERIOR_MOM_PREPARE returned for this frequency into this thread's state and work (a
// failure is reported here), or null to prepare first. label: the frequency as the progress lines
// head it, for the report of a reflection refused.
void EXTERIOR_MOM_JOIN(int object, COR_HORN_MM_RUN& run, int ifreq, double k, const HORN_EXTERIOR_MESH& mesh,
                       const std::string* prepared, int& status, const std::string& label = {});

// Adds the theta and phi pattern functions radiated by the exterior currents of frequency column
// f (1-based) at wavenumber k to rows 0 and 1 of pattern (3 x m, column-major). status 0, or 1
// after a FATAL report (pattern unchanged).
void EXTERIOR_MOM_FF(const COR_HORN_MM_RUN& run, int f, double k, int m, const double* sin_theta,
                     const double* cos_theta, cplx* pattern, int& status);

}  // namespace zoral

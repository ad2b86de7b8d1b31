// Rules of the bounded least-squares family worked out by hand on linear models: the model
// minimiser's trust-box widths, acceptance and retreat; the main iteration's first box and its
// trace; the constrained layer without constraints; the column scales of the bounded layer; and
// the core's debug listings, options and iteration limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "optim/bounded_lsq.h"
#include "optim/nonlinear_lsq.h"

namespace {

constexpr double kHuge = 1.7976931348623157E+308;

// ---- the model minimiser -------------------------------------------------------------------

// Drives DQEDIP on n variables with m residual rows and mcon constraint rows; the caller supplies
// the model as (gradients, values) of each residual row and (coefficients, shift) of each
// constraint row.
struct Subproblem {
    int m, n, mcon, ld;
    std::vector<int> ind, iw, inds;
    std::vector<double> bl, bu, x, fjv, rw, dx, xb, b, bref, lb, ub, rdata;
    double fb = 0;
    int istate = 0;

    Subproblem(int m_, int n_, int mcon_, std::vector<double> x0, std::vector<int> ind_, std::vector<double> bl_,
               std::vector<double> bu_)
        : m(m_),
          n(n_),
          mcon(mcon_),
          ld(mcon_ + std::max(m_, n_)),
          ind(std::move(ind_)),
          iw(2 * (n_ + mcon_)),
          inds(n_ + mcon_),
          bl(std::move(bl_)),
          bu(std::move(bu_)),
          x(std::move(x0)),
          fjv(static_cast<std::size_t>(ld) * (n_ + mcon_ + 1)),
          rw(6 * n_ + 5 * mcon_),
          dx(2 * (n_ + mcon_) + 2),
          xb(n_),
          b(n_),
          bref(n_),
          lb(n_ + mcon_),
          ub(n_ + mcon_)
    {
    }
    // The routine keeps its state between calls: leave it fresh for the next subproblem.
    ~Subproblem()
    {
        for (int k = 0; k < 100 && istate == 1; ++k) {
            std::fill(fjv.begin(), fjv.end(), 0.0);
            call({99});
        }
    }
    Subproblem(const Subproblem&) = delete;
    Subproblem& operator=(const Subproblem&) = delete;
    // rows: for each row its n gradient entries then its value (constraint rows first).
    void model(const std::vector<std::vector<double>>& rows)
    {
        std::fill(fjv.begin(), fjv.end(), 0.0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (int j = 0; j <= n; ++j)
                fjv[i + static_cast<std::size_t>(j) * ld] = rows[i][j];
    }
    void call(std::vector<int> iopt)
    {
        zoral::DQEDIP(m, n, mcon, ind.data(), bl.data(), bu.data(), x.data(), fjv.data(), ld, fb, istate, iopt, rdata,
                      iw.data(), rw.data(), dx.data(), xb.data(), b.data(), bref.data(), lb.data(), ub.data(),
                      inds.data());
    }
};

// r = (x1 - 10, x2 - 3) from (2, 0). The start is accepted: widths -x where x is not 0, and
// -FC/|column| = -sqrt(73) for the variable at 0. The first step reaches the favoured edge -2 in
// x1 (its width doubles) and the optimum -3 in x2. At (4, 3) the model equals its prediction, so
// the re-centring takes AL = GAM = 256, GAM 384, BB = 1.5 AL * 0.5 = 192, the reference widths
// shrunk by the factor 2^(-1/2) of the doubled width; the next step lands on the optimum (10, 3),
// where the model residual 0 stops the subproblem.
TEST(LsqSubproblemRules, WidthsFromTheStartAndTheFirstRecentring)
{
    Subproblem s(2, 2, 0, {2, 0}, {4, 4}, {0, 0}, {0, 0});
    auto linear_at = [&] { s.model({{1, 0, s.x[0] - 10}, {0, 1, s.x[1] - 3}}); };
    s.call({99});
    EXPECT_EQ(s.istate, 1);
    EXPECT_EQ(s.x, (std::vector<double>{2, 0}));
    EXPECT_EQ(s.fb, kHuge);

    linear_at();
    s.call({99});
    const double fc1 = std::sqrt(73.0);
    EXPECT_EQ(s.istate, 1);
    EXPECT_DOUBLE_EQ(s.fb, fc1);
    EXPECT_DOUBLE_EQ(s.bref[0], -2.0);
    EXPECT_DOUBLE_EQ(s.bref[1], -fc1);
    EXPECT_EQ(s.xb, (std::vector<double>{2, 0}));
    EXPECT_DOUBLE_EQ(s.dx[0], -2.0);
    EXPECT_NEAR(s.dx[1], -3.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.b[0], -4.0);  // the step used the whole favoured width: doubled
    EXPECT_DOUBLE_EQ(s.b[1], -fc1);  // more than a quarter used: kept, sign of the step
    EXPECT_DOUBLE_EQ(s.x[0], 4.0);
    EXPECT_NEAR(s.x[1], 3.0, 1e-12);

    linear_at();
    s.call({99});
    EXPECT_EQ(s.istate, 1);
    EXPECT_DOUBLE_EQ(s.fb, 6.0);
    const double g = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(s.bref[0], 192.0 * -2.0 - 256.0 * g * 2.0, 1e-9);
    EXPECT_NEAR(s.bref[1], 192.0 * -3.0 - 256.0 * g * fc1, 1e-9);
    EXPECT_NEAR(s.xb[0], 4.0, 1e-12);
    EXPECT_NEAR(s.x[0], 10.0, 1e-9);
    EXPECT_NEAR(s.x[1], 3.0, 1e-9);

    linear_at();
    const std::vector<double> at = s.x;
    s.call({99});
    EXPECT_EQ(s.istate, 2);
    EXPECT_EQ(s.x, at);
}

// The trace of the first step of the model above: the record of the point, then the vectors it
// was computed from (X, XB, B) and those it produced (DX and its bounds LB, UB).
TEST(LsqSubproblemRules, TraceOfAStep)
{
    Subproblem s(2, 2, 0, {2, 0}, {4, 4}, {0, 0}, {0, 0});
    s.call({1, 1, 99});
    s.model({{1, 0, s.x[0] - 10}, {0, 1, s.x[1] - 3}});
    testing::internal::CaptureStdout();
    s.call({1, 1, 99});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "0+ITER.=  1 FC=8.5440D+00 PV=6.0000D+00 K=   1 KL=   0 FB=8.5440D+00\n"
              "            AL=    1.0000D+00 BB=    5.0000D-01\n"
              "  +X  2.0000D+00  0.0000D+00\n"
              " +XB  2.0000D+00  0.0000D+00\n"
              " +DX -2.0000D+00 -3.0000D+00\n"
              " + B -2.0000D+00 -8.5440D+00\n"
              " +LB -2.0000D+00 -8.5440D+00\n"
              " +UB  1.8750D+00  8.0100D+00\n"
              " +///END OF ITERATION.///\n");
}

TEST(LsqSubproblemRules, WidthOfAVariableAtZeroWithAZeroColumn)
{
    // r1 = x1 - 10, r2 = 5 whatever x2 is: FC = sqrt(125); x1 gets -FC/1, x2 (zero column) -1.
    Subproblem s(2, 2, 0, {0, 0}, {4, 4}, {0, 0}, {0, 0});
    s.call({99});
    s.model({{1, 0, -10}, {0, 0, 5}});
    s.call({99});
    EXPECT_EQ(s.istate, 1);
    EXPECT_DOUBLE_EQ(s.bref[0], -std::sqrt(125.0));
    EXPECT_DOUBLE_EQ(s.bref[1], -1.0);
}

TEST(LsqSubproblemRules, SmallResidualAtTheStart)
{
    // Without constraints the exact start stops at once with 2 and X unchanged.
    Subproblem free(1, 1, 0, {10}, {4}, {0}, {0});
    free.call({99});
    free.model({{1, 0}});
    free.call({99});
    EXPECT_EQ(free.istate, 2);
    EXPECT_EQ(free.x[0], 10.0);
    // With a constraint row that test waits for the second point: the zero step ends it with 5.
    Subproblem con(1, 1, 1, {10}, {4, 4}, {0, 0}, {0, 0});
    con.call({99});
    con.model({{1, 0}, {1, 0}});
    con.call({99});
    EXPECT_EQ(con.istate, 5);
    EXPECT_EQ(con.x[0], 10.0);
}

// From x = 1 on r = x - 10 the first step goes to the edge 2 of the box [0.0625, 2]. A model that
// is far worse there is refused without constraints (the base stays at 1, FB at 9), but taken
// as the second point when a constraint row is present (the base moves to 2, FB to 100).
TEST(LsqSubproblemRules, SecondPointIsTakenWithConstraints)
{
    for (int mcon : {0, 1}) {
        SCOPED_TRACE(mcon);
        Subproblem s(1, 1, mcon, {1}, {4, 4}, {0, 0}, {0, 0});
        auto rows = [&](double value) {
            std::vector<std::vector<double>> r;
            if (mcon == 1)
                r.push_back({1, 0});  // x itself, unbounded (indicator 4)
            r.push_back({1, value});
            return r;
        };
        s.call({99});
        s.model(rows(s.x[0] - 10));
        s.call({99});
        ASSERT_EQ(s.istate, 1);
        EXPECT_DOUBLE_EQ(s.x[0], 2.0);
        s.model(rows(100));
        s.call({99});
        EXPECT_EQ(s.istate, 1);
        EXPECT_DOUBLE_EQ(s.xb[0], mcon == 0 ? 1.0 : 2.0);
        EXPECT_DOUBLE_EQ(s.fb, mcon == 0 ? 9.0 : 100.0);
    }
}

// From x = 100 the box is [-100, 93.75] in the step (width -100). Case "bound": r = x - 10 with
// x >= 60 stops the step of 40 at the variable's own bound, which does not count as use of the
// box (UMAX 0). Case "free": r = x - 60 takes the same step freely, using 0.4/0.9375 of the box.
// A far worse model at 60 then shrinks the kept width 100 by max(min(GFAC AL, UMAX), 0.1).
TEST(LsqSubproblemRules, StepStoppedByItsOwnBoundDoesNotUseTheBox)
{
    struct Case {
        const char* what;
        int ind;
        double target, width;
    };
    const Case cases[] = {{"bound", 1, 10, 100 * 0.1}, {"free", 4, 60, 100 * 0.4 / 0.9375}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subproblem s(1, 1, 0, {100}, {c.ind}, {60}, {0});
        s.call({99});
        s.model({{1, s.x[0] - c.target}});
        s.call({99});
        ASSERT_EQ(s.istate, 1);
        EXPECT_NEAR(s.x[0], 60.0, 1e-12);
        EXPECT_NEAR(s.b[0], 100.0, 1e-12);
        s.model({{1, 1000}});
        s.call({99});
        EXPECT_NEAR(s.bref[0], c.width, 1e-12);
        // At its bound the variable has no room left in the direction the model asks for: the
        // zero step ends the subproblem.
        EXPECT_EQ(s.istate, c.ind == 1 ? 5 : 1);
    }
}

// A small step relative to the point (XTOL 0.5) inside the box ends the subproblem with 6 at the
// moved point, which the caller never evaluated: on r = x - 10 from 9.9 the first step reaches
// 10; there the caller's model says r = 0.05 (slope 1), whose minimiser 9.95 is returned.
TEST(LsqSubproblemRules, SmallRelativeStepReturnsTheMovedPoint)
{
    Subproblem s(1, 1, 0, {9.9}, {4}, {0}, {0});
    s.rdata = {0.5};
    s.call({5, 1, 99});
    s.model({{1, s.x[0] - 10}});
    s.call({5, 1, 99});
    ASSERT_EQ(s.istate, 1);
    EXPECT_NEAR(s.x[0], 10.0, 1e-12);
    s.model({{1, 0.05}});
    s.call({5, 1, 99});
    EXPECT_EQ(s.istate, 6);
    EXPECT_NEAR(s.x[0], 9.95, 1e-12);
    EXPECT_DOUBLE_EQ(s.fb, 0.05);
}

TEST(LsqSubproblemRules, SkippedOptions)
{
    // -3 skips the reference widths with their index; 3 takes them.
    for (int key : {-3, 3}) {
        SCOPED_TRACE(key);
        Subproblem s(1, 1, 0, {2}, {4}, {0}, {0});
        s.rdata = {5.0};
        s.call({key, 1, 99});
        s.model({{1, s.x[0] - 10}});
        s.call({key, 1, 99});
        EXPECT_DOUBLE_EQ(s.bref[0], key < 0 ? -2.0 : 5.0);
    }
    // -99 is stepped over alone: the limit after it still holds.
    Subproblem s(1, 1, 0, {2}, {4}, {0}, {0});
    s.call({-99, 2, 1, 99});
    s.model({{1, s.x[0] - 10}});
    s.call({-99, 2, 1, 99});
    EXPECT_EQ(s.istate, 7);
}

// ---- the main iteration --------------------------------------------------------------------

struct Traced {
    std::vector<double> x;
    double fb = 0;
    int icode = 0;
    std::vector<std::vector<double>> points;
    std::string out;
};

using Fill = std::function<void(const double* x, double* fjv, int ld, int call, int& icode)>;

Traced run_traced(int m, int n, std::vector<double> x0, const Fill& fill, std::vector<int> iopt)
{
    Traced r;
    r.x = std::move(x0);
    std::vector<int> ind(n, 4), iwa(600);
    std::vector<double> b(n), fjv(static_cast<std::size_t>(m) * (n + 1)), wa(6000), rdata{1e-10, 1e-10, 1e-10};
    iwa[0] = 6000, iwa[1] = 600;
    zoral::DqedEvaluator ev = [&](double* x, double* f, int ld, int& icode, std::span<int>, std::span<const double>) {
        r.points.emplace_back(x, x + n);
        fill(x, f, ld, static_cast<int>(r.points.size()), icode);
    };
    testing::internal::CaptureStdout();
    zoral::DQED(ev, m, n, 0, ind.data(), b.data(), b.data(), r.x.data(), fjv.data(), m, r.fb, r.icode, iopt, rdata, iwa,
                wa);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

double parse_d(const std::string& token)
{
    std::string t = token;
    for (char& ch : t)
        if (ch == 'D')
            ch = 'E';
    return std::strtod(t.c_str(), nullptr);
}

// The value after `label` in the nth (1-based) iteration record of the trace.
double record_value(const std::string& out, int nth, const std::string& label)
{
    std::size_t at = 0;
    for (int k = 0; k < nth; ++k) {
        at = out.find("0ITER.=", k == 0 ? 0 : at + 1);
        if (at == std::string::npos)
            return NAN;
    }
    const std::size_t p = out.find(label, at);
    if (p == std::string::npos)
        return NAN;
    std::istringstream in(out.substr(p + label.size(), 40));
    std::string token;
    in >> token;
    return parse_d(token);
}

// The values of the vector record with `label` (its line and the continuation lines that start
// with four blanks) in the nth iteration record.
std::vector<double> record_vector(const std::string& out, int nth, const std::string& label)
{
    std::size_t at = 0;
    for (int k = 0; k < nth; ++k)
        at = out.find("0ITER.=", k == 0 ? 0 : at + 1);
    std::vector<double> v;
    std::size_t p = at == std::string::npos ? at : out.find("\n" + label, at);
    if (p == std::string::npos)
        return v;
    std::istringstream in(out.substr(p + 1 + label.size()));
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        if (!first && line.rfind("    ", 0) != 0)
            break;
        std::istringstream fields(line);
        for (std::string token; fields >> token;)
            v.push_back(parse_d(token));
    }
    return v;
}

// r = (x1 - 100, x2 - 4, 7) from (3, 0, 0). The first evaluation is accepted with AL 1, BB 0.5;
// the widths are -x1 = -3, -FC/1 for x2 at 0 (FC = sqrt(97^2 + 16 + 49)) and -1 for x3, whose
// column is zero. The first step can at most double x1, reaches x2's optimum and leaves x3.
TEST(LsqMainIterationRules, FirstBoxFromTheStartingPoint)
{
    const Fill fill = [](const double* x, double* f, int ld, int, int&) {
        for (int i = 0; i < 3 * 4; ++i)
            f[(i % 4) * ld + i / 4] = 0.0;
        f[0] = 1, f[3 * ld] = x[0] - 100;
        f[1 + ld] = 1, f[1 + 3 * ld] = x[1] - 4;
        f[2 + 3 * ld] = 7;
    };
    const Traced r = run_traced(3, 3, {3, 0, 0}, fill, {1, 1, 4, 1, 5, 2, 6, 3, 2, 3, 99});
    ASSERT_GE(r.points.size(), 2u);
    EXPECT_EQ(r.points[0], (std::vector<double>{3, 0, 0}));
    EXPECT_NEAR(r.points[1][0], 6.0, 1e-12);
    EXPECT_NEAR(r.points[1][1], 4.0, 1e-9);
    EXPECT_EQ(r.points[1][2], 0.0);
    EXPECT_EQ(record_value(r.out, 1, " AL="), 1.0);
    EXPECT_EQ(record_value(r.out, 1, " BB="), 0.5);
    const double fc = std::sqrt(97.0 * 97.0 + 16 + 49);
    EXPECT_NEAR(record_value(r.out, 1, " FC="), fc, 1e-4 * fc);
    const std::vector<double> box = record_vector(r.out, 1, "  B=");
    ASSERT_EQ(box.size(), 3u) << r.out;
    EXPECT_EQ(box[0], -3.0);
    EXPECT_NEAR(box[1], -fc, 1e-5 * fc);
    EXPECT_EQ(box[2], -1.0);
    // The whole first record: PV = |(-97 + 3, -4 + 4, 7)| = sqrt(8885), RC = 4 PV / the largest
    // double, |J^T F| = |(-97, -4, 0)|; three calls of the model minimiser: the request at the
    // start, the one step, and the stop at that step, where the linear model is exact.
    const std::size_t from = r.out.find("0ITER.=   1");
    const std::size_t to = r.out.find("///END OF ITERATION.///\n", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(r.out.substr(from, to + 24 - from),
              "0ITER.=   1 FC=  9.7334D+01 PV=  9.4260D+01 RC=  2.0974-306 J**T*F=  9.7082D+01 K=   1 KL=   0\n"
              " FB=  9.7334D+01 AL=  1.0000D+00 BB=  5.0000D-01\n"
              " INNER ITERATIONS =   3 USE QUAD. MODEL?= F NUM. OF TERMS =   0\n"
              "  X=  3.0000D+00  0.0000D+00  0.0000D+00\n"
              " DX= -3.0000D+00 -4.0000D+00  0.0000D+00\n"
              "  B= -3.0000D+00 -9.7334D+01 -1.0000D+00\n"
              " LB= -3.0000D+00 -9.7334D+01 -1.0000D+00\n"
              " UB=  2.8125D+00  9.1251D+01  9.3750D-01\n"
              " ///END OF ITERATION.///\n");
}

void rosenbrock(const double* x, double* f, int ld)
{
    f[0 + 2 * ld] = 10 * (x[1] - x[0] * x[0]), f[0] = -20 * x[0], f[0 + ld] = 10;
    f[1 + 2 * ld] = 1 - x[0], f[1] = -1, f[1 + ld] = 0;
}

TEST(LsqMainIterationRules, ExactStartStopsAtOnce)
{
    const Traced r =
        run_traced(2, 2, {1, 1}, [](const double* x, double* f, int ld, int, int&) { rosenbrock(x, f, ld); }, {99});
    EXPECT_EQ(r.icode, 2);
    EXPECT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.fb, 0.0);
}

// With the linear model only the history never holds an earlier point: no fit, no quadratic
// terms. Without it the fit is printed once earlier points exist.
TEST(LsqMainIterationRules, LinearModelKeepsNoHistory)
{
    const Fill fill = [](const double* x, double* f, int ld, int, int&) { rosenbrock(x, f, ld); };
    const Traced lin = run_traced(2, 2, {-1.2, 1}, fill, {1, 1, 14, 1, 2, 200, 99});
    EXPECT_EQ(lin.out.find("RATIO OF Z TERM"), std::string::npos);
    EXPECT_EQ(lin.out.find("PAST MOVE NUMBER"), std::string::npos);
    EXPECT_EQ(lin.out.find("RCOND FROM DGECO"), std::string::npos);
    EXPECT_EQ(lin.out.find(" USE QUAD. MODEL?= T"), std::string::npos);
    EXPECT_NE(lin.out.find(" NUM. OF TERMS =   0"), std::string::npos);
    EXPECT_NEAR(lin.x[0], 1.0, 1e-5);
    EXPECT_NEAR(lin.x[1], 1.0, 1e-5);
    const Traced quad = run_traced(2, 2, {-1.2, 1}, fill, {1, 1, 2, 200, 99});
    EXPECT_NE(quad.out.find(" RATIO OF Z TERM TO PAST DF NORM"), std::string::npos);
    EXPECT_NE(quad.out.find(" RCOND FROM DGECO() = "), std::string::npos);
}

// r = x - (10, 10) from (1, 1): every point lies on the diagonal, so the two stored steps are
// parallel (cosine 1) and the older one is dropped before the fit, which then has one step only
// (one condition estimate, 1). Kept, the two steps would make a singular fit first (estimate 0).
TEST(LsqMainIterationRules, ParallelStepsLeaveTheNewerOnly)
{
    const Fill fill = [](const double* x, double* f, int ld, int, int&) {
        f[0] = 1, f[ld] = 0, f[2 * ld] = x[0] - 10;
        f[1] = 0, f[1 + ld] = 1, f[1 + 2 * ld] = x[1] - 10;
    };
    const Traced r = run_traced(2, 2, {1, 1}, fill, {1, 1, 4, 1, 5, 2, 6, 3, 2, 50, 99});
    EXPECT_NEAR(r.x[0], 10.0, 1e-8);
    EXPECT_NEAR(r.x[1], 10.0, 1e-8);
    int pruned = 0;
    for (std::size_t p = r.out.find(" PAST MOVE NUMBER"); p != std::string::npos;
         p = r.out.find(" PAST MOVE NUMBER", p + 1)) {
        ++pruned;
        const std::size_t eol = r.out.find('\n', p);
        EXPECT_EQ(r.out.substr(p, eol - p), " PAST MOVE NUMBER, COSINE OF MOVE     1  1.0000D+00");
        const std::size_t next = r.out.find("0ITER.=", p);
        const std::string fit = r.out.substr(p, next - p);
        const std::size_t rcond = fit.find(" RCOND FROM DGECO()");
        ASSERT_NE(rcond, std::string::npos) << fit;
        EXPECT_EQ(fit.substr(rcond, fit.find('\n', rcond) - rcond), " RCOND FROM DGECO() =   1.0000D+00");
        EXPECT_EQ(fit.find("RCOND", rcond + 2), std::string::npos) << fit;
    }
    EXPECT_GE(pruned, 1) << r.out;

    // The first step used both widths -1 whole: each doubled and GFAC became 2^(-1/2) twice over,
    // 1/2. Accepting the new point then shrinks the reference widths to -1/2; the model is exact
    // (ratio of the defect 1), so AL = (256 q + 1)/(q + 1) with q = 0.25/255, BB = 1.5 AL * 0.5,
    // and re-centring on the step -1 gives the widths BB * -1 - AL/2 = -1.25 AL.
    const double q = 0.25 / 255.0, al = (256.0 * q + 1.0) / (q + 1.0);
    EXPECT_NEAR(record_value(r.out, 2, " AL="), al, 1e-4);
    EXPECT_NEAR(record_value(r.out, 2, " BB="), 0.75 * al, 1e-4);
    const std::vector<double> box = record_vector(r.out, 2, "  B=");
    ASSERT_EQ(box.size(), 2u) << r.out;
    EXPECT_NEAR(box[0], -1.25 * al, 1e-4);
    EXPECT_NEAR(box[1], -1.25 * al, 1e-4);
}

// The evaluator cannot evaluate the second point (99): every residual takes the previous norm, so
// FC grows by sqrt(2); FB stays; the quadratic model is not used there; the run still solves.
TEST(LsqMainIterationRules, UnevaluablePointKeepsTheBest)
{
    const Fill fill = [](const double* x, double* f, int ld, int call, int& icode) {
        rosenbrock(x, f, ld);
        if (call == 2)
            icode = 99;
    };
    const Traced r = run_traced(2, 2, {-1.2, 1}, fill, {1, 1, 4, 1, 5, 2, 6, 3, 2, 200, 99});
    const double fc1 = std::hypot(10 * (1 - 1.44), 2.2);
    EXPECT_NEAR(record_value(r.out, 1, " FC="), fc1, 1e-4 * fc1);
    EXPECT_NEAR(record_value(r.out, 2, " FC="), std::sqrt(2.0) * fc1, 1e-4 * fc1);
    EXPECT_NEAR(record_value(r.out, 2, " FB="), fc1, 1e-4 * fc1);
    const std::size_t second = r.out.find("0ITER.=   2");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(r.out.find(" USE QUAD. MODEL?= F", second), std::string::npos);
    EXPECT_LT(r.out.find(" USE QUAD. MODEL?= F", second), r.out.find("0ITER.=   3"));
    EXPECT_GE(r.icode, 2);
    EXPECT_LE(r.icode, 7);
    EXPECT_NEAR(r.x[0], 1.0, 1e-5);
    EXPECT_NEAR(r.x[1], 1.0, 1e-5);
}

// ---- the constrained layer without constraints ---------------------------------------------

// E = [[1, 0, 0], [0, 1, 0], [1, 1, 0]], f = (1, 2, 4): the third column is zero. Without
// constraint rows the problem is the bounded one in x alone: (4/3, 7/3), |r| = 1/sqrt(3)
// unweighted; the projection does not run, so CNSNRM keeps its value; the zero column gets the
// nominal scale factor 1; success is 0, not the size of the basis.
TEST(LsqConstrainedRules, NoConstraintRows)
{
    const int mdw = 3, ncols = 3;
    std::vector<double> w{1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 2, 4}, x(2 * ncols + 2, 0.0), bl(3), bu(3), rw(6 * ncols);
    std::vector<int> ind{4, 4, 4}, iw(2 * ncols), iopt{99};
    int mrows = 3, kstat = 99;
    double cnsnrm = -7, resnrm = -1;
    zoral::DBOCLS(w.data(), mdw, 0, mrows, ncols, bl.data(), bu.data(), ind.data(), iopt, x, cnsnrm, resnrm, kstat,
                  rw.data(), iw.data());
    EXPECT_EQ(kstat, 0);
    EXPECT_NEAR(x[0], 4.0 / 3.0, 1e-8);
    EXPECT_NEAR(x[1], 7.0 / 3.0, 1e-8);
    EXPECT_NEAR(resnrm, 1.0 / std::sqrt(3.0), 1e-10);
    EXPECT_EQ(cnsnrm, -7.0);
    EXPECT_EQ(x[ncols + 2], 1.0);
}

// ---- the bounded layer's column scales -----------------------------------------------------

// E = [[2, 0, 0], [0, 3, 0], [2, 3, 0]], f = (1, 2, 4): least squares (2/3, 7/9) with |r| =
// 1/sqrt(3). Scale rule 1 divides by the largest entry (1/2, 1/3), rule 2 by the column norm
// (1/sqrt(8), 1/sqrt(18)), rule 3 by nothing; a zero column always gets 1.
TEST(LsqBoundedRules, ColumnScalesByOption)
{
    const std::vector<double> s1{0.5, 1.0 / 3.0, 1.0}, s2{1 / std::sqrt(8.0), 1 / std::sqrt(18.0), 1.0},
        s3{1.0, 1.0, 1.0};
    struct Case {
        const char* what;
        std::vector<int> iopt;
        int idbols;
        const std::vector<double>* scales;
    };
    const Case cases[] = {
        {"list only 99: the shared default 1", {99}, 1, &s1},
        {"list only 99: the shared default 2", {99}, 2, &s2},
        {"rule 2", {3, 2, 99}, 1, &s2},
        {"rule 3", {3, 3, 99}, 1, &s3},
        {"7 after 3 resets to 1", {3, 2, 7, 99}, 1, &s1},
        {"3 after 7 overrides it", {7, 3, 2, 99}, 1, &s2},
        {"-99 stepped over", {-99, 3, 2, 99}, 1, &s2},
    };
    const zoral::BolswtBlock saved = zoral::BOLSWT();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> w{2, 0, 2, 0, 3, 3, 0, 0, 0, 1, 2, 4}, x(3), bl(3), bu(3), rw(15);
        std::vector<int> ind{4, 4, 4}, iw(6), iopt = c.iopt;
        int mrows = 3, kstat = 99;
        double resnrm = -1;
        zoral::BOLSWT().idbols = c.idbols;
        zoral::DBOLS(w.data(), 3, mrows, 3, bl.data(), bu.data(), ind.data(), iopt, x, resnrm, kstat, rw.data(),
                     iw.data());
        zoral::BOLSWT() = saved;
        EXPECT_GE(kstat, 2);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(std::fabs(rw[j]), (*c.scales)[j], 1e-15) << j;
        EXPECT_NEAR(x[0], 2.0 / 3.0, 1e-13);
        EXPECT_NEAR(x[1], 7.0 / 9.0, 1e-13);
        EXPECT_NEAR(resnrm, 1.0 / std::sqrt(3.0), 1e-13);
    }
}

// Equal bounds fix a variable: x1 = 0.5, and x2 is the best fit of (2, 3.5) alone, 2.75.
TEST(LsqBoundedRules, EqualBoundsAreAccepted)
{
    std::vector<double> w{1, 0, 1, 0, 1, 1, 1, 2, 4}, x(2), bl{0.5, 0}, bu{0.5, 0}, rw(10);
    std::vector<int> ind{3, 4}, iw(4), iopt{99};
    int mrows = 3, kstat = 99;
    double resnrm = -1;
    zoral::DBOLS(w.data(), 3, mrows, 2, bl.data(), bu.data(), ind.data(), iopt, x, resnrm, kstat, rw.data(), iw.data());
    EXPECT_GE(kstat, 0);
    EXPECT_EQ(x[0], 0.5);
    EXPECT_NEAR(x[1], 2.75, 1e-14);
    EXPECT_NEAR(resnrm, std::sqrt(0.25 + 0.5625 + 0.5625), 1e-14);
}

// ---- the core ------------------------------------------------------------------------------

std::vector<double> example_w() { return {1, 0, 1, 0, 1, 1, 1, 2, 4}; }

struct CoreRun {
    std::vector<double> x;
    std::vector<int> ipolar;
    double resnrm = -1;
    int kstat = 99;
};

CoreRun core(std::vector<int> ind, std::vector<double> bl, std::vector<double> bu, std::vector<int> iopt,
             std::vector<double> extra = {})
{
    CoreRun r;
    std::vector<double> w = example_w(), rw(2), grad(2), cscale(2, 1.0);
    std::vector<int> iorder{1, 2};
    r.x.assign(2, 0.0);
    r.x.insert(r.x.end(), extra.begin(), extra.end());
    r.ipolar.assign(2, 1);
    zoral::DBOLSM(w.data(), 3, 3, 2, bl.data(), bu.data(), ind.data(), iopt, r.x, r.resnrm, r.kstat, rw.data(),
                  grad.data(), cscale.data(), iorder.data(), r.ipolar.data());
    return r;
}

TEST(LsqCoreRules, ToleranceOptionsKeepTheSolution)
{
    // A rank tolerance below the machine precision stays in force (a warning only); the blow-up
    // tolerance is checked and kept but does not steer the method.
    for (const std::vector<int>& iopt : {std::vector<int>{2, 1, 99}, {3, 1, 99}}) {
        const CoreRun r = core({4, 4}, {0, 0}, {0, 0}, iopt, {iopt[0] == 2 ? 1e-20 : 0.5});
        EXPECT_EQ(r.kstat, 2);
        EXPECT_NEAR(r.x[0], 4.0 / 3.0, 1e-14);
        EXPECT_NEAR(r.x[1], 7.0 / 3.0, 1e-14);
    }
}

TEST(LsqCoreRules, UpperBoundsLeaveEvenPolarities)
{
    // Both in [0, 1]: the free optimum (4/3, 7/3) is beyond both upper bounds.
    const CoreRun r = core({3, 3}, {0, 0}, {1, 1}, {99});
    EXPECT_EQ(r.x[0], 1.0);
    EXPECT_EQ(r.x[1], 1.0);
    EXPECT_EQ(r.ipolar[0] % 2, 0);
    EXPECT_EQ(r.ipolar[1] % 2, 0);
}

TEST(LsqCoreRules, IterationLimitReturnsTheFirstIterate)
{
    // The first iteration brings in column 1 (the columns tie in length; the first wins): the fit
    // of f by column 1 alone, x1 = (1 + 4)/2, residual (-1.5, 2, 1.5).
    const CoreRun r = core({4, 4}, {0, 0}, {0, 0}, {4, 1, 99});
    EXPECT_EQ(r.kstat, -22);
    EXPECT_NEAR(r.x[0], 2.5, 1e-14);
    EXPECT_EQ(r.x[1], 0.0);
    EXPECT_NEAR(r.resnrm, std::sqrt(8.5), 1e-14);
}

// The debug listings: the input and the bounds once, then per iteration the gradient, the order
// and the polarities, the column tried and the solution; at the end no column is left to enter.
TEST(LsqCoreRules, DebugListings)
{
    testing::internal::CaptureStdout();
    const CoreRun r = core({4, 4}, {0, 0}, {0, 0}, {7, 99});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.kstat, 2);
    std::vector<std::string> headings;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 1 && line[0] == ' ' && std::isalpha(static_cast<unsigned char>(line[1])) &&
            std::none_of(line.begin(), line.end(),
                         [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
            headings.push_back(line);
    const std::vector<std::string> iteration{" GRADIENT VALUES", " INTERNAL VARIABLE ORDER", " BOUND POLARITY"};
    std::vector<std::string> expected{" PRETRI. INPUT MATRIX", " LOWER BOUNDS", " UPPER BOUNDS"};
    for (int k = 0; k < 2; ++k) {
        expected.insert(expected.end(), iteration.begin(), iteration.end());
        expected.insert(expected.end(), {" TRY TO BRING IN THIS COL.", " SOLN. VALUES", " COLS. USED"});
    }
    expected.insert(expected.end(), iteration.begin(), iteration.end());
    expected.push_back(" FOUND NO VARIABLE TO ENTER");
    EXPECT_EQ(headings, expected) << out;
}

}  // namespace

// lapack.cpp — the one file that includes the LAPACK and BLAS C headers.
#include "util/linalg/lapack.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>

#define lapack_complex_float std::complex<float>  // lapack.h then speaks std::complex
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapack.h>  // its LAPACK_x...(...) macros pass Fortran's hidden string lengths

static_assert(sizeof(lapack_int) == sizeof(zoral::la::Int), "LAPACK must take 32-bit integers");

namespace zoral::la {
namespace {

char op_char(Op op)
{
    switch (op) {
    case Op::none:
        return 'N';
    case Op::transpose:
        return 'T';
    case Op::conj_transpose:
        return 'C';
    }
    return 'N';
}

CBLAS_TRANSPOSE op_cblas(Op op)
{
    switch (op) {
    case Op::none:
        return CblasNoTrans;
    case Op::transpose:
        return CblasTrans;
    case Op::conj_transpose:
        return CblasConjTrans;
    }
    return CblasNoTrans;
}

char uplo_char(Uplo uplo) { return uplo == Uplo::upper ? 'U' : 'L'; }

// The operations of this thread's calls, for flops_done().
thread_local double t_flops = 0.0;

void count(double flops) { t_flops += flops; }

// OpenBLAS's OpenMP build shares a call out among as many threads as OpenMP would start, and some
// routines (ZGEMM among them) then add partial results in an order that follows the split: the
// last digits of a result would depend on the thread count, and the products of the core (order
// 100 and below) run slower on several threads than on one. Every call through this door runs on
// one thread; the parallelism lies in the loops over independent frequencies, modules and angles
// around the calls. That build reads neither OPENBLAS_NUM_THREADS nor a count set once: before
// each call it follows OpenMP's team size for the calling thread, so the team size is 1 for the
// length of the call and then put back.
class SerialBlas {
public:
    SerialBlas() : m_saved(omp_get_max_threads())
    {
        if (m_saved != 1)
            omp_set_num_threads(1);
    }
    ~SerialBlas()
    {
        if (m_saved != 1)
            omp_set_num_threads(m_saved);
    }
    SerialBlas(const SerialBlas&) = delete;
    SerialBlas& operator=(const SerialBlas&) = delete;

private:
    int m_saved;
};

}  // namespace

double flops_done() { return t_flops; }

int lu_factor(MatrixRef a, std::vector<Int>& pivots)
{
    const SerialBlas serial;
    {
        const double m = a.rows, n = a.cols, k = std::min(m, n);
        count(8.0 * (m * n * k - (m + n) * k * k / 2.0 + k * k * k / 3.0));
    }
    pivots.resize(static_cast<std::size_t>(std::max<Int>(1, std::min(a.rows, a.cols))));
    Int info = 0;
    LAPACK_zgetrf(&a.rows, &a.cols, a.data, &a.ld, pivots.data(), &info);
    assert(info >= 0);  // a negative info is a wrong argument: a bug here, not bad input
    return info;
}

int lu_solve(MatrixRef lu, const std::vector<Int>& pivots, MatrixRef b, Op op)
{
    const SerialBlas serial;
    count(8.0 * static_cast<double>(lu.rows) * lu.rows * b.cols);
    const char trans = op_char(op);
    Int info = 0;
    LAPACK_zgetrs(&trans, &lu.rows, &b.cols, lu.data, &lu.ld, pivots.data(), b.data, &b.ld, &info);
    assert(info >= 0);
    return info;
}

void lu_multiply(MatrixRef lu, const std::vector<Int>& pivots, cplx* x)
{
    const SerialBlas serial;
    const Int n = lu.rows;
    if (n < 1)
        return;
    assert(lu.cols == n && static_cast<Int>(pivots.size()) >= n);
    count(8.0 * static_cast<double>(n) * n);
    cblas_ztrmv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, n, lu.data, lu.ld, x, 1);
    cblas_ztrmv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, n, lu.data, lu.ld, x, 1);
    // A = P L U: the interchanges of the factorisation, last first.
    const Int one = 1, back = -1;
    LAPACK_zlaswp(&one, x, &n, &one, &n, pivots.data(), &back);
}

int lu_solve_sparse(MatrixRef lu, const std::vector<Int>& pivots, MatrixRef b)
{
    const SerialBlas serial;
    const Int n = lu.rows;
    if (n < 1 || b.cols < 1)
        return 0;
    assert(lu.cols == n && b.rows == n && static_cast<Int>(pivots.size()) >= n);
    const Int one = 1;
    LAPACK_zlaswp(&b.cols, b.data, &b.ld, &one, &n, pivots.data(), &one);
    // The first non-zero row of each column (n for a zero column).
    thread_local std::vector<Int> first;
    first.resize(static_cast<std::size_t>(b.cols));
    for (Int j = 0; j < b.cols; ++j) {
        const cplx* col = b.data + static_cast<std::size_t>(j) * b.ld;
        Int i = 0;
        while (i < n && col[i] == cplx{})
            ++i;
        first[static_cast<std::size_t>(j)] = i;
    }
    // Neighbouring columns whose first rows lie within n/16 of the group's first column share one
    // triangular solve from the smallest of them: few calls, little work on zeros.
    const cplx unit{1.0};
    const Int spread = std::max<Int>(1, n / 16);
    double flops = 4.0 * static_cast<double>(n) * n * b.cols;  // the back substitution
    for (Int j0 = 0; j0 < b.cols;) {
        const Int f0 = first[static_cast<std::size_t>(j0)];
        Int k = f0, j1 = j0 + 1;
        while (j1 < b.cols && std::abs(first[static_cast<std::size_t>(j1)] - f0) <= spread)
            k = std::min(k, first[static_cast<std::size_t>(j1++)]);
        if (k < n) {
            const Int m = n - k, cols = j1 - j0;
            flops += 4.0 * static_cast<double>(m) * m * cols;
            cblas_ztrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, m, cols, &unit,
                        lu.data + k + static_cast<std::size_t>(k) * lu.ld, lu.ld,
                        b.data + k + static_cast<std::size_t>(j0) * b.ld, b.ld);
        }
        j0 = j1;
    }
    cblas_ztrsm(CblasColMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, n, b.cols, &unit, lu.data, lu.ld,
                b.data, b.ld);
    count(flops);
    return 0;
}

int lu_inverse(MatrixRef lu, const std::vector<Int>& pivots, std::vector<cplx>& work)
{
    const SerialBlas serial;
    count(16.0 / 3.0 * static_cast<double>(lu.rows) * lu.rows * lu.rows);
    Int info = 0;
    Int lwork = -1;
    cplx query;
    LAPACK_zgetri(&lu.rows, lu.data, &lu.ld, pivots.data(), &query, &lwork, &info);
    const auto wanted = static_cast<std::size_t>(std::max(1.0, query.real()));
    if (work.size() < wanted)
        work.resize(wanted);
    lwork = static_cast<Int>(work.size());
    LAPACK_zgetri(&lu.rows, lu.data, &lu.ld, pivots.data(), work.data(), &lwork, &info);
    assert(info >= 0);
    return info;
}

void gemm(Op op_a, Op op_b, cplx alpha, MatrixRef a, MatrixRef b, cplx beta, MatrixRef c)
{
    const SerialBlas serial;
    count(8.0 * static_cast<double>(c.rows) * c.cols * (op_a == Op::none ? a.cols : a.rows));
    const Int k = op_a == Op::none ? a.cols : a.rows;
    cblas_zgemm(CblasColMajor, op_cblas(op_a), op_cblas(op_b), c.rows, c.cols, k, &alpha, a.data, a.ld, b.data, b.ld,
                &beta, c.data, c.ld);
}

void gemv(Op op, cplx alpha, MatrixRef a, const cplx* x, Int incx, cplx beta, cplx* y, Int incy)
{
    const SerialBlas serial;
    count(8.0 * static_cast<double>(a.rows) * a.cols);
    // The system's OpenBLAS (0.3.21) reads past the matrix in its Haswell kernel of the untransposed
    // complex product, now and then into an unmapped page: that product goes through the matrix
    // product with one column, which reads only what it is given.
    if (op == Op::none && incx == 1 && incy == 1) {
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, a.rows, 1, a.cols, &alpha, a.data, a.ld, x,
                    a.cols > 0 ? a.cols : 1, &beta, y, a.rows > 0 ? a.rows : 1);
        return;
    }
    cblas_zgemv(CblasColMajor, op_cblas(op), a.rows, a.cols, &alpha, a.data, a.ld, x, incx, &beta, y, incy);
}

double dot(Int n, const double* x, Int incx, const double* y, Int incy)
{
    const SerialBlas serial;
    return n < 1 ? 0.0 : cblas_ddot(n, x, incx, y, incy);
}

void axpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy)
{
    const SerialBlas serial;
    if (n > 0)
        cblas_daxpy(n, alpha, x, incx, y, incy);
}

double nrm2(Int n, const double* x, Int incx)
{
    const SerialBlas serial;
    return n < 1 ? 0.0 : cblas_dnrm2(n, x, incx);
}

void scal(Int n, double alpha, double* x, Int incx)
{
    const SerialBlas serial;
    if (n > 0)
        cblas_dscal(n, alpha, x, incx);
}

void copy(Int n, const double* x, Int incx, double* y, Int incy)
{
    const SerialBlas serial;
    if (n > 0)
        cblas_dcopy(n, x, incx, y, incy);
}

void swap(Int n, double* x, Int incx, double* y, Int incy)
{
    const SerialBlas serial;
    if (n > 0)
        cblas_dswap(n, x, incx, y, incy);
}

double asum(Int n, const double* x, Int incx)
{
    const SerialBlas serial;
    return n < 1 ? 0.0 : cblas_dasum(n, x, incx);
}

Int iamax(Int n, const double* x, Int incx)
{
    const SerialBlas serial;
    return n < 1 ? 0 : static_cast<Int>(cblas_idamax(n, x, incx)) + 1;
}

void rotg(double& a, double b, double& c, double& s)
{
    const SerialBlas serial;
    double z = b;  // DROTG overwrites b with its reconstruction value, which no caller wants
    cblas_drotg(&a, &z, &c, &s);
}

void rot(Int n, double* x, Int incx, double* y, Int incy, double c, double s)
{
    const SerialBlas serial;
    if (n > 0)
        cblas_drot(n, x, incx, y, incy, c, s);
}

void gemv(Op op, double alpha, RealMatrixRef a, const double* x, Int incx, double beta, double* y, Int incy)
{
    const SerialBlas serial;
    cblas_dgemv(CblasColMajor, op_cblas(op), a.rows, a.cols, alpha, a.data, a.ld, x, incx, beta, y, incy);
}

int qr_factor(RealMatrixRef a, std::vector<double>& tau)
{
    const SerialBlas serial;
    tau.resize(static_cast<std::size_t>(std::max<Int>(1, std::min(a.rows, a.cols))));
    Int info = 0;
    Int lwork = -1;
    double query = 0.0;
    LAPACK_dgeqrf(&a.rows, &a.cols, a.data, &a.ld, tau.data(), &query, &lwork, &info);
    std::vector<double> work(static_cast<std::size_t>(std::max(1.0, query)));
    lwork = static_cast<Int>(work.size());
    LAPACK_dgeqrf(&a.rows, &a.cols, a.data, &a.ld, tau.data(), work.data(), &lwork, &info);
    assert(info >= 0);
    return info;
}

int qr_apply_q(Side side, Op op, RealMatrixRef qr, const std::vector<double>& tau, RealMatrixRef c)
{
    const SerialBlas serial;
    const char s = side == Side::left ? 'L' : 'R';
    const char t = op == Op::none ? 'N' : 'T';
    Int k = std::min(qr.rows, qr.cols);
    Int info = 0;
    Int lwork = -1;
    double query = 0.0;
    LAPACK_dormqr(&s, &t, &c.rows, &c.cols, &k, qr.data, &qr.ld, tau.data(), c.data, &c.ld, &query, &lwork, &info);
    std::vector<double> work(static_cast<std::size_t>(std::max(1.0, query)));
    lwork = static_cast<Int>(work.size());
    LAPACK_dormqr(&s, &t, &c.rows, &c.cols, &k, qr.data, &qr.ld, tau.data(), c.data, &c.ld, work.data(), &lwork, &info);
    assert(info >= 0);
    return info;
}

int triangular_solve(Uplo uplo, Op op, RealMatrixRef t, RealMatrixRef b)
{
    const SerialBlas serial;
    const char u = uplo_char(uplo);
    const char tr = op == Op::none ? 'N' : 'T';
    const char diag = 'N';
    Int info = 0;
    LAPACK_dtrtrs(&u, &tr, &diag, &t.rows, &b.cols, t.data, &t.ld, b.data, &b.ld, &info);
    assert(info >= 0);
    return info;
}

int least_squares(RealMatrixRef a, RealMatrixRef b, std::vector<double>& work)
{
    const SerialBlas serial;
    const char trans = 'N';
    Int info = 0;
    Int lwork = -1;
    double query = 0.0;
    LAPACK_dgels(&trans, &a.rows, &a.cols, &b.cols, a.data, &a.ld, b.data, &b.ld, &query, &lwork, &info);
    const auto wanted = static_cast<std::size_t>(std::max(1.0, query));
    if (work.size() < wanted)
        work.resize(wanted);
    lwork = static_cast<Int>(work.size());
    LAPACK_dgels(&trans, &a.rows, &a.cols, &b.cols, a.data, &a.ld, b.data, &b.ld, work.data(), &lwork, &info);
    assert(info >= 0);
    return info;
}

int packed_cholesky_factor(Uplo uplo, Int n, double* ap)
{
    const SerialBlas serial;
    const char u = uplo_char(uplo);
    Int info = 0;
    LAPACK_dpptrf(&u, &n, ap, &info);
    assert(info >= 0);
    return info;
}

int packed_cholesky_solve(Uplo uplo, Int n, const double* ap, double* b, Int nrhs, Int ldb)
{
    const SerialBlas serial;
    const char u = uplo_char(uplo);
    Int info = 0;
    LAPACK_dpptrs(&u, &n, &nrhs, ap, b, &ldb, &info);
    assert(info >= 0);
    return info;
}

}  // namespace zoral::la

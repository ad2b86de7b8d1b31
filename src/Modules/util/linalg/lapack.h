// lapack.h — the only way into LAPACK and BLAS for the analysis program.
// Matrices are column-major; pivots are 1-based, as LAPACK's. Every routine returns LAPACK's info
// where it has one: 0 on success, k > 0 for a numerical failure at step k (a singular pivot, a
// non-positive minor). A negative info would be a wrong argument from our own code and is asserted.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

namespace zoral::la {

using cplx = std::complex<double>;
using Int = std::int32_t;  // the integer LAPACK and BLAS take (LP64 OpenBLAS)

// A block owned elsewhere: rows x cols, leading dimension ld >= rows.
struct MatrixRef {
    cplx* data;
    Int rows, cols, ld;
};
struct RealMatrixRef {
    double* data;
    Int rows, cols, ld;
};

enum class Op { none, transpose, conj_transpose };

// Floating-point operations the calls through this door did on the calling thread since it
// started, by the usual counts (a complex multiply-add is 8: ZGEMM 8mnk, ZGETRF about 8n^3/3,
// ZGETRS 8n^2 per right-hand side, ZGETRI about 16n^3/3, ZGEMV 8mn). The benchmarks rate a run by
// them; nothing else reads them.
double flops_done();
enum class Side { left, right };
enum class Uplo { upper, lower };

// ---- complex dense ----------------------------------------------------------------------------
// A = P L U in place (ZGETRF). Returns info: 0, or k > 0 when U(k,k) is exactly zero.
[[nodiscard]] int lu_factor(MatrixRef a, std::vector<Int>& pivots);
// B := op(A)^-1 B for a factorised A (ZGETRS), all right-hand sides in one call.
[[nodiscard]] int lu_solve(MatrixRef lu, const std::vector<Int>& pivots, MatrixRef b, Op op = Op::none);
// B := A^-1 B for a factorised A, as lu_solve, for right-hand sides that are mostly zero: after
// the row interchanges, the forward substitution of each group of neighbouring columns starts at
// the group's first non-zero row instead of the top (a column of k leading zeros saves about
// 4k(2n - k) of its 8n^2 operations). The same solution up to rounding.
[[nodiscard]] int lu_solve_sparse(MatrixRef lu, const std::vector<Int>& pivots, MatrixRef b);
// x := A x for the square A whose LU factors (lu_factor) are in lu: U x, then L, then the row
// interchanges undone (two ZTRMV and a ZLASWP, 8n^2 operations), for a caller that keeps the
// factors in place of the matrix. The same product up to the rounding of the factorisation.
void lu_multiply(MatrixRef lu, const std::vector<Int>& pivots, cplx* x);
// A := A^-1 from its LU factors (ZGETRI). work is grown as needed and may be kept by the caller.
[[nodiscard]] int lu_inverse(MatrixRef lu, const std::vector<Int>& pivots, std::vector<cplx>& work);
// C := alpha op(A) op(B) + beta C (ZGEMM).
void gemm(Op op_a, Op op_b, cplx alpha, MatrixRef a, MatrixRef b, cplx beta, MatrixRef c);
// y := alpha op(A) x + beta y (ZGEMV); x and y are strided vectors of the right lengths.
void gemv(Op op, cplx alpha, MatrixRef a, const cplx* x, Int incx, cplx beta, cplx* y, Int incy);

// ---- real vector kernels (BLAS 1) -------------------------------------------------------------
// Negative increments walk the vector backwards from its last element, as BLAS does; x points at
// the element with the lowest address.
double dot(Int n, const double* x, Int incx, const double* y, Int incy);         // DDOT
void axpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy);  // DAXPY
double nrm2(Int n, const double* x, Int incx);                                   // DNRM2
void scal(Int n, double alpha, double* x, Int incx);                             // DSCAL
void copy(Int n, const double* x, Int incx, double* y, Int incy);                // DCOPY
void swap(Int n, double* x, Int incx, double* y, Int incy);                      // DSWAP
double asum(Int n, const double* x, Int incx);                                   // DASUM
// 1-based position of the first element of largest magnitude (IDAMAX); 0 when n < 1.
Int iamax(Int n, const double* x, Int incx);
// Givens rotation (DROTG): on return a holds r = +-sqrt(a^2 + b^2) with the sign of the larger of
// a and b, and c, s rotate (a, b) onto (r, 0). b itself is left unchanged.
void rotg(double& a, double b, double& c, double& s);
// (x, y) := (c x + s y, c y - s x) over n strided elements (DROT).
void rot(Int n, double* x, Int incx, double* y, Int incy, double c, double s);

// ---- real dense ---------------------------------------------------------------------------------
// y := alpha op(A) x + beta y (DGEMV); op may be none or transpose.
void gemv(Op op, double alpha, RealMatrixRef a, const double* x, Int incx, double beta, double* y, Int incy);
// QR factorisation A = Q R in place (DGEQRF); tau gets min(rows, cols) reflector factors.
[[nodiscard]] int qr_factor(RealMatrixRef a, std::vector<double>& tau);
// C := op(Q) C or C op(Q) with Q from qr_factor (DORMQR).
[[nodiscard]] int qr_apply_q(Side side, Op op, RealMatrixRef qr, const std::vector<double>& tau, RealMatrixRef c);
// Solves op(T) X = B for the triangle of a (DTRTRS), non-unit diagonal. info k > 0: T(k,k) = 0.
[[nodiscard]] int triangular_solve(Uplo uplo, Op op, RealMatrixRef t, RealMatrixRef b);
// Least squares min |A X - B| for a full-rank A with rows >= cols (DGELS, no transpose): A is
// overwritten by its QR factors, the first cols rows of B (ld >= max(rows, cols)) receive X.
// info k > 0: R(k,k) is exactly zero, A is rank deficient. work is grown as needed.
[[nodiscard]] int least_squares(RealMatrixRef a, RealMatrixRef b, std::vector<double>& work);
// Cholesky factor of a symmetric positive-definite matrix in packed storage (DPPTRF): the upper
// triangle column by column, element (i,j), i <= j, at j(j-1)/2 + i (1-based). On return ap holds
// R with A = R^T R. info k > 0: the leading minor of order k is not positive definite.
[[nodiscard]] int packed_cholesky_factor(Uplo uplo, Int n, double* ap);
// B := A^-1 B with A's packed Cholesky factor (DPPTRS); B is n x nrhs with leading dimension ldb.
[[nodiscard]] int packed_cholesky_solve(Uplo uplo, Int n, const double* ap, double* b, Int nrhs, Int ldb);

}  // namespace zoral::la

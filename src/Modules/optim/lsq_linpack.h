// lsq_linpack.h — Gaussian elimination with partial pivoting and the 1-norm reciprocal condition
// estimate of the least-squares solver's model fit (the classical LINPACK algorithms).
#pragma once

namespace zoral {

// Factors A (n x n, leading dimension lda) in place; ipvt(k) is the row exchanged with row k.
// info: 0, or the index of the last zero pivot.
void DGEFA(double* a, int lda, int n, int* ipvt, int& info);
// With the factors: job 0 solves A x = b, any other job A^T x = b; x replaces b. No pivot test.
void DGESL(const double* a, int lda, int n, const int* ipvt, double* b, int job);
// Factors A and estimates rcond = 1 / (|A|_1 |A^-1|_1); z: n numbers of work.
void DGECO(double* a, int lda, int n, int* ipvt, double& rcond, double* z);

}  // namespace zoral

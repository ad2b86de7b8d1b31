// cascade.h — GSM_CASCADE: the Redheffer star product that joins one module onto the cascade.
#pragma once
#include "util/linalg/lapack.h"

namespace zoral {

// TOTAL_S11..TOTAL_S22 (ports p, q) star module (b11 q×q, b12 q×r, b21 r×q, b22 r×r) → TOTAL
// (ports p, r), in place. X = (I - A22·B11)^-1; S11 = A11 + A12·B11·X·A21, S12 = A12·B12 +
// A12·B11·X·A22·B12, S21 = B21·X·A21, S22 = B22 + B21·X·A22·B12. status 0, or 1 after a FATAL
// report under "GSM_CASCADE" when the junction matrix is singular or the result not finite.
void GSM_CASCADE(int p, int q, int r, la::MatrixRef b11, la::MatrixRef b12, la::MatrixRef b21, la::MatrixRef b22,
                 int& status);

}  // namespace zoral

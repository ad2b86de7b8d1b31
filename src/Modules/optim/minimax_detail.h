// minimax_detail.h — 1-based views of the minimax kernel's column-major arrays.
#pragma once

namespace zoral::minimax_detail {

struct Mat {
    double* p;
    int ld;
    // Column-major offset, computed in long: with ld = 3, element (2, 3) is p[1 + 2 * 3] = p[7].
    double& operator()(int i, int j) const { return p[(i - 1) + static_cast<long>(j - 1) * ld]; }
    double* col(int j) const { return p + static_cast<long>(j - 1) * ld; }
};
struct CMat {
    const double* p;
    int ld;
    double operator()(int i, int j) const { return p[(i - 1) + static_cast<long>(j - 1) * ld]; }
};
template <class T>
struct Vec {
    T* p;
    T& operator()(int i) const { return p[i - 1]; }
};

// Tests the lowest bit alone: -1 and 1 are true, 0 and 2 false.
inline bool truth(int word) { return (word & 1) != 0; }

}  // namespace zoral::minimax_detail

// field_block.h — a block of field points: the directions or positions at which a source's field
// is asked for, and the electric and magnetic vectors it adds there.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

namespace zoral {

// Points are 3 reals each (x, y, z): positions in metres in the near field, unit direction
// vectors in the far field. E and H are 3 complex values per point; a source adds its field into
// them, so the requester clears them first. Arrays hold at least `capacity` points.
struct FIELD_BLOCK {
    int capacity = 0;                        // allocated points
    int n_points = 0;                        // points in use
    int near_far = 2;                        // 1 near, 2 far
    int n_directions = 0;                    // direction vectors per point (0: none)
    int e_h = 1;                             // 1 electric, 2 magnetic; any other value: both
    double wavenumber = 0;                   // rad/m, for phase shifts of moved reference points
    int block_counter = 0;                   // 1 for the first block of a frequency, negative for the last
    std::vector<double> points;              // 3 * capacity
    std::vector<double> directions;          // 3 * capacity when n_directions > 0
    std::vector<std::complex<double>> e, h;  // 3 * capacity each

    // Room for n points (E and H zeroed); n_points becomes n.
    void allocate(int n)
    {
        const std::size_t m = 3 * static_cast<std::size_t>(n > 0 ? n : 0);
        capacity = n > 0 ? n : 0;
        n_points = capacity;
        points.assign(m, 0.0);
        e.assign(m, {});
        h.assign(m, {});
        if (n_directions > 0)
            directions.assign(m, 0.0);
    }
    double* point(int i) { return points.data() + 3 * static_cast<std::size_t>(i); }  // 0-based
    std::complex<double>* e_at(int i) { return e.data() + 3 * static_cast<std::size_t>(i); }
};

}  // namespace zoral

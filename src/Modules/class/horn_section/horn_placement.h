// horn_placement.h — a horn's own frame (z along the axis, aperture at z = 0) placed in the global
// frame by a coordinate system, for the geometry handed to the CAD layer.
#pragma once
#include "util/vector3.h"

namespace zoral {

struct HornPlacement {
    Vec3 origin{0.0, 0.0, 0.0};  // metres
    Vec3 x{1.0, 0.0, 0.0}, y{0.0, 1.0, 0.0}, z{0.0, 0.0, 1.0};
    // A point of the horn frame in export units -> the global frame in export units
    // (scale: metres per export unit, so the origin is converted like the points).
    Vec3 apply(const Vec3& p, double scale) const
    {
        Vec3 q{};
        for (int i = 0; i < 3; ++i)
            q[i] = origin[i] / scale + p[0] * x[i] + p[1] * y[i] + p[2] * z[i];
        return q;
    }
};

// The placement of coordinate system coor_sys (<= 0: the global frame itself). False when it does
// not resolve; COOR_GLOBAL has then reported why, the caller adds "Invalid coordinate system".
bool resolve_placement(int coor_sys, HornPlacement& placement);

}  // namespace zoral

// frame_algebra.cpp — axis checks, base-chain resolution and change of base.
#include "class/coor_sys/frame_algebra.h"

#include <cmath>

namespace zoral {
namespace {

// Turns given axes into a unit right-handed triple or a failure code, and moves frames between a
// base and the global system in both directions. resolve_to_global folds a chain of local frames
// into one global frame, fetching each link through the caller's lookup, while express_in undoes
// such a step for a known base. Nothing is kept between calls.
Vec3 scaled(const Vec3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }

// bo + p.x bx + p.y by + p.z bz (with_origin) or the same without bo: one level up the chain.
Vec3 up_one_level(const Vec3& p, const Frame& base, bool with_origin)
{
    Vec3 q{};
    VEC3_TRANSFORM(base.origin, base.x, base.y, base.z, with_origin ? 4 : 3, p, q);
    return q;
}

}  // namespace

AxesResult orthonormal_axes(const Vec3& x_given, const Vec3& y_given)
{
    AxesResult r;
    r.x = x_given;
    r.y = y_given;
    const double nx = VEC3_NORM(x_given);
    // Written as a negated comparison so that a NaN norm is refused together with zero.
    if (!(nx > 0.0)) {
        r.check = AxesCheck::x_zero;
        return r;
    }
    r.x = scaled(x_given, 1.0 / nx);
    const double ny = VEC3_NORM(y_given);
    if (!(ny > 0.0)) {
        r.check = AxesCheck::y_zero;
        return r;
    }
    r.y = scaled(y_given, 1.0 / ny);
    r.dot = VEC3_DOT(r.x, r.y);
    if (std::fabs(r.dot) > kOrthogonalityLimit) {
        r.check = AxesCheck::not_orthogonal;
        return r;
    }
    VEC3_CROSS(r.x, r.y, r.z);
    r.z_first = r.z;
    // x keeps its direction and y takes the whole correction: x = (1,0,0) with y close to
    // (0.00005,1,0) gives z = (0,0,1) and y = (0,1,0).
    if (r.dot != 0.0) {  // nearly orthogonal: make the triple exactly right-handed and unit
        const double nz = VEC3_NORM(r.z);
        if (!(nz > 0.0)) {
            r.check = AxesCheck::z_zero;
            return r;
        }
        r.z = scaled(r.z, 1.0 / nz);
        VEC3_CROSS(r.z, r.x, r.y);
        r.reorthogonalised = true;
    }
    return r;
}

ChainResult resolve_to_global(int object, const LinkLookup& lookup)
{
    ChainResult r;
    if (object == 0)
        return r;
    std::optional<ChainLink> current = lookup(object);
    if (!current) {
        r.error = ChainError::no_object;
        r.object = object;
        return r;
    }
    if (!current->initialised) {
        r.error = ChainError::not_initialised;
        r.object = object;
        return r;
    }
    Frame f = current->local;
    int links = 0;
    while (current->base != 0) {
        const int base = current->base;
        std::optional<ChainLink> next = lookup(base);
        if (!next) {
            r.error = ChainError::no_object;
            r.object = base;
            return r;
        }
        if (!next->initialised) {
            r.error = ChainError::not_initialised;
            r.object = base;
            return r;
        }
        // f is always expressed in current->base. Only the origin takes the base's offset: (1,0,0)
        // in an unrotated base at (0,0,5) becomes (1,0,5), while the axes just rotate.
        f.origin = up_one_level(f.origin, next->local, true);
        f.x = up_one_level(f.x, next->local, false);
        f.y = up_one_level(f.y, next->local, false);
        f.z = up_one_level(f.z, next->local, false);
        if (++links >= 100) {  // also the way out of a cycle of bases
            r.error = ChainError::too_deep;
            r.object = object;
            return r;
        }
        current = std::move(next);
    }
    // The loop lets a chain of 99 links finish, so this test is what makes 98 the longest
    // accepted.
    if (links > kMaxBaseLinks) {
        r.error = ChainError::too_deep;
        r.object = object;
        return r;
    }
    r.global = f;
    return r;
}

Frame express_in(const Frame& f, const Frame& base)
{
    Frame r;
    // Mode 2 subtracts the base origin before projecting on its axes, mode 1 only projects, as
    // directions need.
    VEC3_TRANSFORM(base.origin, base.x, base.y, base.z, 2, f.origin, r.origin);
    VEC3_TRANSFORM(base.origin, base.x, base.y, base.z, 1, f.x, r.x);
    VEC3_TRANSFORM(base.origin, base.x, base.y, base.z, 1, f.y, r.y);
    VEC3_TRANSFORM(base.origin, base.x, base.y, base.z, 1, f.z, r.z);
    return r;
}

}  // namespace zoral

// frame_algebra.h — coordinate-system maths without object tables: checking and normalising a pair
// of axes, walking a chain of bases to global placement, and expressing one frame in another.
#pragma once
#include <functional>
#include <optional>

#include "util/vector3.h"

namespace zoral {

// An origin (metres) and three unit axes, all given in some enclosing frame.
struct Frame {
    Vec3 origin{0.0, 0.0, 0.0};
    Vec3 x{1.0, 0.0, 0.0}, y{0.0, 1.0, 0.0}, z{0.0, 0.0, 1.0};
};

// The orthogonality limit is the single-precision 1.0E-4 widened to double, so that axes whose
// normalised dot product is exactly that float are still accepted.
constexpr double kOrthogonalityLimit = static_cast<double>(1.0e-4f);

enum class AxesCheck { ok, x_zero, y_zero, not_orthogonal, z_zero };

// What the set of a coordinate system makes of the given axes. x and y are normalised as far as
// the check got (a pair that is not orthogonal still comes back normalised); z = x cross y; when
// the dot product is not exactly 0, z is normalised and y rebuilt as z cross x (reorthogonalised).
struct AxesResult {
    AxesCheck check = AxesCheck::ok;
    Vec3 x{}, y{}, z{};
    Vec3 z_first{};  // x cross y before any rebuilding: what the set shows as its Z_axis
    double dot = 0.0;
    bool reorthogonalised = false;
};
AxesResult orthonormal_axes(const Vec3& x_given, const Vec3& y_given);

// One coordinate system on a chain: its frame relative to its base (0 = global).
struct ChainLink {
    Frame local;
    int base = 0;
    bool initialised = true;
};
// The link of an object number, or nothing when the number designates no coordinate system.
using LinkLookup = std::function<std::optional<ChainLink>(int object)>;

// The longest chain of base links that still resolves; one more fails, and so does any cycle.
constexpr int kMaxBaseLinks = 98;

enum class ChainError { none, no_object, not_initialised, too_deep };
struct ChainResult {
    ChainError error = ChainError::none;
    int object = 0;  // where the walk stopped on failure (the missing or uninitialised record)
    Frame global;    // valid when error is none
};
// Global placement of an object by following its bases; object 0 is the global frame itself. Every
// call walks the chain again; a cycle ends after at most 100 links.
ChainResult resolve_to_global(int object, const LinkLookup& lookup);

// The frame f (global) expressed in the frame base (global, orthonormal axes).
Frame express_in(const Frame& f, const Frame& base);

}  // namespace zoral

// spline_fit.h — the spline profile's maths without object tables: checking data points, building
// the not-a-knot cubic through them, evaluating it with its extrema, and refitting a spline to
// another profile by least squares.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zoral {

enum class SplineProfileType { horn_profile = 1, distortion_profile = 2 };

// The first bad data point (1-based) and why; z and rho as entered (any consistent unit).
struct DataPointError {
    int index = 0;
    std::string reason;
};
std::optional<DataPointError> check_data_points(SplineProfileType type, const std::vector<double>& z,
                                                const std::vector<double>& rho);

// A built spline: breaks in metres from the first data point, coefficients (value, first, second
// and third derivative) column by column, one column per break.
struct BuiltSpline {
    std::vector<double> breaks;
    std::vector<double> coef;
    double min_radius = 0.0, max_radius = 0.0;
    int count() const { return static_cast<int>(breaks.size()); }
};
// The not-a-knot cubic through (z_i, rho_i) (metres, z strictly increasing, n >= 2), with the
// smallest and largest radius over its whole length (interior extrema included).
BuiltSpline build_spline(const std::vector<double>& z_m, const std::vector<double>& rho_m);
// The spline at z (metres from the first break); outside the breaks the end pieces continue.
double spline_value(const BuiltSpline& s, double z);

// Samples a profile: r[j] := rho(z[j]) for j < m; returns false when the profile failed (it has
// reported why).
using ProfileSampler = std::function<bool(const double* z, double* r, int m)>;

// Least-squares refit: n equally spaced nodes over 0..length whose not-a-knot spline follows the
// sampled profile at 10 n points, end radii kept exactly. Fills x (node positions) and y (radii).
// Returns 0, 1 when the sampler failed, or the solver's nonzero info. n must be at least 2.
int reshape_to_profile(int n, double length, const ProfileSampler& sample, std::vector<double>& x,
                       std::vector<double>& y);

}  // namespace zoral

// random.cpp — Park and Miller's minimal standard generator (Comm. ACM 31, 1988), with Schrage's
// decomposition so that seed x 16807 mod (2^31 - 1) stays within exactly representable integers.
#include "util/random.h"

#include <cmath>

namespace zoral {
namespace {

constexpr double kA = 16807.0;
constexpr double kM = 2147483647.0;  // 2^31 - 1
constexpr double kQ = 127773.0;      // m div a
constexpr double kR = 2836.0;        // m mod a

}  // namespace

double RANDOM_UNIFORM(double& seed)
{
    const double k = std::trunc(seed / kQ);
    double s = (seed - k * kQ) * kA - k * kR;
    if (s <= 0.0)
        s += kM;
    seed = s;
    return s / kM;
}

void RANDOM_NORMAL_FILL(Strided<double> a, int n)
{
    static double seed = 4.0;  // the routine's own, so its first call of a run is reproducible
    RANDOM_UNIFORM(seed);
    // Marsaglia's polar method: a point uniform in the unit disc gives two normal numbers.
    for (int i = 1; i <= n; i += 2) {
        double z1 = 0.0, z2 = 0.0, w = 0.0;
        do {
            z1 = 2.0 * RANDOM_UNIFORM(seed) - 1.0;
            z2 = 2.0 * RANDOM_UNIFORM(seed) - 1.0;
            w = z1 * z1 + z2 * z2;
        } while (w > 1.0 || w == 0.0);
        const double f = std::sqrt(-2.0 * std::log(w) / w);
        a(i) = z1 * f;
        if (i < n)
            a(i + 1) = z2 * f;
    }
}

}  // namespace zoral

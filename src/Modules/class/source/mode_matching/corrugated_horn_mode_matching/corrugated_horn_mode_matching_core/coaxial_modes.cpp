// coaxial_modes.cpp — root search for the coaxial stub modes, with a cache of the results.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/coaxial_modes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "util/constants.h"

namespace zoral {
namespace {

struct CoaxRoots {
    std::vector<double> te, tm;
};
using CoaxKey = std::tuple<int, double, double>;
std::map<CoaxKey, CoaxRoots> g_cache;
std::mutex g_cache_lock;                        // frequencies of a sweep search their stubs' roots side by side
constexpr std::size_t kMaxCacheEntries = 8192;  // a tolerance study creates new slots per sample
constexpr double kRootTol = 1e-10;

// Orders 0 to 2: each root from a bracket built on the circular eigenvalues, scanned in 100 steps.
void bracketed_roots(int n, double c, double b, int nc, const std::vector<double>& te_chi,
                     const std::vector<double>& tm_chi, std::vector<double>& te, std::vector<double>& tm, int& status)
{
    const double gap = b - c;
    const auto f_te = [n, c, b](double x) { return COAX_CHAR_TE(n, c, b, x); };
    const auto f_tm = [n, c, b](double x) { return COAX_CHAR_TM(n, c, b, x); };
    for (int s = 0; s < nc; ++s) {
        double x0, x_max;
        if (s == 0) {
            if (n == 0) {
                x0 = 2.5132741228718345 / b;
                x_max = 1.2 * te_chi[0] / gap;
            } else if (n == 1) {
                x0 = 0.8 / b;
                x_max = 1.2 * te_chi[0] / c;
            } else {
                x0 = 1.0 / b;
                x_max = 4.0 / c;
            }
        } else {
            x0 = 1.001 * te[s - 1];
            x_max = 1.2 * te_chi[s] / gap;
        }
        te[s] = ZERO_IN_INTERVAL(f_te, x0, (x_max - x0) * 0.01, x_max, kRootTol, status);
        if (status != 0)
            return;
    }
    for (int s = 0; s < nc; ++s) {
        double x0, x_max;
        if (s == 0) {
            if (n == 0) {
                x0 = 2.0 / b;
                x_max = 4.0 / gap;
            } else {
                x0 = 2.5132741228718345 / b;
                x_max = 1.2 * tm_chi[0] / gap;
            }
        } else {
            x0 = 1.001 * tm[s - 1];
            x_max = n == 0 ? 1.2 * pi * (s + 1) / gap : 1.2 * tm_chi[s] / gap;
        }
        tm[s] = ZERO_IN_INTERVAL(f_tm, x0, (x_max - x0) * 0.01, x_max, kRootTol, status);
        if (status != 0)
            return;
    }
}

// Orders 3 and up: a scan fine enough that no two roots share a step. Consecutive roots of one
// family lie at least about pi/(b-c) apart in the radial direction and the first lies above n/b,
// so a step of 1/40 of the smaller of pi/(b-c) and 1/b separates them.
void scanned_roots(int n, double c, double b, int nc, std::vector<double>& te, std::vector<double>& tm, int& status)
{
    const double gap = b - c;
    const double h = std::min(pi / gap, 1.0 / b) / 40.0;
    const double x_max = 2.0 * ((nc + 1) * pi / gap + n / c) + 10.0 / b;
    const auto scan = [&](const std::function<double(double)>& f, std::vector<double>& roots) {
        double x0 = 0.1 / b;
        for (int s = 0; s < nc; ++s) {
            roots[s] = ZERO_IN_INTERVAL(f, x0, h, x_max, kRootTol, status);
            if (status != 0)
                return;
            // Step off the root by less than a scan step, so the next scan sees the next zero.
            x0 = roots[s] + 0.25 * h;
        }
    };
    scan([n, c, b](double x) { return COAX_CHAR_TE(n, c, b, x); }, te);
    if (status == 0)
        scan([n, c, b](double x) { return COAX_CHAR_TM(n, c, b, x); }, tm);
}

}  // namespace

void coax_stub_roots(int n, double c, double b, int nc, const std::vector<double>& te_chi,
                     const std::vector<double>& tm_chi, std::vector<double>& te_roots, std::vector<double>& tm_roots,
                     int& status)
{
    status = 0;
    if (nc < 1)
        return;
    if (static_cast<int>(te_roots.size()) < nc)
        te_roots.resize(nc);
    if (static_cast<int>(tm_roots.size()) < nc)
        tm_roots.resize(nc);
    const CoaxKey key{n, c, b};
    // Each root depends only on the ones before it, so a longer list kept earlier serves. The
    // search itself runs unlocked: two threads may both search one stub and keep equal roots.
    {
        const std::lock_guard<std::mutex> lock(g_cache_lock);
        if (const auto it = g_cache.find(key); it != g_cache.end() && static_cast<int>(it->second.te.size()) >= nc) {
            std::copy_n(it->second.te.begin(), nc, te_roots.begin());
            std::copy_n(it->second.tm.begin(), nc, tm_roots.begin());
            return;
        }
    }
    CoaxRoots found;
    found.te.assign(nc, 0.0);
    found.tm.assign(nc, 0.0);
    if (n <= 2)
        bracketed_roots(n, c, b, nc, te_chi, tm_chi, found.te, found.tm, status);
    else
        scanned_roots(n, c, b, nc, found.te, found.tm, status);
    std::copy_n(found.te.begin(), nc, te_roots.begin());
    std::copy_n(found.tm.begin(), nc, tm_roots.begin());
    if (status != 0)
        return;
    const std::lock_guard<std::mutex> lock(g_cache_lock);
    if (g_cache.size() >= kMaxCacheEntries)
        g_cache.clear();
    if (const auto it = g_cache.find(key); it == g_cache.end() || it->second.te.size() < found.te.size())
        g_cache[key] = std::move(found);
}

void coax_root_cache_clear()
{
    const std::lock_guard<std::mutex> lock(g_cache_lock);
    g_cache.clear();
}

int coax_root_cache_size()
{
    const std::lock_guard<std::mutex> lock(g_cache_lock);
    return static_cast<int>(g_cache.size());
}

}  // namespace zoral

// tolerance_limits.cpp — the tolerances a horn takes, and the refusal of one it does not.
#include "class/horn_section/tolerance_limits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "class/horn_section/horn_mesh.h"

namespace zoral {

void ToleranceBound::narrow(double v, std::string what_sets_it, std::string consequence, int sharing)
{
    if (bounded() && !(v < value))
        return;
    value = v;
    what = std::move(what_sets_it);
    because = std::move(consequence);
    pieces = sharing;
    cut.clear();
    advice.clear();
}

std::vector<bool> length_draws(const InteriorMesh& m)
{
    const int n = m.modules();
    std::vector<bool> pieces;
    if (n <= 0)
        return pieces;
    pieces.push_back(m(5, 1) > 0);
    for (int j = 1; j <= n; ++j) {
        if (m(4, j) > 0)
            pieces.push_back(false);
        pieces.push_back(m(6, j) + (j < n ? m(5, j + 1) : 0.0) > 0);
    }
    return pieces;
}

int first_acting_draw(int draws, const std::function<bool(int zeroed)>& holds)
{
    // holds(lo) and !holds(hi): the first acting draw is lo once they are one apart.
    int lo = 0, hi = draws;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (holds(mid) ? lo : hi) = mid;
    }
    return lo;
}

ToleranceLimits tolerance_limits(const InteriorMesh& m)
{
    ToleranceLimits limits;
    const int n = m.modules();
    const char* narrowest = "the horn's narrowest wall radius";
    const char* reaches_zero = "a perturbed radius could reach zero or less";
    // Each radius moves by its own draw (an output radius with the next input radius): it stays
    // positive below its value.
    for (int j = 1; j <= n; ++j) {
        limits.radial.narrow(m(1, j), narrowest, reaches_zero);
        limits.radial.narrow(m(3, j), narrowest, reaches_zero);
        if (m(4, j) > 0)
            limits.radial.narrow(m(2, j), narrowest, reaches_zero);
    }
    for (int j = 1; j <= n; ++j) {
        const std::string module = std::to_string(j);
        if (m(4, j) > 0) {
            // The stub's inner radius and the radii it lies between take three draws: it stays
            // between them while each moves by less than half its distance to the nearer one.
            const double room =
                std::min(m(2, j) - std::min(m(1, j), m(3, j)), std::max(m(1, j), m(3, j)) - m(2, j)) / 2.0;
            limits.radial.narrow(room, "half the room of the coaxial stub's inner radius in module " + module,
                                 "perturbed, it could leave the radii it lies between");
        }
        if (j >= 2) {
            // The radii that meet here move together: their difference stays, the radius it is
            // measured against shrinks.
            const double apart = std::abs(m(3, j - 1) - m(1, j));
            if (apart > 0)
                limits.radial.narrow(m(3, j - 1) - apart / kMeshRadiusTolerance,
                                     "what the radii meeting at module " + module + " take",
                                     "perturbed, they could differ by more than the mesh joins");
        }
    }

    // Lengths: no shift of a sample turns negative (a piece whose junctions meet is joined), but a
    // stub does, and a junction beside a stub's must not meet it in one plane. Each length of a
    // sample grows with every draw: the least any sample of t can have are those of the pass whose
    // every draw is -t. A junction's plane is measured against its guide's radius, which a sample
    // may at most double (the radial tolerance lies below the narrowest radius).
    for (int j = 1; j <= n; ++j)
        if (m(4, j) > 0)
            limits.longitudinal.narrow(m(4, j), "the shortest coaxial stub of the horn's inside",
                                       "a perturbed stub could vanish or turn negative");
    // The first pair met when every draw is -t but the first `zeroed`, which are 0.
    auto stub_met_at = [&m, n](double t, int zeroed = 0) -> int {
        InteriorMesh least = m;
        int drawn = 0;
        MESH_PERTURB_LENGTHS(least, [t, zeroed, &drawn] { return drawn++ < zeroed ? 0.0 : -t; });
        for (int j = 1; j < n; ++j)
            if ((m(4, j) > 0 || m(4, j + 1) > 0) &&
                least(6, j) + least(5, j + 1) < 2.0 * kOnePlaneFraction * std::max(m(3, j), m(1, j + 1)))
                return j;
        return 0;
    };
    double total = 0.0;
    int draws = n >= 1 ? 1 : 0;  // of the longitudinal pass: one first, one per module and stub
    for (int j = 1; j <= n; ++j) {
        total += m(5, j) + m(6, j);
        draws += m(4, j) > 0 ? 2 : 1;
    }
    // However long, a sample stays a horn; but its lengths, each at most the draws before it long,
    // must stay numbers the analysis holds (and squares, as its outline's checks take them).
    if (draws > 0)
        limits.longitudinal.narrow(kLongestSampleLength / (draws + 1),
                                   "the longest tolerance whose samples the analysis holds",
                                   "a perturbed horn's lengths could reach 1e+100 m, more than the analysis holds");
    if (double hi = 2.0 * total + 1.0; stub_met_at(hi) != 0 && stub_met_at(0.0) == 0) {
        double lo = 0.0;
        for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
            const double mid = 0.5 * (lo + hi);
            (stub_met_at(mid) == 0 ? lo : hi) = mid;
        }
        const int j = stub_met_at(hi);
        // The room is the piece between the two junctions, less what the pieces behind it could not
        // give up of their draws and passed on: they share it. Its draw is the last that acts on it.
        const std::vector<bool> pieces = length_draws(m);
        int last = 0;  // the draw of the piece after module j's junction
        for (int k = 1; k <= j; ++k)
            last += m(4, k) > 0 ? 2 : 1;
        const int first = first_acting_draw(static_cast<int>(pieces.size()),
                                            [&](int zeroed) { return stub_met_at(hi, zeroed) == j; });
        const int sharing = static_cast<int>(std::count(pieces.begin() + first, pieces.begin() + last + 1, true));
        limits.longitudinal.narrow(hi,
                                   "the room between the junctions of modules " + std::to_string(j) + " and " +
                                       std::to_string(j + 1) + " beside a coaxial stub",
                                   sharing > 1 ? "what a perturbed piece cannot give up moves on to the next, and "
                                                 "the junctions could meet in one plane"
                                               : "perturbed, they could meet in one plane",
                                   sharing);
    }
    return limits;
}

void HornExtent::add(double z, double rho) { m_points.push_back({z, std::fabs(rho)}); }

InteriorMesh HornExtent::mesh() const
{
    InteriorMesh m;
    if (m_points.empty())
        return m;
    // A step of the radius is a module; the piece after it is its output shift, and the piece
    // before the first step is that module's input shift.
    std::vector<double> in, out, after;
    double first = 0.0, piece = 0.0;
    Point last = m_points.front();
    for (const Point& p : m_points) {
        if (p.z == last.z && p.rho == last.rho)
            continue;
        if (p.rho == last.rho) {
            piece += std::fabs(p.z - last.z);
        } else {
            (in.empty() ? first : after.back()) = piece;
            piece = 0.0;
            in.push_back(last.rho);
            out.push_back(p.rho);
            after.push_back(0.0);
        }
        last = p;
    }
    if (in.empty()) {  // no step: one uniform guide
        in.push_back(last.rho);
        out.push_back(last.rho);
        after.push_back(0.0);
        first = piece;
    } else {
        after.back() = piece;
    }
    m.resize(static_cast<int>(in.size()));
    for (int j = 1; j <= m.modules(); ++j) {
        const auto i = static_cast<std::size_t>(j - 1);
        m(1, j) = in[i];
        m(3, j) = out[i];
        m(6, j) = after[i];
        m(7, j) = m(8, j) = m(9, j) = 1.0;
    }
    m(5, 1) = first;
    return m;
}

ToleranceLimits tolerance_limits(const HornExtent& horn) { return tolerance_limits(horn.mesh()); }

namespace {

// Six significant digits, as the echo of a set writes a tolerance.
std::string number_text(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

}  // namespace

double largest_taken(double bound, const ToleranceEntry& entry)
{
    // The ratio of metres to the user's unit, as the user's value and its value in metres give it.
    const double per_unit = entry.user != 0 ? entry.metres / entry.user : 1.0;
    const double x = bound / per_unit;
    if (!(x > 0) || !std::isfinite(x))
        return 0.0;
    // Down to six significant digits, then down by a step of the sixth while the value typed back
    // (with a margin for the rounding of its conversion) would reach the bound.
    // The step of the sixth digit of the values just below x (below a power of ten, one digit less).
    const double step = std::pow(10.0, std::floor(std::log10(x * (1.0 - 1e-14))) - 5.0);
    double p = std::floor(x / step) * step;
    for (int i = 0; i < 4 && p > 0; ++i, p -= step)
        if (const double typed = std::stod(number_text(p)); typed * per_unit < bound * (1.0 - 8.0 * DBL_EPSILON))
            return typed;
    return 0.0;
}

namespace {

std::string value_text(const ToleranceEntry& entry) { return number_text(entry.user) + " " + entry.unit; }

std::optional<std::string> refusal(const char* attribute, const ToleranceBound& bound, const ToleranceEntry& entry)
{
    if (!bound.bounded() || entry.metres < bound.value)
        return std::nullopt;
    std::string shared;
    const std::string cut = bound.cut.empty() ? "" : " as the analysis cuts it " + bound.cut;
    if (bound.pieces > 1)
        shared = ", which " + std::to_string(bound.pieces) + " pieces of the horn's inside share" + cut;
    else if (bound.pieces == 1 && !cut.empty())
        shared = ", which one piece of the horn's inside takes" + cut;
    return std::string("The ") + attribute + " " + value_text(entry) + " is not below " + bound.what + shared + ": " +
           bound.because + ". The largest it takes is " + number_text(largest_taken(bound.value, entry)) + " " +
           entry.unit + "." + (bound.advice.empty() ? "" : " " + bound.advice);
}

}  // namespace

std::optional<std::string> tolerance_refusal(const ToleranceLimits& limits, const ToleranceEntry& longitudinal,
                                             const ToleranceEntry& radial)
{
    if (std::optional<std::string> text = refusal("longitudinal_tolerance", limits.longitudinal, longitudinal))
        return text;
    return refusal("radial_tolerance", limits.radial, radial);
}

}  // namespace zoral

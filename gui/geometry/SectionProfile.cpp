// SectionProfile.cpp — the radius and normal laws of the analytic profile types.
#include "SectionProfile.h"

#include "MirrorAccess.h"

#include <algorithm>
#include <cmath>

using namespace zoral::values;

namespace zoral::geometry {

using members::realOf;
using members::unitOf;

namespace {
// Evaluates the wall radius and the wall normal of a horn section at a distance z from its input
// plane. The end radii, the length and the shape parameters are read afresh from the mirror object
// on each call, so a change there shows in the next result without a rebuild. The radius laws do
// not clamp z. A type without a normal law of its own inherits the chord version, which calls back
// into that type's radiusAt.
constexpr double kPi = 3.141592653589793;
}

void AnalyticProfile::setInputRadius(kavro::Unit r) { unitOf(m_object, "input_radius") = r; }
kavro::Unit AnalyticProfile::inputRadius() const { return unitOf(m_object, "input_radius"); }
void AnalyticProfile::setOutputRadius(kavro::Unit r) { unitOf(m_object, "output_radius") = r; }
kavro::Unit AnalyticProfile::outputRadius() const { return unitOf(m_object, "output_radius"); }
void AnalyticProfile::setProfileLength(kavro::Unit l) { unitOf(m_object, "length") = l; }
kavro::Unit AnalyticProfile::profileLength() const { return unitOf(m_object, "length"); }

kavro::Unit AnalyticProfile::maxEndRadius() const
{
    const kavro::Unit in = inputRadius(), out = outputRadius();
    return in.value() > out.value() ? in : out;
}

// One delta for both ends keeps their difference, so a linear section keeps its slope.
void AnalyticProfile::shiftRadii(kavro::Unit delta)
{
    unitOf(m_object, "input_radius") += delta;
    unitOf(m_object, "output_radius") += delta;
}

double AnalyticProfile::real(const char* name) const { return realOf(m_object, name).value(); }

void AnalyticProfile::setClamped(const char* name, double x)
{
    kavro::Real& r = realOf(m_object, name);
    // The lower limit is applied last and wins should the two cross. With limits 0 and 1, an x of
    // 1.5 is stored as 1.
    r.setValue(std::max(std::min(x, r.maximum()), r.minimum()));
}

// The chord ahead of z over a fiftieth of the length, also beyond the output plane.
std::pair<double, double> AnalyticProfile::normalAt(const kavro::Unit& z) const
{
    const double step = L() / 50;
    const double a = radiusAt(z);
    kavro::Unit ahead = z;
    // The limits go before the value changes, as z may be capped at the length and the point ahead
    // can lie past it.
    ahead.setUnlimited();
    ahead.setValue(z.value() + step);
    const double b = radiusAt(ahead);
    const double len = std::sqrt(step * step + (b - a) * (b - a));
    // The negated test sends a NaN length to the fallback too.
    if (!(len > 0) || b == a)
        return {0.0, 1.0};
    return {-(b - a) / len, step / len};
}

double linear_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)  // a section without length has only its input radius
        return rIn();
    return rIn() + z.value() * (rOut() - rIn()) / l;
}

// The slope is the same everywhere, so z is not needed. Radii 1 and 4 over a length of 4 give
// (-0.6, 0.8).
std::pair<double, double> linear_profileImpl::normalAt(const kavro::Unit&) const
{
    const double dr = rOut() - rIn(), l = L();
    const double len = std::sqrt(l * l + dr * dr);
    if (!(len > 0))
        return {0.0, 1.0};
    return {-dr / len, l / len};
}

double sinusoidal_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)
        return 0.0;
    const double w = real("weight"), p = real("exponent"), u = z.value() / l;
    // For a positive exponent both parts of the blend run from 0 to 1, so the ends meet their
    // radii whatever the weight.
    return rIn() + (rOut() - rIn()) * ((1 - w) * u + w * std::pow(std::sin(kPi * z.value() / (2 * l)), p));
}

std::pair<double, double> sinusoidal_profileImpl::normalAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)
        return {0.0, 1.0};
    const double w = real("weight"), p = real("exponent");
    const double theta = kPi * z.value() / (2 * l);
    const double s =
        (rOut() - rIn()) * ((1 - w) / l + w * p * (kPi / (2 * l)) * std::pow(std::sin(theta), p - 1) * std::cos(theta));
    // The qualified call selects the base version; a plain normalAt(z) would recurse without end.
    if (!std::isfinite(s))  // exponent below 1 at z = 0: the chord gives a usable direction
        return AnalyticProfile::normalAt(z);
    const double len = std::sqrt(1 + s * s);
    return {-s / len, 1 / len};
}

double asymmetric_sine_squared_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double k = real("length_ratio"), l = L();
    const double L1 = l / (k + 1);
    if (L1 == 0)
        return 0.0;
    // The arcs join at L1 with equal radius and slope, because L2 is k times L1. With k = 2,
    // length 3 and radii 1 and 4, H is 2 and the radius is 2 at the join and 4 at the end.
    const double L2 = l - L1, H = 2 * (rOut() - rIn()) / (k + 1), x = z.value();
    if (x <= L1) {
        const double s = std::sin(kPi * x / (4 * L1));
        return rIn() + H * s * s;
    }
    const double s = std::sin(kPi * (x - L1 + L2) / (4 * L2));
    return rIn() + H * (k * s * s + 0.5 * (1 - k));
}

double tangential_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)
        return 0.0;
    const double w = real("weight"), p = real("exponent"), u = z.value() / l;
    return rIn() + (rOut() - rIn()) * ((1 - w) * u + w * std::pow(std::tan(kPi * z.value() / (4 * l)), p));
}

double exponential_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L(), r0 = rIn();
    if (l * r0 == 0)
        return 0.0;
    // Equal steps in z multiply the radius by equal factors: radii 1 and 4 give 2 halfway.
    return r0 * std::exp(z.value() / l * std::log(rOut() / r0));
}

double hyperbolic_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)
        return 0.0;
    const double u = z.value() / l, a = rIn(), b = rOut();
    const double radicand = a * a + (b * b - a * a) * u * u;
    // A section narrowing to 0 has a negative radicand just past its output plane, where
    // normalAt's chord looks; the root would be NaN.
    return radicand < 0 ? 0.0 : std::sqrt(radicand);
}

double polynomial_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L(), p = real("exponent");
    if (l == 0 || p == -1)
        return 0.0;
    const double u = z.value() / l;
    return rIn() + (rOut() - rIn()) * (p + 1) * std::pow(u, p) * (1 - p * u / (p + 1));
}

double simple_polynomial_profileImpl::radiusAt(const kavro::Unit& z) const
{
    const double l = L();
    if (l == 0)  // a section without length has only its input radius
        return rIn();
    const double w = real("weight"), p = real("exponent"), u = z.value() / l;
    return rIn() + (rOut() - rIn()) * ((1 - w) * u + w * std::pow(u, p));
}

}  // namespace zoral::geometry

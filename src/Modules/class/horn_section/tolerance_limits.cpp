// tolerance_limits.cpp — the tolerances a horn takes, and the refusal of one it does not.
#include "class/horn_section/tolerance_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zoral {

void HornExtent::add(double z, double rho)
{
    const double r = std::fabs(rho);
    if (m_empty) {
        m_empty = false;
        m_front = m_back = z;
        narrowest_radius = r;
    }
    m_front = std::min(m_front, z);
    m_back = std::max(m_back, z);
    narrowest_radius = std::min(narrowest_radius, r);
    length = m_back - m_front;
}

HornExtent interior_extent(const InteriorMesh& mesh)
{
    HornExtent extent;
    double z = 0;
    for (int j = 1; j <= mesh.modules(); ++j) {
        extent.add(z, mesh(1, j));
        z += mesh(4, j) + mesh(5, j) + mesh(6, j);
        extent.add(z, mesh(3, j));
    }
    return extent;
}

ToleranceLimits tolerance_limits(const HornExtent& horn) { return {horn.narrowest_radius, horn.length}; }

namespace {

// Six significant digits, as the echo of a set writes a tolerance.
std::string number_text(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

// The bound in the user's unit, by the ratio the user's value bears to its value in metres.
std::string in_user_unit(double bound, const ToleranceEntry& entry)
{
    const double scale = entry.metres != 0 ? entry.user / entry.metres : 1.0;
    return number_text(bound * scale) + " " + entry.unit;
}

std::string value_text(const ToleranceEntry& entry) { return number_text(entry.user) + " " + entry.unit; }

}  // namespace

std::optional<std::string> tolerance_refusal(const ToleranceLimits& limits, const ToleranceEntry& longitudinal,
                                             const ToleranceEntry& radial)
{
    if (limits.longitudinal > 0 && !(longitudinal.metres < limits.longitudinal))
        return "The longitudinal_tolerance " + value_text(longitudinal) +
               " is not below the length of the horn's inside, " + in_user_unit(limits.longitudinal, longitudinal) +
               ".";
    if (limits.radial > 0 && !(radial.metres < limits.radial))
        return "The radial_tolerance " + value_text(radial) + " is not below the horn's narrowest wall radius, " +
               in_user_unit(limits.radial, radial) + ": a perturbed radius could reach zero or less.";
    return std::nullopt;
}

}  // namespace zoral

// TrackBall.cpp — the arcball.
#include "TrackBall.h"

#include <algorithm>
#include <cmath>

namespace zoral::views {

Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
            a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z, a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x};
}

namespace TrackBall {

void GenericTrackball::reset() { m_startOrientation = m_orientation = m_dragRotation = Quaternion{}; }

Vector3 GenericTrackball::projectToSphere(double x, double y) const
{
    const double r2 = m_radius * m_radius, d2 = x * x + y * y;
    if (d2 <= r2)
        return {x, y, std::sqrt(r2 - d2)};
    const double s = m_radius / std::sqrt(d2);
    return {x * s, y * s, 0};
}

const std::array<double, 16>& GenericTrackball::rotationMatrix()
{
    const auto [w, x, y, z] = m_orientation;
    m_matrix = {1 - 2 * (y * y + z * z),
                2 * (x * y + w * z),
                2 * (x * z - w * y),
                0,
                2 * (x * y - w * z),
                1 - 2 * (x * x + z * z),
                2 * (y * z + w * x),
                0,
                2 * (x * z + w * y),
                2 * (y * z - w * x),
                1 - 2 * (x * x + y * y),
                0,
                0,
                0,
                0,
                1};
    return m_matrix;
}

void Shoemake::reset()
{
    GenericTrackball::reset();
    m_savedSpin = 0;
    m_pressPoint = m_currentPoint = projectToSphere(0, 0);
}

void Shoemake::press(double x, double y)
{
    m_startOrientation = m_orientation;
    m_orientation = m_dragRotation = Quaternion{};
    m_pressPoint = m_currentPoint = projectToSphere(x, y);
    m_orientation = m_dragRotation * m_startOrientation;
}

void Shoemake::move(double x, double y)
{
    m_currentPoint = projectToSphere(x, y);
    m_dragRotation = rotationBetween(m_pressPoint, m_currentPoint);
    m_orientation = m_dragRotation * m_startOrientation;
}

Quaternion Shoemake::rotationBetween(const Vector3& from, const Vector3& to) const
{
    auto unit = [](Vector3 v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (n > 0)
            for (double& c : v)
                c /= n;
        return v;
    };
    const Vector3 p = unit(from), q = unit(to);
    // -((0, q)(0, p)) = (p.q, p x q)
    return {p[0] * q[0] + p[1] * q[1] + p[2] * q[2], p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
            p[0] * q[1] - p[1] * q[0]};
}

namespace {

constexpr double kHalfPi = 1.5707963267948966, kPi = 3.141592653589793, kTwoPi = 6.283185307179586,
                 kQuarterPi = 0.7853981633974483;

Quaternion conjugate(const Quaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

// The vector part of q (0, v) conj(q): v turned by q.
Vector3 rotated(const Quaternion& q, const Vector3& v)
{
    const Quaternion r = q * Quaternion{0, v[0], v[1], v[2]} * conjugate(q);
    return {r.x, r.y, r.z};
}

Quaternion aboutZ(double t) { return {std::cos(t / 2), 0, 0, std::sin(t / 2)}; }
Quaternion aboutY(double t) { return {std::cos(t / 2), 0, std::sin(t / 2), 0}; }

// Angles from atan2 into [0, 2 pi); a tiny negative remainder of rounding counts as 0.
double wrapAngle(double t)
{
    if (t >= 0)
        return t;
    return t > -0.00001 ? 0 : t + kTwoPi;
}

}  // namespace

void Shoemake::setRotationAngles(double alpha, double beta, double gamma)
{
    const double ca = std::cos(alpha / 2), sa = std::sin(alpha / 2), cb = std::cos(beta / 2), sb = std::sin(beta / 2),
                 cg = std::cos(gamma / 2), sg = std::sin(gamma / 2);
    // qz(alpha) qy(beta) qz(gamma), multiplied out.
    m_startOrientation = {ca * cb * cg - sa * cb * sg, ca * sb * sg - sa * sb * cg, sa * sb * sg + ca * sb * cg,
                          ca * cb * sg + sa * cb * cg};
    m_dragRotation = Quaternion{};
    m_orientation = m_dragRotation * m_startOrientation;
}

std::array<double, 3> Shoemake::rotationAngles() const
{
    const Quaternion& r = m_orientation;
    const Vector3 z = rotated(r, {0, 0, 1});
    double beta = std::acos(std::clamp(z[2], -1.0, 1.0));  // rounding may leave |z| just above 1
    if (std::abs(std::fmod(beta, kPi)) < 0.00001) {
        // The scene's z axis points along the view axis: both z turns act about the same line, and
        // the turned x axis gives their combined angle.
        beta = beta > kHalfPi ? kPi : 0;
        const Vector3 x = rotated(r, {1, 0, 0});
        return {wrapAngle(std::atan2(x[1], x[0])), beta, 0};
    }
    const double alpha = wrapAngle(std::atan2(z[1], z[0]));
    // What is left after the first two turns is a turn about z; (1, 1, 1) shows its angle off pi/4.
    const Quaternion rest = conjugate(aboutZ(alpha) * aboutY(beta)) * r;
    const Vector3 v = rotated(rest, {1, 1, 1});
    return {alpha, beta, wrapAngle(std::atan2(v[1], v[0]) - kQuarterPi)};
}

void Shoemake::setViewAngles(double tilt, double spin, double screenAngle)
{
    m_savedSpin = spin;
    setRotationAngles(screenAngle + kHalfPi, tilt, kPi - spin);
}

std::array<double, 3> Shoemake::viewAngles() const
{
    const auto [alpha, beta, gamma] = rotationAngles();
    double spin = 0, screen = 0;
    // rotationAngles gives exactly 0 or pi where the two z turns cannot be told apart.
    if (beta == 0) {
        spin = m_savedSpin;
        screen = std::fmod((alpha - kHalfPi) - (kPi - m_savedSpin), kTwoPi);
    } else if (beta == kPi) {
        spin = m_savedSpin;
        screen = std::fmod((kPi - m_savedSpin) + (alpha + kHalfPi), kTwoPi);
    } else {
        spin = kPi - gamma;
        screen = alpha - kHalfPi;
    }
    if (screen < -0.001)
        screen += kTwoPi;
    else if (screen < 0.001)
        screen = 0;
    else if (screen >= kTwoPi)
        screen -= kTwoPi;
    // The spin has no upper wrap: a spin set above 2 pi at tilt 0 or pi comes back as set.
    if (spin < -0.001)
        spin += kTwoPi;
    else if (spin < 0.001)
        spin = 0;
    return {beta, spin, screen};
}

}  // namespace TrackBall

}  // namespace zoral::views

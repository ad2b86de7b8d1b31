// TrackBall.cpp — the arcball.
#include "TrackBall.h"

#include <cmath>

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

}  // namespace TrackBall

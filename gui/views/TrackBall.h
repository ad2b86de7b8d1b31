// TrackBall.h — unit-quaternion arcball rotation for the 3D views: a drag from one point of the
// unit sphere to another turns the scene by twice the angle between them (Shoemake's arcball).
#pragma once
#include <array>

struct Quaternion {
    double w = 1, x = 0, y = 0, z = 0;  // scalar part first
};
// The Hamilton product (a, u)(b, v) = (ab - u.v, av + bu + u x v); not renormalised.
Quaternion operator*(const Quaternion& a, const Quaternion& b);

namespace TrackBall {

using Vector3 = std::array<double, 3>;

class GenericTrackball {
public:
    virtual ~GenericTrackball() = default;
    virtual void reset();
    virtual void press(double x, double y) = 0;
    virtual void move(double x, double y) = 0;
    virtual void release(double x, double y) = 0;
    virtual Quaternion rotationBetween(const Vector3& from, const Vector3& to) const = 0;

    // A normalised view point (x, y in [-1, 1]) on the sphere; outside it, on its rim (z = 0).
    Vector3 projectToSphere(double x, double y) const;
    // The orientation as an OpenGL matrix, column-major, no translation.
    const std::array<double, 16>& rotationMatrix();
    Quaternion orientation() const { return m_orientation; }
    Vector3 pressPoint() const { return m_pressPoint; }
    Vector3 currentPoint() const { return m_currentPoint; }

protected:
    Quaternion m_startOrientation, m_orientation, m_dragRotation;
    double m_radius = 1;
    Vector3 m_pressPoint{}, m_currentPoint{};
    std::array<double, 16> m_matrix{};
};

class Shoemake : public GenericTrackball {
public:
    void reset() override;
    void press(double x, double y) override;
    void move(double x, double y) override;
    void release(double x, double y) override { move(x, y); }
    Quaternion rotationBetween(const Vector3& from, const Vector3& to) const override;
};

}  // namespace TrackBall

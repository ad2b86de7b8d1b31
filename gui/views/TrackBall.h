// TrackBall.h — unit-quaternion arcball rotation for the 3D views: a drag from one point of the
// unit sphere to another turns the scene by twice the angle between them (Shoemake's arcball).
#pragma once
#include <array>

namespace zoral::views {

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

    // The orientation as z-y-z Euler angles (radians): qz(alpha) qy(beta) qz(gamma), that is a turn
    // by gamma about the scene's own z axis, a tilt by beta about y, then a turn by alpha about the
    // view's z axis. Setting starts a new base orientation with no drag in progress; the angles are
    // taken as they are. Reading gives alpha and gamma in [0, 2 pi), beta in [0, pi]; where beta is
    // 0 or pi only the sum (or difference) of the two z turns is fixed, and gamma is reported as 0.
    void setRotationAngles(double alpha, double beta, double gamma);
    std::array<double, 3> rotationAngles() const;
    // The same orientation as a view: tilt (angle between the scene's z axis and the direction to
    // the viewer), spin (turn of the scene about its own z axis, clockwise seen from its tip) and
    // screen angle (where the z axis points on the screen, counter-clockwise from straight up).
    // At tilt 0 or pi the spin cannot be told from the screen angle: the last spin set is used.
    void setViewAngles(double tilt, double spin, double screenAngle);
    std::array<double, 3> viewAngles() const;
    double savedSpin() const { return m_savedSpin; }

private:
    double m_savedSpin = 0;  // the spin of the last setViewAngles; 0 after reset
};

}  // namespace TrackBall

}  // namespace zoral::views

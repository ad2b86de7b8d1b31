// trackball_angles_test.cpp — the arcball's orientation as Euler angles and as view angles: the
// quaternion against qz(a) qy(b) qz(g) built independently, the round trips, the gimbal cases at
// tilt 0 and pi, and the wrapping of spin and screen angle.
#include "TrackBall.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::views;

namespace {

constexpr double kPi = 3.141592653589793, kTwoPi = 2 * kPi;

Quaternion aboutZ(double t) { return {std::cos(t / 2), 0, 0, std::sin(t / 2)}; }
Quaternion aboutY(double t) { return {std::cos(t / 2), 0, std::sin(t / 2), 0}; }

// Equal as rotations: q and -q turn alike.
void expectSameRotation(const Quaternion& a, const Quaternion& b)
{
    const double dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::abs(dot), 1.0, 1e-12);
}

struct ViewCase {
    const char* name;
    double tilt, spin, screen;              // set
    double alpha, beta, gamma;              // rotationAngles (NaN: not checked)
    double backTilt, backSpin, backScreen;  // viewAngles
    double tolerance;
};

const double kNaN = std::nan("");

const ViewCase kViewCases[] = {
    {"field inside the horn", 2.12891, 1.02201, 3.4358, 5.006596, 2.12891, 2.119583, 2.12891, 1.02201, 3.4358, 1e-6},
    {"tilt 0: only the sum of the z turns counts", 0, 1, 2, 5.712389, 0, 0, 0, 1, 2, 1e-6},
    {"tilt pi: only their difference counts", kPi, 1, 2, 4.570796, kPi, 0, kPi, 1, 2, 1e-6},
    {"a tilt of 1e-6 is taken as 0", 0.000001, 1, 2, kNaN, 0, 0, 0, 1, 2, 1e-5},
    {"just below pi is no gimbal case", kPi - 0.000001, 1, 2, kNaN, kNaN, kNaN, kPi - 0.000001, 1, 2, 1e-9},
    {"spin and screen angle near 0 come back as 0", 1, 0.0005, 0.0005, kNaN, 1, kNaN, 1, 0, 0, 1e-9},
    {"slightly negative ones too", 1, -0.0005, -0.0005, kNaN, 1, kNaN, 1, 0, 0, 1e-9},
    {"a negative spin wraps up", 1, -1, 2, kNaN, 1, kNaN, 1, kTwoPi - 1, 2, 1e-9},
    {"a screen angle just below 2 pi is 0", 1, 1, 6.283, kNaN, 1, kNaN, 1, 1, 0, 1e-9},
    {"a spin above 2 pi wraps at a tilt", 1, 7, 2, kNaN, 1, kNaN, 1, 7 - kTwoPi, 2, 1e-9},
    {"but not at tilt 0, where the saved spin is used", 0, 7, 2, kNaN, 0, 0, 0, 7, 2, 1e-9},
};

}  // namespace

TEST(TrackBallAngles, EulerAnglesAreTheZYZProduct)
{
    const double angles[][3] = {{0.3, 1.1, 2.0}, {5.0, 2.5, 0.2}, {2.12891, 0.7, 4.4}, {1, 0, 0}, {0, kPi, 1}};
    for (const auto& a : angles) {
        SCOPED_TRACE(a[0]);
        TrackBall::Shoemake ball;
        ball.reset();
        ball.setRotationAngles(a[0], a[1], a[2]);
        expectSameRotation(ball.orientation(), aboutZ(a[0]) * aboutY(a[1]) * aboutZ(a[2]));
        const auto [alpha, beta, gamma] = ball.rotationAngles();
        EXPECT_GE(alpha, 0);
        EXPECT_LT(alpha, kTwoPi);
        EXPECT_GE(gamma, 0);
        EXPECT_LT(gamma, kTwoPi);
        if (a[1] != kPi) {
            // Read back, the angles give the same rotation again (at beta 0 as one combined turn).
            expectSameRotation(aboutZ(alpha) * aboutY(beta) * aboutZ(gamma), ball.orientation());
        } else {
            // At beta = pi the first angle is the direction of the turned x axis, a - g + pi, which
            // the view angles take back apart.
            EXPECT_NEAR(alpha, std::fmod(a[0] - a[2] + kPi + kTwoPi, kTwoPi), 1e-12);
            EXPECT_EQ(gamma, 0);
        }
    }
}

TEST(TrackBallAngles, ViewAnglesRoundTrip)
{
    for (const ViewCase& c : kViewCases) {
        SCOPED_TRACE(c.name);
        TrackBall::Shoemake ball;
        ball.reset();
        ball.setViewAngles(c.tilt, c.spin, c.screen);
        EXPECT_EQ(ball.savedSpin(), c.spin);
        const auto [alpha, beta, gamma] = ball.rotationAngles();
        if (!std::isnan(c.alpha)) {
            EXPECT_NEAR(alpha, c.alpha, 1e-6);
        }
        if (!std::isnan(c.beta)) {
            EXPECT_NEAR(beta, c.beta, 1e-12);
        }
        if (!std::isnan(c.gamma)) {
            EXPECT_NEAR(gamma, c.gamma, 1e-6);
        }
        const auto [tilt, spin, screen] = ball.viewAngles();
        EXPECT_NEAR(tilt, c.backTilt, c.tolerance);
        EXPECT_NEAR(spin, c.backSpin, c.tolerance);
        EXPECT_NEAR(screen, c.backScreen, c.tolerance);
    }
}

TEST(TrackBallAngles, ResetIsTheIdentityWithItsOwnScreenAngle)
{
    TrackBall::Shoemake ball;
    ball.setViewAngles(1, 2, 3);
    ball.reset();
    EXPECT_EQ(ball.savedSpin(), 0);
    const auto [alpha, beta, gamma] = ball.rotationAngles();
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(beta, 0);
    EXPECT_EQ(gamma, 0);
    // fmod(-3 pi / 2, 2 pi) raised by 2 pi.
    const auto [tilt, spin, screen] = ball.viewAngles();
    EXPECT_EQ(tilt, 0);
    EXPECT_EQ(spin, 0);
    EXPECT_NEAR(screen, kPi / 2, 1e-15);
}

TEST(TrackBallAngles, ADragStartsFromTheAnglesSetAndKeepsTheSavedSpin)
{
    TrackBall::Shoemake ball;
    ball.reset();
    ball.setRotationAngles(0.4, 0.9, 1.3);
    const Quaternion set = ball.orientation();
    ball.press(0, 0);
    ball.move(0.3, 0.2);
    ball.release(0.3, 0.2);
    // The drag rotation is applied in front of the set orientation.
    const TrackBall::Vector3 p{0, 0, 1}, q = ball.currentPoint();
    expectSameRotation(ball.orientation(), ball.rotationBetween(p, q) * set);
    ball.setViewAngles(1, 0.5, 2);
    ball.press(0.1, 0.1);
    ball.move(-0.2, 0.3);
    EXPECT_EQ(ball.savedSpin(), 0.5);
}

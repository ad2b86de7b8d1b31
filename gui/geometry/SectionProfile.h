// SectionProfile.h — the radius law of one profile-based horn section: the abstract profile and the
// eight analytic types, each reading its mirror object directly (the profile keeps no copies).
#pragma once
#include "GeometryNode.h"

#include <QString>

#include <utility>

namespace zoral::geometry {

// z is measured from the section's input plane (0) towards its output plane (L); metres throughout.
class SectionProfile : public TObject {
public:
    SectionProfile() : TObject(nullptr) {}
    void move(const zoral::kavro::UnnnnPoint&, const zoral::kavro::UnnnnPoint&, bool) override {
    }  // a profile stays put
    zoral::link::ClassBasePtr object() const override = 0;

    virtual void updateData() {}  // rebuilds data derived from the mirror object (the spline profile)
    virtual void setInputRadius(zoral::kavro::Unit r) = 0;
    virtual zoral::kavro::Unit inputRadius() const = 0;
    virtual void setOutputRadius(zoral::kavro::Unit r) = 0;
    virtual zoral::kavro::Unit outputRadius() const = 0;
    virtual void setProfileLength(zoral::kavro::Unit l) = 0;
    virtual zoral::kavro::Unit profileLength() const = 0;
    virtual double radiusAt(const zoral::kavro::Unit& z) const = 0;  // metres
    // Unit normal (axial, radial) of the wall on the side of larger radii.
    virtual std::pair<double, double> normalAt(const zoral::kavro::Unit&) const { return {0.0, 0.0}; }
    virtual zoral::kavro::Unit maxEndRadius() const = 0;  // the larger end radius; the output's on a tie
    virtual void shiftRadii(zoral::kavro::Unit delta) = 0;
    virtual QString inputRadiusName() const = 0;
    virtual QString outputRadiusName() const = 0;
};
using SectionProfilePtr = std::shared_ptr<SectionProfile>;

// What the eight analytic types share: the three dimensions on the mirror object.
class AnalyticProfile : public SectionProfile {
public:
    explicit AnalyticProfile(zoral::link::ClassBasePtr object) : m_object(std::move(object)) {}
    zoral::link::ClassBasePtr object() const override { return m_object; }
    void setInputRadius(zoral::kavro::Unit r) override;
    zoral::kavro::Unit inputRadius() const override;
    void setOutputRadius(zoral::kavro::Unit r) override;
    zoral::kavro::Unit outputRadius() const override;
    void setProfileLength(zoral::kavro::Unit l) override;
    zoral::kavro::Unit profileLength() const override;
    std::pair<double, double> normalAt(const zoral::kavro::Unit& z) const override;  // the chord over L/50
    zoral::kavro::Unit maxEndRadius() const override;
    void shiftRadii(zoral::kavro::Unit delta) override;
    QString inputRadiusName() const override { return "input_radius"; }
    QString outputRadiusName() const override { return "output_radius"; }

    // Store x clamped to the attribute's limits (the wizard's setters).
    void setExponent(double x) { setClamped("exponent", x); }
    void setWeight(double x) { setClamped("weight", x); }
    void setLengthRatio(double x) { setClamped("length_ratio", x); }

protected:
    double rIn() const { return inputRadius().value(); }
    double rOut() const { return outputRadius().value(); }
    double L() const { return profileLength().value(); }
    double real(const char* name) const;
    void setClamped(const char* name, double x);
    zoral::link::ClassBasePtr m_object;
};

class linear_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
    std::pair<double, double> normalAt(const zoral::kavro::Unit& z) const override;
};
class sinusoidal_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
    std::pair<double, double> normalAt(const zoral::kavro::Unit& z) const override;
};
class asymmetric_sine_squared_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};
class tangential_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};
class exponential_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};
class hyperbolic_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};
class polynomial_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};
class simple_polynomial_profileImpl : public AnalyticProfile {
public:
    using AnalyticProfile::AnalyticProfile;
    double radiusAt(const zoral::kavro::Unit& z) const override;
};

}  // namespace zoral::geometry

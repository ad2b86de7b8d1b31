// SplineProfile.h — the spline section profile: the mirror object's data points (in its own z and
// rho units) converted to metres and interpolated by a cubic spline; interior points are markers.
#pragma once
#include "CubicSpline.h"
#include "SectionProfile.h"

namespace zoral::geometry {

class spline_profileImpl : public SectionProfile {
public:
    explicit spline_profileImpl(zoral::link::ClassBasePtr object) : m_object(std::move(object)) {}
    static std::shared_ptr<spline_profileImpl> create(const zoral::link::ClassBasePtr& object);

    zoral::link::ClassBasePtr object() const override { return m_object; }
    int controlPointCount() const;
    QString radiusUnit() const;

    void updateData() override { rebuild(); }
    void setInputRadius(zoral::kavro::Unit r) override { setEndRadius(0, r); }
    zoral::kavro::Unit inputRadius() const override;
    void setOutputRadius(zoral::kavro::Unit r) override { setEndRadius(controlPointCount() - 1, r); }
    zoral::kavro::Unit outputRadius() const override;
    void setProfileLength(zoral::kavro::Unit l) override;
    zoral::kavro::Unit profileLength() const override;
    double radiusAt(const zoral::kavro::Unit& z) const override;
    std::pair<double, double> normalAt(const zoral::kavro::Unit& z) const override;
    zoral::kavro::Unit maxEndRadius() const override;
    void shiftRadii(zoral::kavro::Unit) override {}
    QString inputRadiusName() const override { return "data_points(1,2)"; }
    QString outputRadiusName() const override { return QString("data_points(%1,2)").arg(controlPointCount()); }

    // The property editor's edits of point i (from 0): a z outside the open interval between the
    // neighbours is dropped, and the first point's z never changes.
    void setPointZ(int i, double zInUnit);
    void setPointR(int i, double rInUnit);
    // A marker of an interior point was dragged.
    void childMoved(Marker& marker, const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d) override;

private:
    void rebuild();
    void createMarkers();
    void setEndRadius(int index, const zoral::kavro::Unit& r);
    zoral::link::ClassBasePtr m_object;
    CubicSpline m_spline;
    double m_zFactor = 1, m_rFactor = 1;
};

}  // namespace zoral::geometry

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
    // neighbours is dropped, and the first point's z never changes; r is clamped to its limits.
    void setPointZ(int i, double zInUnit);
    void setPointR(int i, double rInUnit);

    // The rows of the points, two per point in order: group "spline_z" named "z(k)" and labelled
    // "data_points(k,1)", group "spline_r" named "r(k)" and labelled "data_points(k,2)", k counted
    // from 1 and the row's index k - 1.
    QList<zoral::link::PropertyDescriptor> pointRows() const;
    static bool isPointRow(const zoral::link::PropertyDescriptor& row);
    static int pointIndex(const zoral::link::PropertyDescriptor& row);  // -1 for no point row
    // The coordinate a point row names, a `kavro::Real` in the point's own unit; invalid for any
    // other row or a point that is not there.
    QVariant pointValue(const zoral::link::PropertyDescriptor& row) const;
    // The coordinate as a length in the unit of "z_unit" or "rho_unit"; "" for any other row.
    QString pointValueText(const zoral::link::PropertyDescriptor& row) const;
    // A point row written with the edit rules of setPointZ and setPointR; false for any other row.
    bool setPointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value);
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

// Subreflectors.h — the subreflector modules the horn keeps beside its interior: the base, the
// piecewise-linear subreflector on control points (with its default hyperboloid) and the spline
// subreflector, z as a spline of the radius.
#pragma once
#include "ControlPointSequence.h"
#include "CubicSpline.h"
#include "HornModule.h"

class Subreflector : public HornModule {
public:
    using HornModule::HornModule;
    kavro::Unit length() const override { return kavro::Unit("m", 0); }
    kavro::Unit maxRadius() const override { return kavro::Unit("m", 0); }
    kavro::UnnnnPoint inputPoint() const override { return kavro::UnnnnPoint("mm", 0, 0); }
    kavro::UnnnnPoint outputPoint() const override { return kavro::UnnnnPoint("mm", 0, 0); }
    UnitQuad inputLimits() const override { return UnitQuad(); }
    UnitQuad outputLimits() const override { return UnitQuad(); }
};
using SubreflectorPtr = std::shared_ptr<Subreflector>;

class SubreflectorLinear : public Subreflector, public ControlPointSequence {
public:
    SubreflectorLinear(const TObjectPtr& parent, zoral::ClassBasePtr object)
        : Subreflector(parent), m_object(std::move(object))
    {
    }
    static std::shared_ptr<SubreflectorLinear> create(const TObjectPtr& parent, const zoral::ClassBasePtr& object);
    // A new subreflector: under a horn of output radius R, a hyperboloid (foci at z = 0 and 6R,
    // vertex at 5R) out to 2R and its rear surface R/15 behind, ten nodes in metres. Without an
    // object one is made with its twin under a name starting with "reflector".
    static std::shared_ptr<SubreflectorLinear> createDefault(const TObjectPtr& parent,
                                                             zoral::ClassBasePtr object = nullptr);

    zoral::ClassBasePtr object() const override { return m_object; }
    Outline outlinePoints() const override { return outline(); }
    Outline outlineNormals() const override { return ControlPointSequence::outlineNormals(); }
    void createMarkers() override {}
    void updateMarkers() override {}
    void childMoved(Marker& marker, const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d) override;
    void updateBoundingRect() override;
    zoral::PropertyDescriptor headerRow() const override { return rows::header("header", 0, "Subreflector", true); }
    QList<zoral::PropertyDescriptor> propertyItems() const override { return QList{headerRow()} + pointRows(0); }
    QVariant itemValue(const zoral::PropertyDescriptor& row) const override { return pointValue(row); }
    QString itemValueText(const zoral::PropertyDescriptor& row) const override { return pointValueText(row); }
    void setItemValue(const zoral::PropertyDescriptor& row, const QVariant& value) override
    {
        setPointValue(row, value);
    }
    void loadPoints();
    // False, with the warning, for the first or last point or when only three points are left.
    bool canRemovePoint(const Marker& marker) const;

protected:
    void pointMoved(int index) override;
    void storePoints() override;
    void pointInserted(int index) override;
    void pointRemoving(int) override {}
    void pointsChanged() override { notifyParent(); }

private:
    zoral::ClassBasePtr m_object;
};

class SubreflectorSpline : public Subreflector {
public:
    SubreflectorSpline(const TObjectPtr& parent, zoral::ClassBasePtr object)
        : Subreflector(parent), m_object(std::move(object))
    {
    }
    static std::shared_ptr<SubreflectorSpline> create(const TObjectPtr& parent, const zoral::ClassBasePtr& object);
    zoral::ClassBasePtr object() const override { return m_object; }
    Outline outlinePoints() const override;   // 512: the front surface out, the rear one back
    Outline outlineNormals() const override;  // 255, (rho, z) components as the spline gives them
    void updateMarkers() override {}
    void createMarkers() override;
    zoral::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Spline Subreflector", true);
    }
    void rebuild();
    double largestRadius() const { return m_largestRadius; }

private:
    // (z, rho) of node i in metres, whatever order the object stores them in.
    std::pair<double, double> node(int i) const;
    zoral::ClassBasePtr m_object;
    mutable CubicSpline m_spline;  // rho -> z
    double m_largestRadius = 0;
};

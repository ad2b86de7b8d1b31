// SimpleModules.h — the section modules without a profile whose geometry is a few numbers: the
// waveguide step, the uniform waveguide, the radius mismatch between two modules and the section
// of axial corrugations.
#pragma once
#include "HornModule.h"

namespace zoral::geometry {

// Shared by the modules that hold one mirror object and no profile.
class HornModuleWithObject : public HornModule {
public:
    HornModuleWithObject(const TObjectPtr& parent, zoral::link::ClassBasePtr object)
        : HornModule(parent), m_object(std::move(object))
    {
    }
    zoral::link::ClassBasePtr object() const override { return m_object; }
    zoral::kavro::Real dielectricConstant() const override;
    AttributeReference inputAttribute() const override;
    AttributeReference outputAttribute() const override;
    bool isLinked(const zoral::link::ClassBasePtr& object, const QString& name) const override
    {
        return endsLinked(object, name, inputAttribute(), outputAttribute());
    }
    AttributeReference linkedAttribute(const zoral::link::ClassBasePtr& object, const QString& name) const override
    {
        return endsLinkedAttribute(object, name, inputAttribute(), outputAttribute());
    }

protected:
    // After the input end moved axially by z (metres) to radius r: the module follows in its horn.
    void inputMoved(double z, double r);
    double x0() const { return position().x().value(); }
    zoral::link::ClassBasePtr m_object;
};

class HornModuleStep : public HornModuleWithObject {
public:
    using HornModuleWithObject::HornModuleWithObject;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Step Section", true);
    }
    Outline outlinePoints() const override;
    Outline outlineNormals() const override;
    zoral::kavro::Unit length() const override;
    zoral::kavro::Unit maxRadius() const override;
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    void updateBoundingRect() override { boundToEnds(maxRadius().value()); }
};

class HornModuleWaveguide : public HornModuleWithObject {
public:
    using HornModuleWithObject::HornModuleWithObject;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Input Wave Guide", true);
    }
    Outline outlinePoints() const override;
    Outline outlineNormals() const override { return {QPointF(0, 1)}; }
    zoral::kavro::Unit length() const override;
    zoral::kavro::Unit maxRadius() const override;
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    void updateBoundingRect() override { boundToEnds(maxRadius().value()); }
};

// A radius step between two modules: zero length, no mirror object of its own (a placeholder), one
// marker on the axis that carries the remedies. Its ends are set by the horn. It has no wall of its
// own: the neighbours' walls meet at the junction, and the marker shows that they do not agree.
class HornModuleMismatch : public HornModule {
public:
    explicit HornModuleMismatch(const TObjectPtr& parent);
    static std::shared_ptr<HornModuleMismatch> create(const TObjectPtr& parent);
    zoral::link::ClassBasePtr object() const override { return m_placeholder; }
    zoral::kavro::Unit length() const override { return zoral::kavro::Unit("mm", 0); }
    zoral::kavro::Unit maxRadius() const override;
    zoral::kavro::UnnnnPoint inputPoint() const override { return m_input; }
    zoral::kavro::UnnnnPoint outputPoint() const override { return m_output; }
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override { return inputLimits(); }
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    void createMarkers() override;
    void updateMarkers() override {}
    void childMoved(Marker&, const zoral::kavro::UnnnnPoint&, const zoral::kavro::UnnnnPoint&) override {}  // fixed
    QList<zoral::link::PropertyDescriptor> propertyItems() const override { return {}; }
    void updateBoundingRect() override;

private:
    zoral::link::ClassBasePtr m_placeholder;
    zoral::kavro::UnnnnPoint m_input, m_output;
};

class HornModuleAxialCorrugations : public HornModuleWithObject {
public:
    using HornModuleWithObject::HornModuleWithObject;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Axial Corrugations", true);
    }
    Outline outlinePoints() const override;         // 4N + 1 points
    Outline outlineNormals() const override;        // 4N
    zoral::kavro::Unit length() const override;     // a N
    zoral::kavro::Unit maxRadius() const override;  // R0 + (t + w) N
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    void updateBoundingRect() override { boundToEnds(maxRadius().value()); }
};

}  // namespace zoral::geometry

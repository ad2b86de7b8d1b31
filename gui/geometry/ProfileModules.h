// ProfileModules.h — the section modules that follow a section profile: smooth wall, single-depth
// and dual-depth corrugations, and the single-depth section with a mode converter.
#pragma once
#include "HornModule.h"

#include <functional>

namespace zoral::geometry {

// What the four share: the mirror object, its profile, the ends, their limits and moves.
class HornModuleProfiled : public HornModule {
public:
    HornModuleProfiled(const TObjectPtr& parent, zoral::link::ClassBasePtr section)
        : HornModule(parent), m_section(std::move(section))
    {
    }
    zoral::link::ClassBasePtr object() const override { return m_section; }
    // Installs a profile (made a child of this module) and brings the module up to date.
    void setProfile(const SectionProfilePtr& profile);
    zoral::kavro::Unit length() const override;
    zoral::kavro::Unit maxRadius() const override;
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    zoral::kavro::Real dielectricConstant() const override;
    void updateBoundingRect() override { boundToEnds(largestRadius(outlinePoints())); }
    // The heading, the profile type row, the profile's rows, the section's rows; for a spline
    // profile the section's rows come first, then the spline's own and a z and an r row per point.
    // Writing the profile type row gives the section a profile object of that type with the same
    // dimensions. The r of the first and of the last point is an end radius: writing it moves that
    // joint, so the neighbour follows; every other point row is written to the spline.
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    std::shared_ptr<zoral::link::PropertyObject> ownerOf(const zoral::link::PropertyDescriptor& row) const override;
    // The profile type row as an undoable edit, when the program has installed who makes it.
    bool setValueUndoable(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    virtual zoral::link::PropertyDescriptor profileTypeRow() const = 0;
    // Makes (and pushes) the undoable change of a section's profile to another type; returns false
    // when it made none. Installed by the program, which knows the undo history.
    using ProfileTypeEdit = std::function<bool(const std::shared_ptr<HornModuleProfiled>&, const QString& type)>;
    static void setProfileTypeEdit(ProfileTypeEdit edit);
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
    std::vector<zoral::link::ClassBasePtr> rowObjects() const override;
    void setSplinePointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value);
    zoral::link::PropertyDescriptor typeRow(const QString& group, int index) const;
    double x0() const { return position().x().value(); }
    zoral::link::ClassBasePtr m_section;
};

class HornModuleSmooth : public HornModuleProfiled {
public:
    using HornModuleProfiled::HornModuleProfiled;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Smooth Section", true);
    }
    zoral::link::PropertyDescriptor profileTypeRow() const override { return typeRow("hms", 0); }
    Outline outlinePoints() const override;   // 400 samples of the profile
    Outline outlineNormals() const override;  // 399, each at its segment's start
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    void updateBoundingRect() override { boundToEnds(); }  // only the ends count
};

class HornModuleSingleDepth : public HornModuleProfiled {
public:
    using HornModuleProfiled::HornModuleProfiled;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("hmsd", 0, "Single Depth Section", true);
    }
    zoral::link::PropertyDescriptor profileTypeRow() const override { return typeRow("hmsd", 1); }
    Outline outlinePoints() const override;   // 4N + 1 points
    Outline outlineNormals() const override;  // 4N
};

class HornModuleDualDepth : public HornModuleProfiled {
public:
    using HornModuleProfiled::HornModuleProfiled;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("hmdd", 50, "Dual Depth Section", true);
    }
    zoral::link::PropertyDescriptor profileTypeRow() const override { return typeRow("hmdd", 0); }
    Outline outlinePoints() const override;   // 8N + 1 points
    Outline outlineNormals() const override;  // 8N
};

class HornModuleSingleDepthModeConverter : public HornModuleProfiled {
public:
    using HornModuleProfiled::HornModuleProfiled;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("hmsdmc", 50, "Single Depth Horn with Mode Converter", true);
    }
    zoral::link::PropertyDescriptor profileTypeRow() const override { return typeRow("hmsdmc", 0); }
    Outline outlinePoints() const override;
    Outline outlineNormals() const override;
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    // The rows' values with the limits that keep r_in <= r_out <= 1000 r_in (both end radius rows,
    // those of a spline's first and last point among them), M <= N for the slot counts and
    // min_ratio <= max_ratio, each value clamped into them.
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    // A value of those rows is clamped into the same limits before it is written.
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;

private:
    zoral::kavro::Unit m_axialOffset{"mm", 0};
};

// The corrugation depth law Z(lambda, r) = lambda/4 exp(x^1.134 / 2.114), x = lambda / (2 pi r), in
// metres; 0 where lambda or r is 0 (the law divides by both).
double corrugationDepth(double lambda, double radius);
// exp(X(lambda, r)) alone.
double depthGrowth(double lambda, double radius);

// The three kinds of mode converter.
QString variableDepthSlotsName();
QString ringLoadedSlotsName();
QString variableWidthToPitchSlotName();

}  // namespace zoral::geometry

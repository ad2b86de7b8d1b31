// HornModule.h — the base of every section of the horn: the two ends with their markers, the limits
// within which an end may be moved, the drags that turn into joint moves of the horn, the bounding
// rectangle; and UnitQuad, the four movement limits of one end.
#pragma once
#include "GeometryNode.h"
#include "PropertyRows.h"
#include "SectionProfile.h"

namespace zoral::geometry {

class Horn;

// How far one end may move: first towards the input (-z), second towards the aperture (+z), third
// radius increase, fourth radius decrease. The default allows no movement.
struct UnitQuad {
    zoral::kavro::Unit first{"mm", 0}, second{"mm", 0}, third{"mm", 0}, fourth{"mm", 0};
    static UnitQuad unbounded();
    static UnitQuad minimum(const UnitQuad& a, const UnitQuad& b);  // field by field; a's on a tie
};
constexpr double kUnboundedMetres = 1.7976931348623156e305;

// A module is also the property editor's object: a heading row, then the rows of its mirror objects
// (a profile's first), each answered by the object whose class name is the row's group.
class HornModule : public zoral::link::PropertyObject, public TObject {
public:
    explicit HornModule(const TObjectPtr& parent) : TObject(parent) {}
    using TObject::parent;  // the tree's parent, not the Qt one (which stays null)
    using TObject::setParent;

    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    // A row of an end radius becomes a move of that joint (the neighbour follows); other rows are
    // written to their object, and the horn lays its modules out again.
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    std::shared_ptr<zoral::link::PropertyObject> ownerOf(const zoral::link::PropertyDescriptor& row) const override;
    virtual zoral::link::PropertyDescriptor headerRow() const { return rows::header("header", 0, QString(), true); }

    bool isModule() const override { return true; }
    void move(const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d, bool flag) override;
    void moveBy(const zoral::kavro::UnnnnPoint& d) override;  // axial part only; the rectangle follows
    void childMoved(Marker& marker, const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d) override;
    // The output end of the last module is the aperture, which the layout keeps at z = 0.
    bool markerChangesLength(const Marker& marker) const override;
    QRectF boundingRect() const override { return m_boundingRect; }
    zoral::link::ClassBasePtr object() const override = 0;

    SectionProfilePtr profile() const { return m_profile; }
    QString title() const { return m_title; }  // the heading the horn shows above an exterior's rows
    std::shared_ptr<Horn> horn() const;        // the parent as a horn, or null
    std::shared_ptr<HornModule> nextModule() const;
    std::shared_ptr<HornModule> previousModule() const;

    virtual void createMarkers();  // the two end markers and their mirror images
    virtual void updateMarkers();
    void refresh();
    void moveInput(const zoral::kavro::UnnnnPoint& d);   // asks the horn to move this module's input joint
    void moveOutput(const zoral::kavro::UnnnnPoint& d);  // and its output joint
    virtual UnitQuad inputLimits() const = 0;
    virtual UnitQuad outputLimits() const = 0;
    virtual zoral::kavro::UnnnnPoint inputPoint() const = 0;  // relative to the module's position
    virtual zoral::kavro::UnnnnPoint outputPoint() const = 0;
    virtual void setInputPoint(zoral::kavro::UnnnnPoint p);  // the profile-based behaviour
    virtual void setOutputPoint(zoral::kavro::UnnnnPoint q);
    virtual void updateBoundingRect() {}
    virtual zoral::kavro::Real dielectricConstant() const { return zoral::kavro::Real(1.0); }
    // The furthest outline point from p (module coordinates).
    zoral::kavro::Unit maxDistanceTo(const zoral::kavro::UnnnnPoint& p) const;
    bool isHornOutputMarker(const Marker& marker) const;
    // The radii a move of the input (output) joint can give this end, the neighbour following, as
    // {lowest, highest} in metres; a bound nothing sets is beyond kUnboundedMetres in size.
    std::pair<double, double> jointRadiusRange(bool input) const;
    // A row's value (a kavro::Unit in metres, or a kavro::Real in units of `factor` metres) with
    // its limits narrowed to what the joint's move allows: a value outside is refused at entry
    // rather than stopped at the limit of the move.
    QVariant withJointLimits(const QVariant& value, bool input, double factor = 1) const;
    // The shared-radius rule of most modules: `input` is linked to the previous module's output
    // attribute, `output` to the next module's input attribute (an empty name links nothing).
    bool endsLinked(const zoral::link::ClassBasePtr& object, const QString& name, const AttributeReference& input,
                    const AttributeReference& output) const;
    AttributeReference endsLinkedAttribute(const zoral::link::ClassBasePtr& object, const QString& name,
                                           const AttributeReference& input, const AttributeReference& output) const;

protected:
    // The mirror objects whose rows the module lists, in order.
    virtual std::vector<zoral::link::ClassBasePtr> rowObjects() const { return {object()}; }
    zoral::link::ClassBasePtr rowOwner(const zoral::link::PropertyDescriptor& row) const;
    void setBoundingRect(const QRectF& r) { m_boundingRect = r; }
    // The rectangle (in, -m, out - in, 2m) over the ends, m the larger end radius or `atLeast`.
    void boundToEnds(double atLeast = 0);
    void setProfileField(const SectionProfilePtr& p) { m_profile = p; }
    // After an edit of the module's shape: its markers and extent follow, the horn lays its modules
    // out again and finds its mismatches, and the parent hears of it.
    void shapeEdited();

private:
    QRectF m_boundingRect;
    QString m_title;
    SectionProfilePtr m_profile;
};
using HornModulePtr = std::shared_ptr<HornModule>;

// Largest radius among outline points.
double largestRadius(const Outline& points);
// The rectangle (z_min, -r_max, z_max - z_min, 2 r_max) over the points, in their own frame; the null
// rectangle for no points, which has no extent to unite with.
QRectF outlineExtent(const Outline& points);

}  // namespace zoral::geometry

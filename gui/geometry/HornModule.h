// HornModule.h — the base of every section of the horn: the two ends with their markers, the limits
// within which an end may be moved, the drags that turn into joint moves of the horn, the bounding
// rectangle; and UnitQuad, the four movement limits of one end.
#pragma once
#include "GeometryNode.h"
#include "SectionProfile.h"

class Horn;

// How far one end may move: first towards the input (-z), second towards the aperture (+z), third
// radius increase, fourth radius decrease. The default allows no movement.
struct UnitQuad {
    kavro::Unit first{"mm", 0}, second{"mm", 0}, third{"mm", 0}, fourth{"mm", 0};
    static UnitQuad unbounded();
    static UnitQuad minimum(const UnitQuad& a, const UnitQuad& b);  // field by field; a's on a tie
};
constexpr double kUnboundedMetres = 1.7976931348623156e305;

class HornModule : public TObject {
public:
    explicit HornModule(const TObjectPtr& parent) : TObject(parent) {}

    bool isModule() const override { return true; }
    void move(const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d, bool flag) override;
    void moveBy(const kavro::UnnnnPoint& d) override;  // axial part only; the rectangle follows
    void childMoved(Marker& marker, const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d) override;
    QRectF boundingRect() const override { return m_boundingRect; }
    zoral::ClassBasePtr object() const override = 0;

    SectionProfilePtr profile() const { return m_profile; }
    std::shared_ptr<Horn> horn() const;  // the parent as a horn, or null
    std::shared_ptr<HornModule> nextModule() const;
    std::shared_ptr<HornModule> previousModule() const;

    virtual void createMarkers();  // the two end markers and their mirror images
    virtual void updateMarkers();
    void refresh();
    void moveInput(const kavro::UnnnnPoint& d);   // asks the horn to move this module's input joint
    void moveOutput(const kavro::UnnnnPoint& d);  // and its output joint
    virtual UnitQuad inputLimits() const = 0;
    virtual UnitQuad outputLimits() const = 0;
    virtual kavro::UnnnnPoint inputPoint() const = 0;  // relative to the module's position
    virtual kavro::UnnnnPoint outputPoint() const = 0;
    virtual void setInputPoint(kavro::UnnnnPoint p);  // the profile-based behaviour
    virtual void setOutputPoint(kavro::UnnnnPoint q);
    virtual void updateBoundingRect() {}
    virtual kavro::Real dielectricConstant() const { return kavro::Real(1.0); }
    // The furthest outline point from p (module coordinates).
    kavro::Unit maxDistanceTo(const kavro::UnnnnPoint& p) const;
    bool isHornOutputMarker(const Marker& marker) const;
    // The shared-radius rule of most modules: `input` is linked to the previous module's output
    // attribute, `output` to the next module's input attribute (an empty name links nothing).
    bool endsLinked(const zoral::ClassBasePtr& object, const QString& name, const AttributeReference& input,
                    const AttributeReference& output) const;
    AttributeReference endsLinkedAttribute(const zoral::ClassBasePtr& object, const QString& name,
                                           const AttributeReference& input, const AttributeReference& output) const;

protected:
    void setBoundingRect(const QRectF& r) { m_boundingRect = r; }
    // The rectangle (in, -m, out - in, 2m) over the ends, m the larger end radius or `atLeast`.
    void boundToEnds(double atLeast = 0);
    void setProfileField(const SectionProfilePtr& p) { m_profile = p; }

private:
    QRectF m_boundingRect;
    SectionProfilePtr m_profile;
};
using HornModulePtr = std::shared_ptr<HornModule>;

// Largest radius among outline points.
double largestRadius(const Outline& points);

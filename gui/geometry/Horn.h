// Horn.h — the horn of the GUI's geometry model: its section modules in axial order (with mismatch
// modules between unequal radii), their layout ending at the aperture z = 0, and the joint moves
// that keep neighbouring modules attached.
#pragma once
#include "HornModule.h"

namespace zoral::geometry {

class HornExteriorLinear;
class Subreflector;

class Horn : public zoral::link::PropertyObject, public TObject {
public:
    explicit Horn(const TObjectPtr& parent) : TObject(parent) {}
    using TObject::parent;  // the tree's parent, not the Qt one (which stays null)
    using TObject::setParent;

    // The rows of every module (index path ending 1000 + i), the exterior (2000) and the subreflector
    // (2001), rebuilt on every call; each row is answered by the part its last index names, with that
    // index taken off. A row whose part is gone has no owner: no value, no text, no write.
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    bool setValueUndoable(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    QString itemValueRefusal(const zoral::link::PropertyDescriptor& row, const QVariant& value) const override;
    std::shared_ptr<zoral::link::PropertyObject> ownerOf(const zoral::link::PropertyDescriptor& row) const override;
    QString groupTitle(const zoral::link::PropertyDescriptor& row) const;  // the module's object name
    // The horn of a combined_horn_section mirror object; null for another type.
    static std::shared_ptr<Horn> create(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object);

    zoral::link::ClassBasePtr object() const override { return m_object; }
    // The horn is never moved as a whole: its layout keeps the aperture at z = 0.
    void move(const zoral::kavro::UnnnnPoint&, const zoral::kavro::UnnnnPoint&, bool) override {}
    // Its sections, exterior and subreflector are its members.
    bool isGroup() const override { return true; }
    int moduleCount() const { return static_cast<int>(m_modules.size()); }
    HornModulePtr moduleAt(int index) const;  // null outside the list
    int indexOf(const HornModule* module) const;
    int indexOf(const HornModulePtr& module) const { return indexOf(module.get()); }

    // index -1 appends. With updateObject the module's mirror object enters horn_sections after the
    // mirror object of the module before it. False, with a message, for a place that does not exist.
    bool insertModule(const HornModulePtr& module, int index, bool updateObject);
    bool removeModule(const HornModulePtr& module, bool updateObject);
    void layoutModules();  // end to end, the last output at z = 0

    zoral::kavro::Unit length() const override;
    zoral::kavro::Unit maxRadius() const override;
    QRectF boundingRect() const override;
    // The interior wall from input to aperture: every module's outline, in horn coordinates.
    Outline outlinePoints() const override;

    static bool radiiDiffer(const zoral::kavro::Unit& a, const zoral::kavro::Unit& b);  // relative to b, 1e-6
    void insertMismatches();
    void updateMismatches();

    static UnitQuad moduleJointLimits(const HornModulePtr& before, const HornModulePtr& after);
    static zoral::kavro::UnnnnPoint clampDisplacement(const UnitQuad& limits, const zoral::kavro::UnnnnPoint& d);
    void moveModuleInput(const HornModulePtr& module, zoral::kavro::UnnnnPoint d);
    void moveModuleOutput(const HornModulePtr& module, zoral::kavro::UnnnnPoint d);
    int nearestJointIndex(const zoral::kavro::UnnnnPoint& p) const;
    // The aperture end: the last module's output point in horn coordinates; the origin without modules.
    zoral::kavro::UnnnnPoint outputPoint() const;

    // The outer wall; the horn's "horn_exterior" follows it.
    std::shared_ptr<HornExteriorLinear> exterior() const { return m_exterior; }
    void setExterior(const std::shared_ptr<HornExteriorLinear>& exterior);
    void detachExterior();
    // The subreflector, kept beside the interior; the horn's "reflector" follows it.
    std::shared_ptr<Subreflector> subreflector() const { return m_subreflector; }
    void setSubreflector(const std::shared_ptr<Subreflector>& subreflector);
    zoral::kavro::Unit nearestJointPosition(const zoral::kavro::UnnnnPoint& p) const;

private:
    // The exterior's first point (the aperture's, no node of its own) to the aperture radius.
    void keepExteriorAtAperture();
    HornModulePtr rowPart(const zoral::link::PropertyDescriptor& row) const;
    void appendSectionObject(const zoral::link::ClassBasePtr& section);
    std::pair<int, double> nearestJoint(double x0) const;
    std::vector<zoral::link::ClassBasePtr>* hornSections() const;
    zoral::link::ClassBasePtr m_object;
    std::vector<HornModulePtr> m_modules;  // the interior, input first
    std::shared_ptr<HornExteriorLinear> m_exterior;
    std::shared_ptr<Subreflector> m_subreflector;
};
using HornPtr = std::shared_ptr<Horn>;

}  // namespace zoral::geometry

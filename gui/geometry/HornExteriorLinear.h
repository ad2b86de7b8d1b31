// HornExteriorLinear.h — the piecewise-linear outer wall of the horn: a first control point fixed at
// the horn's aperture end and one per node of the mirror object's "nodes" table, dragged through
// their markers and written back into the table in its length unit.
#pragma once
#include "ControlPointSequence.h"
#include "HornModule.h"

class QUndoCommand;

namespace zoral::geometry {

class HornExteriorLinear : public HornModule, public ControlPointSequence {
public:
    HornExteriorLinear(const TObjectPtr& parent, zoral::link::ClassBasePtr object)
        : HornModule(parent), m_object(std::move(object))
    {
    }
    static std::shared_ptr<HornExteriorLinear> create(const TObjectPtr& parent,
                                                      const zoral::link::ClassBasePtr& object);

    zoral::link::ClassBasePtr object() const override { return m_object; }
    Outline outlinePoints() const override { return outline(); }
    Outline outlineNormals() const override { return ControlPointSequence::outlineNormals(); }
    // The width and the height of the bounding rectangle (twice the largest radius), in metres.
    zoral::kavro::Unit length() const override { return zoral::kavro::Unit("m", boundingRect().width()); }
    zoral::kavro::Unit maxRadius() const override { return zoral::kavro::Unit("m", boundingRect().height()); }
    zoral::kavro::UnnnnPoint inputPoint() const override { return zoral::kavro::UnnnnPoint("m", 0, 0); }
    zoral::kavro::UnnnnPoint outputPoint() const override { return zoral::kavro::UnnnnPoint("m", 0, 0); }
    UnitQuad inputLimits() const override { return UnitQuad::unbounded(); }
    UnitQuad outputLimits() const override { return UnitQuad::unbounded(); }
    void createMarkers() override {}
    void updateMarkers() override {}
    void moveBy(const zoral::kavro::UnnnnPoint& d) override;
    void childMoved(Marker& marker, const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d) override;
    void updateBoundingRect() override;

    zoral::link::PropertyDescriptor headerRow() const override { return rows::header("header", 0, "Exterior", true); }
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    // A node's radius is never below the axis.
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override { return pointValueText(row); }
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override
    {
        setPointValue(row, value);
    }
    // A node row edits the exterior object's "nodes(k,i)": that object holds it, so that a variable
    // bound to a node is found by the row (the header row has no owner).
    std::shared_ptr<zoral::link::PropertyObject> ownerOf(const zoral::link::PropertyDescriptor& row) const override
    {
        return row.label.startsWith("nodes(") ? m_object : nullptr;
    }

    void rebuildControlPoints();
    void backObjectChanged();  // the markers to the values stored in the mirror object
    // The property editor's edit of node k's axial (or radial) coordinate, in its display unit.
    void setNodeCoordinate(int node, bool axial, double valueInUnit);
    void setFirstPointRadius(const zoral::kavro::Unit& r);

    // The undoable point edits the 2D view pushes (null: nothing to do). Insertion splits the segment
    // nearest to p among those p projects onto (r taken as |r|); removal takes the point of a picked
    // marker, never the aperture point, and only while another node remains (removing the last node
    // is removing the exterior, which is the editing layer's command); appending adds p at the end.
    QUndoCommand* insertPointCommand(zoral::kavro::UnnnnPoint p);
    QUndoCommand* removePointCommand(const TObjectPtr& picked);
    QUndoCommand* appendPointCommand(const zoral::kavro::UnnnnPoint& p);
    // While the wall is drawn, its outline runs on to the cursor.
    void setCursorVisible(bool visible);
    void setCursorPoint(const zoral::kavro::UnnnnPoint& p);

protected:
    void pointMoved(int index) override { writeRow(index); }
    void storePoints() override;
    void pointInserted(int index) override;
    void pointRemoving(int index) override;
    void pointsChanged() override;

private:
    zoral::kavro::UnnnnPoint aperturePoint() const;
    void writeRow(int pair);  // pair k >= 1 into row k of "nodes"
    zoral::link::ClassBasePtr m_object;
};

}  // namespace zoral::geometry

// Subreflectors.h — the subreflector modules the horn keeps beside its interior: the base, the
// piecewise-linear subreflector on control points (with its default hyperboloid) and the spline
// subreflector, z as a spline of the radius.
#pragma once
#include "ControlPointSequence.h"
#include "CubicSpline.h"
#include "HornModule.h"

class QUndoCommand;

namespace zoral::geometry {

class Subreflector : public HornModule {
public:
    using HornModule::HornModule;
    zoral::kavro::Unit length() const override { return zoral::kavro::Unit("m", 0); }
    zoral::kavro::Unit maxRadius() const override { return zoral::kavro::Unit("m", 0); }
    zoral::kavro::UnnnnPoint inputPoint() const override { return zoral::kavro::UnnnnPoint("mm", 0, 0); }
    zoral::kavro::UnnnnPoint outputPoint() const override { return zoral::kavro::UnnnnPoint("mm", 0, 0); }
    UnitQuad inputLimits() const override { return UnitQuad(); }
    UnitQuad outputLimits() const override { return UnitQuad(); }
    // The cursor of the 2D view while the user draws a subreflector, |r| taken; only the
    // piecewise-linear subreflector follows it.
    virtual void cursorMoved(const zoral::kavro::UnnnnPoint&) {}
};
using SubreflectorPtr = std::shared_ptr<Subreflector>;

class SubreflectorLinear : public Subreflector, public ControlPointSequence {
public:
    SubreflectorLinear(const TObjectPtr& parent, zoral::link::ClassBasePtr object)
        : Subreflector(parent), m_object(std::move(object))
    {
    }
    static std::shared_ptr<SubreflectorLinear> create(const TObjectPtr& parent,
                                                      const zoral::link::ClassBasePtr& object);
    // A new subreflector: under a horn of output radius R, a hyperboloid (foci at z = 0 and 6R,
    // vertex at 5R) out to 2R and its rear surface R/15 behind, ten nodes in metres. Without an
    // object one is made with its twin under a name starting with "reflector".
    static std::shared_ptr<SubreflectorLinear> createDefault(const TObjectPtr& parent,
                                                             zoral::link::ClassBasePtr object = nullptr);

    zoral::link::ClassBasePtr object() const override { return m_object; }
    Outline outlinePoints() const override { return outline(); }
    Outline outlineNormals() const override { return ControlPointSequence::outlineNormals(); }
    void createMarkers() override {}
    void updateMarkers() override {}
    void childMoved(Marker& marker, const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d) override;
    void updateBoundingRect() override;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Subreflector", true);
    }
    QList<zoral::link::PropertyDescriptor> propertyItems() const override { return QList{headerRow()} + pointRows(0); }
    // The first and the last point stay on the axis at z >= 0: their z is offered with minimum 0
    // (a negative z shows as 0) and their r not at all, and writes keep to the same rules.
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override { return pointValueText(row); }
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    bool isEndPoint(int index) const { return index == 0 || index == count() - 1; }
    void loadPoints();
    // False, with the warning, for the first or last point or when only three points are left.
    bool canRemovePoint(const Marker& marker) const;

    // Drawing a new subreflector in the 2D view, the model's side. The view's protocol: create the
    // module with createForDrawing (inside its undo macro), hand every cursor position to
    // cursorMoved, fix a click with drawPointIndex and the undoable insertion of the clicked point
    // at the index it returns; a click on the axis ends the drawing with finishDrawing(false) when
    // hasFixedPointAboveAxis, and Space, Return, Enter or a right click with finishDrawing(true).
    //
    // A new subreflector under the horn: three placeholder points in the horn's length from the
    // aperture (rows in metres until the first point is stored, in the setting
    // "Model/defaultlengthunit" afterwards). Without an object one is made with its twin under a
    // name starting with "reflector". Without a horn there are no rows and no points.
    static std::shared_ptr<SubreflectorLinear> createForDrawing(const TObjectPtr& parent,
                                                                zoral::link::ClassBasePtr object = nullptr);
    // The control points made anew as placeholders, one per node row; none unless there are three.
    void loadPlaceholderPoints();
    // Before the first fixed point: the first and last placeholder on the axis below the cursor
    // (never before z = 0), the middle one at it. Afterwards the follower at the cursor, the closer
    // on the axis below.
    void cursorMoved(const zoral::kavro::UnnnnPoint& cursor) override;
    // The placeholders to the click; returns the index at which the clicked point is to be inserted
    // (in front of the two placeholders).
    int drawPointIndex(const zoral::kavro::UnnnnPoint& clicked);
    // true: the outline ends with a regular point on the axis below the follower; false: both
    // placeholders go and the last fixed point ends it. The points are stored in the object. Nothing
    // happens before the first point is fixed.
    void finishDrawing(bool closeOnAxis);
    // The undoable insertion that fixes a click of the drawing: the placeholders moved to the click,
    // the point inserted in front of them (the first click also fixes the first point).
    static QUndoCommand* drawPointCommand(const std::shared_ptr<SubreflectorLinear>& module,
                                          const zoral::kavro::UnnnnPoint& clicked);
    // The undoable point edits of the context menu (null: nothing to do). Insertion splits the
    // segment nearest to p (r taken as |r|); removal takes the point of a picked marker, refused with
    // the warning of canRemovePoint.
    QUndoCommand* insertPointCommand(zoral::kavro::UnnnnPoint p);
    QUndoCommand* removePointCommand(const TObjectPtr& picked);
    // Upper marker at p, lower at p mirrored; no hook runs.
    static void placeControlPoint(const ControlPoint& point, const zoral::kavro::UnnnnPoint& p);
    // Whether a fixed (not placeholder) point stands above the axis: only then may a click on the
    // axis end the drawing, so the outline leaves the axis before it closes.
    bool hasFixedPointAboveAxis() const;

protected:
    void pointMoved(int index) override;
    void storePoints() override;
    void pointInserted(int index) override;
    void pointRemoving(int index) override;
    void pointsChanged() override;

private:
    zoral::link::ClassBasePtr m_object;
};

class SubreflectorSpline : public Subreflector {
public:
    SubreflectorSpline(const TObjectPtr& parent, zoral::link::ClassBasePtr object)
        : Subreflector(parent), m_object(std::move(object))
    {
    }
    static std::shared_ptr<SubreflectorSpline> create(const TObjectPtr& parent,
                                                      const zoral::link::ClassBasePtr& object);
    zoral::link::ClassBasePtr object() const override { return m_object; }
    Outline outlinePoints() const override;   // 512: the front surface out, the rear one back
    Outline outlineNormals() const override;  // 255, (rho, z) components as the spline gives them
    void updateMarkers() override {}
    void createMarkers() override;
    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Spline Subreflector", true);
    }
    void rebuild();
    double largestRadius() const { return m_largestRadius; }

    // The heading; per node k (from 1, the row's index k - 1) a row of group "spline_r" named
    // "rho (k)" with rho the Greek letter and one of group "spline_z" named "z (k)", labelled with
    // the node's cell ("nodes(k,1)" or "nodes(k,2)", as "coor_order" stores the coordinate); then
    // group "spline_sub" index 0 "thickness" and index 1 "offset" (label "z_offset"). Built once.
    // The rows are shown, not edited: the object is changed through its own rows and a refresh.
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    // A node's coordinate as the `kavro::Real` the object holds, or the thickness or offset as a
    // `kavro::Unit`; invalid for any other row.
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    // The coordinate as a length in the unit of "length_unit", or the unit's text; "" otherwise.
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    void setItemValue(const zoral::link::PropertyDescriptor&, const QVariant&) override {}

private:
    // (z, rho) of node i in metres, whatever order the object stores them in.
    std::pair<double, double> node(int i) const;
    // The cell of node i that holds z (or rho); null outside the nodes.
    const zoral::kavro::Real* nodeCell(int i, bool z) const;
    zoral::link::ClassBasePtr m_object;
    mutable QList<zoral::link::PropertyDescriptor> m_rows;
    CubicSpline m_spline;  // rho -> z
    double m_largestRadius = 0;
};

}  // namespace zoral::geometry

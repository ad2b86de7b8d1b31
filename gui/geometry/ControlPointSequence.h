// ControlPointSequence.h — an ordered list of control points, each a marker at (z, r) and its mirror
// image at (z, -r), as owned by the piecewise-linear exterior and subreflector: insertion, removal,
// moves, the polyline through them and the segment nearest to a point. The owner implements the
// hooks that write the points to its mirror object and report changes.
#pragma once
#include "Marker.h"
#include "PropertyRows.h"

#include <QList>

namespace zoral::geometry {

class ControlPointSequence {
public:
    virtual ~ControlPointSequence() = default;

    ControlPoint controlPoint(int index) const { return m_points.at(index); }
    int count() const { return m_points.size(); }
    ControlPoint insertPoint(int index, const ControlPoint& point);
    ControlPoint removePoint(int index);
    ControlPoint replacePoint(int index, const ControlPoint& point);  // does not store the points
    void movePoint(int index, const zoral::kavro::UnnnnPoint& position);
    zoral::kavro::UnnnnPoint pointPosition(int index) const { return m_points.at(index).upper->point(); }
    int indexOfMarker(const TObject* marker) const;  // -1 when neither marker of any point
    bool isLowerMarker(const TObject* marker) const;
    bool isPlaceholder(int index) const;  // a point that follows the cursor while the user draws
    Outline outline() const;              // the upper positions, then the closing point when enabled
    Outline outlineNormals() const;       // (-dr, dz) / |d| per segment between consecutive points
    // The segment (from point k to k + 1) with the smallest distance to p among those onto which p
    // projects strictly inside; the lowest index on a tie; -1 when none.
    int nearestSegment(const zoral::kavro::UnnnnPoint& p) const;
    void setClosingPoint(const zoral::kavro::UnnnnPoint& p);
    bool closingEnabled() const { return m_closingEnabled; }

    // Rows "z(k)" / "r(k)" (groups "pnt_x" / "pnt_y", labels "nodes(k,1)" / "nodes(k,2)") for the
    // points from `first` on, numbered from 1, placeholders left out; the values in each
    // coordinate's display unit.
    QList<zoral::link::PropertyDescriptor> pointRows(int first) const;
    QVariant pointValue(const zoral::link::PropertyDescriptor& row) const;  // invalid for other rows
    QString pointValueText(const zoral::link::PropertyDescriptor& row) const;
    bool setPointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value);  // false: not a point row

protected:
    virtual void pointMoved(int index) = 0;
    virtual void storePoints() = 0;
    virtual void pointInserted(int index) = 0;
    virtual void pointRemoving(int index) = 0;
    virtual void pointsChanged() = 0;

    QList<ControlPoint> m_points;
    bool m_closingEnabled = false;
    zoral::kavro::UnnnnPoint m_closingPoint{zoral::kavro::Unit("m", 0), zoral::kavro::Unit("m", 0)};
};

}  // namespace zoral::geometry

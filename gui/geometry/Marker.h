// Marker.h — the points a user picks and drags in the 2D view: module ends, control points, the
// mismatch marker. A marker hands every drag to its owner (its parent), which decides what moves.
#pragma once
#include "GeometryNode.h"

#include <optional>

namespace zoral::geometry {

// The kinds of marker; the owner tells its markers apart by them.
enum MarkerKind {
    kEndMarker = 0,
    kMirroredEndMarker = 1,
    kControlPointMarker = 2,
    kMismatchMarker = 4,
    kCursorMarker = 5,
    kHiddenPointMarker = 6,
    kSplinePointMarker = 7,
};

// A marker is also a property object: a control point's markers show their point as the rows
// "z" and "r" (with the point's number, "z(3)"), so that a picked point can be typed in.
class Marker : public zoral::link::PropertyObject, public TObject {
public:
    Marker(int kind, const TObjectPtr& parent) : TObject(parent), m_kind(kind) {}
    static MarkerPtr create(int kind, const TObjectPtr& parent);
    using TObject::parent;  // the tree's parent, not the Qt one (which stays null)
    using TObject::setParent;

    // Control-point markers (kind kControlPointMarker) only: rows "z" (index 0) and "r" (index 1)
    // of group "Marker", suffixed "(i)" with the point's index in its owner's sequence, i + 1 for
    // a subreflector's points. Both markers of a point show the same, positive radius.
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;  // a kavro::Real in display unit
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    // Moves the marker to the new coordinate through its owner's childMoved, as a drag would.
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;

    int kind() const { return m_kind; }
    zoral::kavro::UnnnnPoint point() const { return m_point; }
    void setPoint(const zoral::kavro::UnnnnPoint& p) { m_point = p; }  // notifies nobody: the owner reports
    // The owner's absolute position plus the point; the origin without an owner.
    zoral::kavro::UnnnnPoint absolutePoint() const;

    // Drags go to the owner's childMoved; without an owner nothing happens.
    void move(const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d, bool flag) override;
    void moveBy(const zoral::kavro::UnnnnPoint& d) override { move(d, d, false); }
    void moveTo(const zoral::kavro::UnnnnPoint& target);
    bool changesParentLength() const override;

private:
    // The coordinate a row names (z for index 0, r for 1, the lower marker's radius mirrored); none
    // for another row.
    std::optional<zoral::kavro::Unit> rowCoordinate(const zoral::link::PropertyDescriptor& row) const;
    bool isLowerOfPair() const;
    int m_kind;
    zoral::kavro::UnnnnPoint m_point{zoral::kavro::Unit("mm", 0), zoral::kavro::Unit("mm", 0)};
};

// The two markers of one control point: the point itself and its mirror image below the axis.
struct MarkerPair {
    MarkerPtr upper, lower;
};
using ControlPoint = MarkerPair;

namespace MarkerManager {
MarkerPtr createEndMarker(const TObjectPtr& parent);
MarkerPtr createMirroredEndMarker(const TObjectPtr& parent);
MarkerPtr createMismatchMarker(const TObjectPtr& parent, const zoral::kavro::UnnnnPoint& p);
// upper at p, lower at p mirrored (its radius limits negated and swapped, then the value negated).
MarkerPair createControlPointMarker(const TObjectPtr& parent, const zoral::kavro::UnnnnPoint& p);
MarkerPair createSplinePointMarker(const TObjectPtr& parent, const zoral::kavro::UnnnnPoint& p);
// A placeholder pair while a subreflector is drawn: kind kHiddenPointMarker, placed as above.
MarkerPair createHiddenPointMarker(const TObjectPtr& parent, const zoral::kavro::UnnnnPoint& p);
}  // namespace MarkerManager

}  // namespace zoral::geometry

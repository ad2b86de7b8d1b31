// Marker.h — the points a user picks and drags in the 2D view: module ends, control points, the
// mismatch marker. A marker hands every drag to its owner (its parent), which decides what moves.
#pragma once
#include "GeometryNode.h"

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

class Marker : public TObject {
public:
    Marker(int kind, const TObjectPtr& parent) : TObject(parent), m_kind(kind) {}
    static MarkerPtr create(int kind, const TObjectPtr& parent);

    int kind() const { return m_kind; }
    kavro::UnnnnPoint point() const { return m_point; }
    void setPoint(const kavro::UnnnnPoint& p) { m_point = p; }  // notifies nobody: the owner reports
    // The owner's absolute position plus the point; the origin without an owner.
    kavro::UnnnnPoint absolutePoint() const;

    // Drags go to the owner's childMoved; without an owner nothing happens.
    void move(const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d, bool flag) override;
    void moveBy(const kavro::UnnnnPoint& d) override { move(d, d, false); }
    void moveTo(const kavro::UnnnnPoint& target);
    bool changesParentLength() const override;

private:
    int m_kind;
    kavro::UnnnnPoint m_point{kavro::Unit("mm", 0), kavro::Unit("mm", 0)};
};

// The two markers of one control point: the point itself and its mirror image below the axis.
struct MarkerPair {
    MarkerPtr upper, lower;
};
using ControlPoint = MarkerPair;

namespace MarkerManager {
MarkerPtr createEndMarker(const TObjectPtr& parent);
MarkerPtr createMirroredEndMarker(const TObjectPtr& parent);
MarkerPtr createMismatchMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p);
// upper at p, lower at p mirrored (its radius limits negated and swapped, then the value negated).
MarkerPair createControlPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p);
MarkerPair createSplinePointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p);
// A placeholder pair while a subreflector is drawn: kind kHiddenPointMarker, placed as above.
MarkerPair createHiddenPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p);
}  // namespace MarkerManager

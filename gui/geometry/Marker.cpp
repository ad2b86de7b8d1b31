// Marker.cpp — markers and their creation by kind.
#include "Marker.h"

MarkerPtr Marker::create(int kind, const TObjectPtr& parent) { return makeNode<Marker>(kind, parent); }

kavro::UnnnnPoint Marker::absolutePoint() const
{
    const TObjectPtr owner = parent();
    if (!owner)
        return kavro::UnnnnPoint(kavro::Unit("mm", 0), kavro::Unit("mm", 0));
    return owner->absolutePosition() + m_point;
}

void Marker::move(const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d, bool)
{
    if (const TObjectPtr owner = parent())
        owner->childMoved(*this, from, d);
}

void Marker::moveTo(const kavro::UnnnnPoint& target)
{
    if (!parent())
        return;
    const kavro::UnnnnPoint a = absolutePoint();
    move(a, target - a, false);
}

bool Marker::changesParentLength() const
{
    const TObjectPtr owner = parent();
    return owner && owner->markerChangesLength(*this);
}

namespace MarkerManager {

MarkerPtr createEndMarker(const TObjectPtr& parent) { return Marker::create(kEndMarker, parent); }
MarkerPtr createMirroredEndMarker(const TObjectPtr& parent) { return Marker::create(kMirroredEndMarker, parent); }

MarkerPtr createMismatchMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    MarkerPtr m = Marker::create(kMismatchMarker, parent);
    m->setPoint(p);
    return m;
}

namespace {
MarkerPair pairOf(int kind, const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    MarkerPair pair{Marker::create(kind, parent), Marker::create(kind, parent)};
    pair.upper->setPoint(p);
    pair.lower->setPoint(mirroredPoint(p));
    return pair;
}
}  // namespace

MarkerPair createControlPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kControlPointMarker, parent, p);
}
MarkerPair createSplinePointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kSplinePointMarker, parent, p);
}
MarkerPair createHiddenPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kHiddenPointMarker, parent, p);
}

}  // namespace MarkerManager

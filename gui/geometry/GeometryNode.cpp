// GeometryNode.cpp — parent and child links, positions, markers and change reports of the nodes.
#include "GeometryNode.h"

#include "Marker.h"
#include "TError.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// Carries the behaviour shared by the nodes of the geometry tree, most of it built on walking up
// the weak parent links until a node has none. Positions add up along that walk, a node that is no
// group passes open and close questions to its parent, and change reports climb to the root, which
// tells its listeners. setSelf must have been called before root or notifyParent is used, since
// both hand out the node's own shared pointer.
TObject::~TObject() = default;

TObjectPtr TObject::root() const
{
    TObjectPtr node = sharedFromThis();
    for (TObjectPtr up = parent(); up; up = up->parent())
        node = up;
    return node;
}

kavro::UnnnnPoint TObject::absolutePosition() const
{
    // The root is the frame everything below it is placed in: its own position places nothing.
    const TObjectPtr up = parent();
    if (!up)
        return kavro::UnnnnPoint(kavro::Unit("mm", 0), kavro::Unit("mm", 0));
    return up->absolutePosition() + m_position;
}

AttributeReference TObject::linkedAttribute(const zoral::link::ClassBasePtr&, const QString&) const
{
    throw TError("No such object or path");
}
AttributeReference TObject::inputAttribute() const { throw TError("No such object or path"); }
AttributeReference TObject::outputAttribute() const { throw TError("No such object or path"); }

// The nearest group at or above the node answers, so a member of a closed group inside an open one
// reads as closed.
bool TObject::isOpen() const
{
    if (isGroup())
        return m_open;
    const TObjectPtr up = parent();
    return up && up->isOpen();
}

// Not the plain opposite of isOpen: outside a group both are false.
bool TObject::canOpen() const
{
    if (isGroup())
        return !m_open;
    const TObjectPtr up = parent();
    return up && up->canOpen();
}

bool TObject::canClose() const
{
    if (isGroup())
        return m_open;
    const TObjectPtr up = parent();
    return up && up->canClose();
}

bool TObject::open()
{
    // exchange returns the old flag, so the result is true only when the group was closed before.
    if (isGroup())
        return !std::exchange(m_open, true);
    const TObjectPtr up = parent();
    return up && up->open();
}

bool TObject::close()
{
    if (isGroup())
        return std::exchange(m_open, false);
    const TObjectPtr up = parent();
    return up && up->close();
}

// The displacement alone counts here, so a class that overrides moveBy changes its drags too,
// unless it also overrides move.
void TObject::move(const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d, bool) { moveBy(d); }

void TObject::childMoved(Marker&, const kavro::UnnnnPoint&, const kavro::UnnnnPoint&) {}

void TObject::addMarker(const MarkerPtr& marker) { m_markers.push_back(marker); }

void TObject::removeMarker(const Marker* marker)
{
    // Markers behind the removed one move up, so a result of markerIndex holds only until the list
    // changes.
    m_markers.erase(
        std::remove_if(m_markers.begin(), m_markers.end(), [marker](const MarkerPtr& m) { return m.get() == marker; }),
        m_markers.end());
}

int TObject::markerIndex(const Marker* marker) const
{
    for (std::size_t i = 0; i < m_markers.size(); ++i)
        if (m_markers[i].get() == marker)
            return static_cast<int>(i);
    return -1;
}

// node is passed on unchanged, so the root's listeners learn which node changed, not which
// ancestor relayed the report.
void TObject::childChanged(const TObjectPtr& node)
{
    if (TObjectPtr up = parent())
        up->childChanged(node);
    else
        notifyListeners(node);
}

void TObject::notifyParent()
{
    const TObjectPtr self = sharedFromThis();
    if (TObjectPtr up = parent())
        up->childChanged(self);
    else
        notifyListeners(self);
}

void TObject::notifyListeners(const TObjectPtr& node)
{
    // A listener may remove itself while it hears the change: walk a copy.
    const std::vector<TListener*> listeners = m_listeners;
    for (TListener* l : listeners)
        l->childChanged(node);
}

void TObject::notifyMoved(const kavro::UnnnnPoint& d)
{
    const std::vector<TListener*> listeners = m_listeners;
    for (TListener* l : listeners)
        l->moved(d);
}

void TObject::addListener(TListener* listener)
{
    // A listener added twice is kept once and hears a change once. The pointer is not owned, so a
    // listener has to be removed before it is destroyed.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TObject::removeListener(TListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void TObject::insertChild(int index, const TObjectPtr& child)
{
    // An index of -1 inserts at the front and one past the end appends. The child's parent link is
    // not touched.
    index = std::clamp(index, 0, static_cast<int>(m_children.size()));
    m_children.insert(m_children.begin() + index, child);
}

bool TObject::removeChild(const TObjectPtr& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

double squaredDistance(const kavro::UnnnnPoint& a, const kavro::UnnnnPoint& b)
{
    const double dz = a.x().value() - b.x().value(), dr = a.y().value() - b.y().value();
    return dz * dz + dr * dr;
}

kavro::UnnnnPoint mirroredPoint(const kavro::UnnnnPoint& p)
{
    kavro::Unit r = p.y();
    const double minimum = r.minimum(), maximum = r.maximum();
    // The limits change before the value: a radius of 20 within [0, 50] becomes -20 within [-50,
    // 0], and -20 would lie outside the old range.
    r.setLimits(-maximum, -minimum);
    r.setValue(-p.y().value());
    return kavro::UnnnnPoint(p.x(), r);
}

Outline segmentNormals(const Outline& points)
{
    Outline out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double len = std::hypot(d.x(), d.y());
        // From (0, 0) to (3, 4) the length is 5 and the normal (-0.8, 0.6). A segment of no length
        // still adds an entry, so entry i belongs to segment i.
        out.push_back(len == 0 ? QPointF(0, 0) : QPointF(-d.y() / len, d.x() / len));
    }
    return out;
}

}  // namespace zoral::geometry

// GeometryNode.h — the node of the editable horn geometry: parent and self links, position relative to
// the parent, child nodes, markers, change reports up to the root and its listeners.
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

namespace zoral::geometry {

class TObject;
class Marker;
using TObjectPtr = std::shared_ptr<TObject>;
using TObjectList = std::vector<TObjectPtr>;
using MarkerPtr = std::shared_ptr<Marker>;

// Something outside the model (a view, the property editor) that wants to hear of changes.
class TListener {
public:
    virtual ~TListener() = default;
    virtual void childChanged(const TObjectPtr& node) = 0;
    // The drawing of the watched tree moved by d (the layout that keeps the aperture at z = 0
    // shifted everything else): a view brings the same parts back under the cursor.
    virtual void moved(const zoral::kavro::UnnnnPoint& d) { (void)d; }
};

// A wall outline: points (axial, radial) in metres, or one unit normal (axial, radial) per segment.
using Outline = std::vector<QPointF>;

// One attribute of one mirror object: what optimisation variables and other references name.
struct AttributeReference {
    zoral::link::ClassBasePtr object;
    QString attribute;
};

// A node of the geometry tree. Whoever creates a node wraps it in its owning shared pointer at once
// and calls setSelf; the tree keeps parents and selves as weak links so it never keeps itself alive.
class TObject {
public:
    explicit TObject(const TObjectPtr& parent = nullptr) : m_parent(parent) {}
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    TObjectPtr sharedFromThis() const { return m_self.lock(); }  // null until setSelf
    void setSelf(const TObjectPtr& self) { m_self = self; }
    TObjectPtr parent() const { return m_parent.lock(); }
    void setParent(const TObjectPtr& parent) { m_parent = parent; }
    TObjectPtr root() const;

    zoral::kavro::UnnnnPoint position() const { return m_position; }
    void setPosition(const zoral::kavro::UnnnnPoint& p) { m_position = p; }
    // The parent's absolute position plus the node's own, in metres; the origin for a node without
    // a parent, whatever its own position.
    zoral::kavro::UnnnnPoint absolutePosition() const;

    // A drag of the node: from is the start point, d the displacement.
    virtual void move(const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d, bool flag);
    virtual void moveBy(const zoral::kavro::UnnnnPoint& d) { m_position += d; }
    // A marker of this node was dragged by d from `from`.
    virtual void childMoved(Marker& marker, const zoral::kavro::UnnnnPoint& from, const zoral::kavro::UnnnnPoint& d);
    // Whether a drag of the node changes its parent's length while the layout keeps the node in
    // place (the aperture stays at z = 0): undo then has to move it back by that change.
    virtual bool changesParentLength() const { return false; }
    // Asked by a marker of this node for changesParentLength.
    virtual bool markerChangesLength(const Marker&) const { return false; }

    virtual Outline outlinePoints() const { return {}; }
    virtual Outline outlineNormals() const { return {}; }
    virtual zoral::kavro::Unit length() const { return zoral::kavro::Unit("m", 0); }
    virtual zoral::kavro::Unit maxRadius() const { return zoral::kavro::Unit("m", 0); }
    virtual QRectF boundingRect() const { return {}; }
    virtual zoral::link::ClassBasePtr object() const { return nullptr; }
    virtual bool isModule() const { return false; }
    // A radius shared with a neighbour: the attribute that the neighbour keeps equal to this one.
    virtual bool isLinked(const zoral::link::ClassBasePtr&, const QString&) const { return false; }
    virtual AttributeReference linkedAttribute(const zoral::link::ClassBasePtr&, const QString&) const;  // TError
    virtual AttributeReference inputAttribute() const;  // TError unless the node has ends
    virtual AttributeReference outputAttribute() const;

    // Groups. A closed group stands for its members in the 2D view: a click on any member picks the
    // group, and only the group's own markers show. An open group lets clicks reach each member and
    // shows the members' markers. A node that is no group answers for the group it lies in; at the
    // top of the tree it can be neither opened nor closed.
    virtual bool isGroup() const { return false; }
    bool isOpen() const;
    bool canOpen() const;
    bool canClose() const;
    virtual bool open();   // true when a flag changed
    virtual bool close();  // true when a flag changed

    const TObjectList& children() const { return m_children; }
    const std::vector<MarkerPtr>& markers() const { return m_markers; }
    void addMarker(const MarkerPtr& marker);
    void removeMarker(const Marker* marker);      // no longer picked; nothing when not ours
    int markerIndex(const Marker* marker) const;  // -1 when not ours
    void clearMarkers() { m_markers.clear(); }

    // Change reports travel up to the root, which hands them to its listeners.
    virtual void childChanged(const TObjectPtr& node);
    void notifyParent();
    void notifyListeners(const TObjectPtr& node);
    void notifyMoved(const zoral::kavro::UnnnnPoint& d);  // to this node's own listeners
    void addListener(TListener* listener);
    void removeListener(TListener* listener);

protected:
    void appendChild(const TObjectPtr& child) { m_children.push_back(child); }
    void insertChild(int index, const TObjectPtr& child);
    bool removeChild(const TObjectPtr& child);
    void clearChildren() { m_children.clear(); }

private:
    std::weak_ptr<TObject> m_parent, m_self;
    zoral::kavro::UnnnnPoint m_position;
    TObjectList m_children;
    std::vector<MarkerPtr> m_markers;
    std::vector<TListener*> m_listeners;
    bool m_open = false;  // groups only
};

// Builds a node the way every creator must: owning pointer first, then the self link.
template <class T, class... Args>
std::shared_ptr<T> makeNode(Args&&... args)
{
    std::shared_ptr<T> node(new T(std::forward<Args>(args)...));
    node->setSelf(node);
    return node;
}

// (a.z - b.z)^2 + (a.r - b.r)^2 in square metres.
double squaredDistance(const zoral::kavro::UnnnnPoint& a, const zoral::kavro::UnnnnPoint& b);

// One unit normal per segment of a polyline, (-dr, dz) / |d|: left of the direction of travel, so
// a wall run towards larger z has (0, 1). A segment of no length has no direction and gets (0, 0).
Outline segmentNormals(const Outline& points);

// The point with its radius mirrored about the axis: limits negated and swapped, then the value.
zoral::kavro::UnnnnPoint mirroredPoint(const zoral::kavro::UnnnnPoint& p);

}  // namespace zoral::geometry

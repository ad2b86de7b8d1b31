// Picking.cpp — markers and outlines under the cursor.
#include "Picking.h"

#include "Marker.h"
#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zoral::geometry;

namespace zoral::views {

namespace {

// Projects p onto the line through a and b and clamps the parameter t to the segment, so beyond an
// end the distance is to that end. With a=(0,0), b=(4,0), p=(6,3): t = 24/16 = 1.5 becomes 1, d =
// (2,3), distance about 3.61.
double distanceToSegment(QPointF a, QPointF b, QPointF p)
{
    const QPointF ab = b - a, ap = p - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // Coinciding end points give len2 = 0; t = 0 then avoids the division and measures to a.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = ap - t * ab;
    return std::hypot(d.x(), d.y());
}

bool shown(const Marker& m) { return m.kind() != kCursorMarker && m.kind() != kHiddenPointMarker; }

// Skips null, hidden and already listed markers, so callers may pass the same node twice. Order of
// first appearance is kept, which pickMarker uses to settle ties.
void appendMarkersOf(const TObjectPtr& node, std::vector<MarkerPtr>& out)
{
    if (!node)
        return;
    for (const MarkerPtr& m : node->markers())
        if (m && shown(*m) && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
}

void appendDrawnMarkers(const TObjectPtr& node, std::vector<MarkerPtr>& out)
{
    if (!node || dynamic_cast<const Marker*>(node.get()))
        return;
    // The recursion stops at a closed group, so nothing inside it contributes markers.
    if (node->isGroup() && !node->isOpen()) {
        appendMarkersOf(node, out);
        return;
    }
    // An open group leaves out its own markers and goes on to its children.
    if (!node->isGroup())
        appendMarkersOf(node, out);
    for (const TObjectPtr& child : node->children())
        appendDrawnMarkers(child, out);
}

// What a hit on `node` stands for: the outermost closed group between the root and the node, or
// the node itself.
TObjectPtr answeringNode(const TObjectPtr& root, const TObjectPtr& node)
{
    // Runs from the node up to the root, so the reverse search below meets the outermost closed
    // group first. The node itself is in the chain and can be the answer.
    std::vector<TObjectPtr> chain;
    for (TObjectPtr n = node; n; n = n->parent()) {
        chain.push_back(n);
        if (n == root)
            break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->isGroup() && !(*it)->isOpen())
            return *it;
    return node;
}

}  // namespace

std::vector<MarkerPtr> drawnMarkers(const TObjectPtr& root)
{
    std::vector<MarkerPtr> out;
    appendDrawnMarkers(root, out);
    return out;
}

bool liesInTree(const TObjectPtr& root, const TObjectPtr& node)
{
    if (!root || !node)
        return false;
    for (TObjectPtr n = node; n != root;) {
        const TObjectPtr up = n->parent();
        if (!up)
            return false;
        // Markers are looked up through markerIndex, other nodes among the children, because a
        // parent holds the two in separate lists.
        const bool held = dynamic_cast<const Marker*>(n.get())
                              ? up->markerIndex(static_cast<const Marker*>(n.get())) >= 0
                              : std::find(up->children().begin(), up->children().end(), n) != up->children().end();
        if (!held)
            return false;
        n = up;
    }
    return true;
}

double distanceToPolyline(const Outline& line, QPointF p)
{
    if (line.empty())
        return std::numeric_limits<double>::infinity();
    if (line.size() == 1)
        return std::hypot(line[0].x() - p.x(), line[0].y() - p.y());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(line[i - 1], line[i], p));
    return best;
}

std::vector<MarkerPtr> shownMarkers(const TObjectList& selection)
{
    std::vector<MarkerPtr> out;
    for (const TObjectPtr& node : selection) {
        if (!node)
            continue;
        // A selected marker keeps its owner's markers in view, so the neighbouring ends stay reachable.
        if (dynamic_cast<const Marker*>(node.get()))
            appendMarkersOf(node->parent(), out);
        else
            appendMarkersOf(node, out);
    }
    return out;
}

MarkerPtr pickMarker(const std::vector<MarkerPtr>& markers, QPointF p, double halfBox)
{
    // Entries must not be null, as the lists built above guarantee. The box test is square: with
    // halfBox 1 an offset of (0.9, 0.9) is accepted at distance 1.27, while (1.1, 0) is not.
    MarkerPtr best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const MarkerPtr& m : markers) {
        const QPointF q = m->absolutePoint().toPointF();
        if (std::abs(q.x() - p.x()) > halfBox || std::abs(q.y() - p.y()) > halfBox)
            continue;
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (d < bestDistance) {  // the earlier marker on a tie
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

TObjectPtr pickObject(const TObjectPtr& root, QPointF p, double halfBox)
{
    if (!root)
        return nullptr;
    // Outlines are in the root's coordinates; the root itself may sit anywhere.
    const QPointF origin = root->absolutePosition().toPointF();
    const QPointF q = p - origin;
    TObjectPtr best;
    double bestDistance = std::numeric_limits<double>::infinity();
    forEachNode(root, [&](const TObjectPtr& node) {
        if (dynamic_cast<const Marker*>(node.get()))
            return;
        Outline line = drawnOutline(*node);
        double d = distanceToPolyline(line, q);
        const TObjectPtr parent = node->parent();
        // The parent decides on mirroring. The unmirrored distance is already in d, so the local
        // copy of the outline can be flipped in place: (2, 1) becomes (2, -1).
        if (parent && drawsMirrored(*parent)) {
            for (QPointF& point : line)
                point.setY(-point.y());
            d = std::min(d, distanceToPolyline(line, q));
        }
        // The limit here is a true distance, not a square box. A node without an outline has
        // infinite distance and drops out; on a tie the node visited first stays.
        if (d <= halfBox && d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    });
    // Groups are resolved only after the nearest wall is known, so a closed group competes through
    // its members' walls.
    return best ? answeringNode(root, best) : nullptr;
}

}  // namespace zoral::views

// Picking.h — what lies under the cursor in the 2D view: the marker or the wall outline within the
// pick box around a model point. Pure geometry on the tree; no GL context needed.
#pragma once
#include "GeometryNode.h"

#include <QPointF>

namespace zoral::views {

// The markers the view draws for a selection: those of the selected nodes, and of a selected
// marker's owner; never the cursor or hidden markers.
std::vector<geometry::MarkerPtr> shownMarkers(const geometry::TObjectList& selection);

// The markers the tree draws: a closed group draws only its own, an open one each member's (and so
// on into open member groups); a node that is no group draws its own and those of its parts.
std::vector<geometry::MarkerPtr> drawnMarkers(const geometry::TObjectPtr& root);

// The shown marker nearest to p (metres) whose point lies within halfBox of it in both directions;
// null when none does.
geometry::MarkerPtr pickMarker(const std::vector<geometry::MarkerPtr>& markers, QPointF p, double halfBox);

// The node of the tree whose drawn wall (or its mirror image, where the parent draws mirrored)
// passes nearest to p, within halfBox; null for empty space. The root counts only with a wall of
// its own. A wall inside a closed group picks the outermost closed group around it.
geometry::TObjectPtr pickObject(const geometry::TObjectPtr& root, QPointF p, double halfBox);

// Whether node is part of the tree below root (root itself included): every parent on the way up
// still holds it as a child or a marker. A node taken out of the tree keeps its parent link, so the
// link alone does not tell.
bool liesInTree(const geometry::TObjectPtr& root, const geometry::TObjectPtr& node);

// Distance from p to the polyline (a single point counts as one); infinity for an empty one.
double distanceToPolyline(const geometry::Outline& line, QPointF p);

}  // namespace zoral::views

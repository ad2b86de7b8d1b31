// HornWidgetStatic.cpp — the still horn picture: a new scene on every show, scaled to fit.
#include "HornWidgetStatic.h"

#include "Marker.h"
#include "Renderer.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QPen>

#include <algorithm>

using namespace zoral::geometry;

namespace zoral::views {

HornWidgetStatic::HornWidgetStatic(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
}

void HornWidgetStatic::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    rebuild();
}

void HornWidgetStatic::rebuild()
{
    if (!m_renderer || !m_scene)
        return;
    // A fresh scene each time: the horn may have changed completely while the page was hidden.
    delete m_scene;
    m_scene = new QGraphicsScene(this);
    resetTransform();
    m_renderer->addToScene(m_scene);

    const QRectF rect = m_scene->itemsBoundingRect();
    m_scene->setSceneRect(rect);
    if (rect.width() > 0 && rect.height() > 0) {
        const double s = 0.95 * std::min(width() / rect.width(), height() / rect.height());
        scale(s, s);
    }

    if (const TObjectPtr project = m_project.lock()) {
        // The ends of the sections as black squares of twice the marker size, 4 pixels whatever
        // the scale: the scene length of 4 pixels at the origin. The other markers (points,
        // mismatches) and those of a section's parts are left out of the picture.
        const double size = mapToScene(mapFromScene(QPointF(0, 0)) + QPoint(4, 4)).x();
        // A hairline edge: the scene is in metres, so a pen one unit wide would cover the picture.
        QPen edge(Qt::black);
        edge.setCosmetic(true);
        edge.setWidth(0);
        const QBrush fill(Qt::black, Qt::SolidPattern);
        zoral::views::forEachNode(project, [&](const TObjectPtr& node) {
            if (!node->isModule())
                return;
            for (const MarkerPtr& m : node->markers()) {
                if (!m || (m->kind() != kEndMarker && m->kind() != kMirroredEndMarker))
                    continue;
                const QPointF p = m->absolutePoint().toPointF();
                m_scene->addRect(QRectF(p.x() - size, p.y() - size, 2 * size, 2 * size), edge, fill);
            }
        });
    }
    setScene(m_scene);
}

}  // namespace zoral::views

// HornWidgetStatic.cpp — the still horn picture: a new scene on every show, scaled to fit.
#include "HornWidgetStatic.h"

#include "Marker.h"
#include "Renderer.h"

#include <QGraphicsScene>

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
        // Markers 4 pixels wide whatever the scale: the scene length of 4 pixels at the origin.
        const double size = mapToScene(mapFromScene(QPointF(0, 0)) + QPoint(4, 4)).x();
        zoral::views::forEachNode(project, [&](const TObjectPtr& node) {
            for (const MarkerPtr& m : node->markers()) {
                const QPointF p = m->absolutePoint().toPointF();
                m_scene->addRect(QRectF(p.x() - size / 2, p.y() - size / 2, size, size), QPen(Qt::NoPen),
                                 QBrush(Qt::blue));
            }
        });
    }
    setScene(m_scene);
}

}  // namespace zoral::views

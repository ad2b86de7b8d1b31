// views_static_test.cpp — the still horn picture: nothing without a renderer, the renderer's
// outline fitted at 95 % of the tighter side, markers 4 pixels wide, a fresh scene on every show.
#include "HornWidgetStatic.h"
#include "Marker.h"
#include "Renderer.h"

#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zoral::values;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

class Line : public TObject {
public:
    using TObject::TObject;
    Outline outlinePoints() const override { return points; }
    Outline points;
};

}  // namespace

TEST(HornWidgetStatic, OutlineFitsTheViewAndMarkersKeepTheirPixelSize)
{
    TRendererSmooth2D strategy;
    TRenderer renderer(&strategy);
    auto horn = makeNode<Line>();
    horn->points = {{0, 0.01}, {0.1, 0.05}};  // 100 mm long, 40 mm of radius change
    renderer.setObject(horn);
    const MarkerPtr marker =
        MarkerManager::createMismatchMarker(horn, kavro::UnnnnPoint(kavro::Unit("mm", 100), kavro::Unit("mm", 50)));
    horn->addMarker(marker);

    HornWidgetStatic view;
    view.resize(400, 300);
    // Without a renderer the scene stays as it was: empty.
    view.show();
    QGraphicsScene* first = view.currentScene();
    EXPECT_TRUE(first->items().isEmpty());

    view.hide();
    view.setRenderer(&renderer);
    view.setProject(horn);
    view.show();
    QGraphicsScene* scene = view.currentScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(view.scene(), scene);
    QList<QGraphicsPathItem*> paths;
    QList<QGraphicsRectItem*> rects;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* p = qgraphicsitem_cast<QGraphicsPathItem*>(item))
            paths.append(p);
        if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            rects.append(r);
    }
    ASSERT_EQ(paths.size(), 1);
    // A hairline: the scene is in metres.
    EXPECT_TRUE(paths[0]->pen().isCosmetic());
    const QRectF outline = paths[0]->path().boundingRect();
    EXPECT_NEAR(outline.left(), 0, 1e-12);
    EXPECT_NEAR(outline.right(), 0.1, 1e-12);
    EXPECT_NEAR(outline.top(), 0.01, 1e-12);
    EXPECT_NEAR(outline.bottom(), 0.05, 1e-12);

    const QRectF sceneRect = view.sceneRect();
    const double expected = 0.95 * std::min(view.width() / sceneRect.width(), view.height() / sceneRect.height());
    EXPECT_NEAR(view.transform().m11(), expected, 1e-9);
    EXPECT_NEAR(view.transform().m22(), expected, 1e-9);

    ASSERT_EQ(rects.size(), 1);
    const QRectF square = rects[0]->rect();
    EXPECT_NEAR(square.center().x(), 0.1, 1e-9);
    EXPECT_NEAR(square.center().y(), 0.05, 1e-9);
    // 4 pixels, give or take the rounding of the origin to a whole pixel.
    EXPECT_NEAR(square.width() * expected, 4, 1.01);

    // Shown again after the horn lost its marker: a new picture without it.
    horn->clearMarkers();
    view.hide();
    view.show();
    int squares = 0;
    for (QGraphicsItem* item : view.currentScene()->items())
        squares += qgraphicsitem_cast<QGraphicsRectItem*>(item) != nullptr;
    EXPECT_EQ(squares, 0);

    // A project that has gone adds no markers, and the outline is still drawn.
    horn->addMarker(marker);
    view.setProject(nullptr);
    view.hide();
    view.show();
    EXPECT_EQ(view.currentScene()->items().size(), 1);
}

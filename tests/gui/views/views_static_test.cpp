// views_static_test.cpp — the still horn picture: nothing without a renderer, the renderer's
// outline fitted at 95 % of the tighter side, the ends of the sections as black squares 8 pixels
// wide, a fresh scene on every show.
#include "HornModule.h"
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
    using TObject::appendChild;
    using TObject::TObject;
    Outline outlinePoints() const override { return points; }
    Outline points;
};

// A section with fixed ends: input (0, 10 mm), output (50 mm, 30 mm) from its position.
class Section : public HornModule {
public:
    using HornModule::HornModule;
    using TObject::appendChild;
    zoral::link::ClassBasePtr object() const override { return nullptr; }
    UnitQuad inputLimits() const override { return {}; }
    UnitQuad outputLimits() const override { return {}; }
    kavro::UnnnnPoint inputPoint() const override { return kavro::UnnnnPoint("mm", 0, 0.01); }
    kavro::UnnnnPoint outputPoint() const override { return kavro::UnnnnPoint("mm", 0.05, 0.03); }
};

QList<QGraphicsRectItem*> squaresOf(QGraphicsScene* scene)
{
    QList<QGraphicsRectItem*> rects;
    for (QGraphicsItem* item : scene->items())
        if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            rects.append(r);
    return rects;
}

}  // namespace

TEST(HornWidgetStatic, OutlineFitsTheViewAndMarkersKeepTheirPixelSize)
{
    TRendererSmooth2D strategy;
    TRenderer renderer(&strategy);
    auto horn = makeNode<Line>();
    horn->points = {{0, 0.01}, {0.1, 0.05}};  // 100 mm long, 40 mm of radius change
    renderer.setObject(horn);
    // Markers of a node that is no section are no section ends: none of them is drawn.
    const MarkerPtr mismatch =
        MarkerManager::createMismatchMarker(horn, kavro::UnnnnPoint(kavro::Unit("mm", 100), kavro::Unit("mm", 50)));
    horn->addMarker(mismatch);
    const MarkerPtr loose = MarkerManager::createEndMarker(horn);
    loose->setPoint(kavro::UnnnnPoint("mm", 0.1, 0.01));
    horn->addMarker(loose);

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
    for (QGraphicsItem* item : scene->items())
        if (auto* p = qgraphicsitem_cast<QGraphicsPathItem*>(item))
            paths.append(p);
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
    EXPECT_TRUE(squaresOf(scene).isEmpty());

    // A section at 20 mm with its four end markers and a mismatch marker of its own, and a part
    // below it with an end marker: only the section's ends are drawn, each a black square twice
    // 4 pixels wide centred on its point.
    auto section = makeNode<Section>(horn);
    section->setPosition(kavro::UnnnnPoint("mm", 0.02, 0));
    section->createMarkers();
    section->updateMarkers();
    section->addMarker(MarkerManager::createMismatchMarker(section, kavro::UnnnnPoint("mm", 0, 0)));
    horn->appendChild(section);
    auto part = makeNode<Line>(section);
    part->addMarker(MarkerManager::createEndMarker(part));
    section->appendChild(part);
    view.hide();
    view.show();
    const QList<QGraphicsRectItem*> squares = squaresOf(view.currentScene());
    ASSERT_EQ(squares.size(), 4);
    // The marker size of 4 pixels in scene units, as the picture measures it at the origin.
    const double s = view.mapToScene(view.mapFromScene(QPointF(0, 0)) + QPoint(4, 4)).x();
    const std::vector<QPointF> centres = {{0.02, 0.01}, {0.07, 0.03}, {0.02, -0.01}, {0.07, -0.03}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QRectF square = squares[k]->rect();
        EXPECT_TRUE(std::any_of(centres.begin(), centres.end(),
                                [&](QPointF c) {
                                    return std::abs(square.center().x() - c.x()) < 1e-9 &&
                                           std::abs(square.center().y() - c.y()) < 1e-9;
                                }))
            << square.center().x() << ", " << square.center().y();
        EXPECT_NEAR(square.width(), 2 * s, 1e-12);
        EXPECT_NEAR(square.height(), 2 * s, 1e-12);
        // 8 pixels, give or take the rounding of the origin to a whole pixel.
        EXPECT_NEAR(square.width() * view.transform().m11(), 8, 2.01);
        EXPECT_EQ(squares[k]->brush().style(), Qt::SolidPattern);
        EXPECT_EQ(squares[k]->brush().color(), QColor(Qt::black));
        EXPECT_EQ(squares[k]->pen().color(), QColor(Qt::black));
        EXPECT_TRUE(squares[k]->pen().isCosmetic());
    }
    int ends = 0;
    for (const QPointF& c : centres)
        ends += std::any_of(squares.begin(), squares.end(), [&](const QGraphicsRectItem* r) {
            return std::abs(r->rect().center().x() - c.x()) < 1e-9 && std::abs(r->rect().center().y() - c.y()) < 1e-9;
        });
    EXPECT_EQ(ends, 4);

    // Shown again after the section lost its markers: a new picture without them.
    section->clearMarkers();
    view.hide();
    view.show();
    EXPECT_TRUE(squaresOf(view.currentScene()).isEmpty());

    // A project that has gone adds no markers, and the outline is still drawn.
    section->createMarkers();
    section->updateMarkers();
    view.setProject(nullptr);
    view.hide();
    view.show();
    EXPECT_EQ(view.currentScene()->items().size(), 1);
}

// Renderer.h — the OpenGL display lists of a geometry tree, one per node, compiled again only for
// the nodes that report a change; the drawing of one node is left to a strategy (2D outline, 3D
// surface of revolution). Also the outlines as polylines: the SVG export and the static preview.
#pragma once
#include "GeometryNode.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QGraphicsScene;

namespace zoral::geometry {
class HornModuleCorrugationList;
}

namespace zoral::views {

// One GL list id per node; the nodes are held weakly, ordered by owner.
using DisplayLists = std::map<std::weak_ptr<zoral::geometry::TObject>, unsigned,
                              std::owner_less<std::weak_ptr<zoral::geometry::TObject>>>;

class TRendererStrategy {
public:
    virtual ~TRendererStrategy() = default;
    // Emits the GL commands of one node, without its children.
    virtual void drawObject(const zoral::geometry::TObjectPtr& object) = 0;
    // Replays a node's list with the transformation the strategy wants.
    virtual void callList(const zoral::geometry::TObjectPtr& object, const DisplayLists& lists) = 0;
};

// The 2D view: the wall outline as a line strip; the horn's list is replayed twice, the second time
// mirrored about the axis, so the picture is the full cross-section.
class TRendererSmooth2D : public TRendererStrategy {
public:
    void drawObject(const zoral::geometry::TObjectPtr& object) override;
    void callList(const zoral::geometry::TObjectPtr& object, const DisplayLists& lists) override;
};

// The 3D view: each wall segment swept about the axis as a quad strip over [startAngle, endAngle].
class TRendererSolid3D : public TRendererStrategy {
public:
    TRendererSolid3D();
    void drawObject(const zoral::geometry::TObjectPtr& object) override;
    void callList(const zoral::geometry::TObjectPtr& object, const DisplayLists& lists) override;
    // The angle rule: slice or full turn, step = (end - start) / segments.
    void updateAngles();

    int segments = 32;
    double sliceBegin = 0, sliceEnd = 1.5707963267948966;  // radians
    bool sliceOn = true;
    double angleStep = 3.141592653589793 / 64, startAngle = 0, endAngle = 1.5707963267948966;
    bool showNormals = false;  // setting "Debug/3DNormals"
};

class TRenderer : public QObject, public zoral::geometry::TListener {
    Q_OBJECT
public:
    explicit TRenderer(TRendererStrategy* strategy);  // the strategy stays its creator's
    ~TRenderer() override;

    void setObject(const zoral::geometry::TObjectPtr& root);
    // Draws root and listens to it, no longer to the tree drawn before.
    void follow(const zoral::geometry::TObjectPtr& root);
    // Deletes every list; the GL context of their owner must be current.
    void releaseLists();
    zoral::geometry::TObjectPtr object() const { return m_root.lock(); }
    // Draws the tree; the GL context of the lists' owner must be current.
    void render();
    void rebuildAll();

    // Listener side: a node changed its own drawing (a node without a list yet means the tree's
    // structure changed, so every list is made again).
    void childChanged(const zoral::geometry::TObjectPtr& node) override;
    void invalidate() { m_rebuildAll = true; }
    void moved(const zoral::kavro::UnnnnPoint& d) override { emit panView(d); }

    // Writes the outlines as an SVG drawing; an empty string, or why the file could not be written.
    QString exportSVG(const QString& fileName) const;
    void addToScene(QGraphicsScene* scene) const;

    const DisplayLists& displayLists() const { return m_lists; }
    std::size_t dirtyCount() const { return m_dirty.size(); }
    bool rebuildPending() const { return m_rebuildAll; }

signals:
    void changed();
    void panView(zoral::kavro::UnnnnPoint d);

private:
    void compileDirty();
    std::weak_ptr<zoral::geometry::TObject> m_root;
    DisplayLists m_lists;
    std::vector<std::weak_ptr<zoral::geometry::TObject>> m_dirty;
    bool m_rebuildAll = false;
    TRendererStrategy* m_strategy;
};

// The horn is drawn as a full cross-section: its parts' outlines also mirrored about the axis.
bool drawsMirrored(const geometry::TObject& object);
// A node's own wall in the coordinates of the horn, in metres (the horn's wall is drawn by its
// modules).
geometry::Outline drawnOutline(const geometry::TObject& object);
// Every node's outline, breadth first from the root, with the mirrored copy after it where the
// parent draws mirrored.
std::vector<geometry::Outline> collectOutlines(const geometry::TObjectPtr& root);
// Every node of the tree, breadth first from the root.
void forEachNode(const geometry::TObjectPtr& root, const std::function<void(const geometry::TObjectPtr&)>& visit);
// The filling of a section that holds a dielectric of relative constant epsilon, drawn into the
// current GL context: translucent quadrilaterals in the section's level colour between the axis and
// each segment of its outline. Nothing for epsilon 1 (empty space) or fewer than two points.
void drawDielectric(const geometry::Outline& points, const zoral::kavro::Real& epsilon);
// The dielectric-loaded parts of a corrugation list's elements, each in the level colour of its
// own permittivity, translucent, under the wall.
void drawFillings(const geometry::HornModuleCorrugationList& list);
// The SVG text of some polylines, in tenths of a millimetre of the model, the axis at maxY: a page
// of the model's size in millimetres whose view box holds the drawing's units.
QString svgDocument(const std::vector<geometry::Outline>& outlines);
// The outlines of the tree from root as an SVG drawing in fileName, written whole or not at all; an
// empty string, or why the file could not be written.
QString writeSvgDrawing(const geometry::TObjectPtr& root, const QString& fileName);

}  // namespace zoral::views

// Renderer.cpp — display lists of the geometry tree, the two drawing strategies, the outline
// collection and the SVG writer.
#include "Renderer.h"

#include "Horn.h"
#include "HornModuleCorrugationList.h"
#include "LoadedGeometry.h"
#include "TError.h"
#include "base/platform/atomic_file.h"

#include <QGraphicsScene>
#include <QPainterPath>
#include <QSettings>
#include <QTextStream>

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

using namespace zoral::values;
using namespace zoral::geometry;

namespace zoral::views {

bool drawsMirrored(const TObject& object) { return dynamic_cast<const Horn*>(&object) != nullptr; }

// An empty result means "nothing of its own to draw": both strategies and collectOutlines skip
// such a node but still handle its children.
Outline drawnOutline(const TObject& object)
{
    // The horn's own wall is the chain of its modules' walls, which draw themselves.
    if (dynamic_cast<const Horn*>(&object))
        return {};
    return object.outlinePoints();
}

namespace {

// Breadth first: a node, then its children in order.
template <class Visit>
void walk(const TObjectPtr& root, Visit visit)
{
    // The queue holds shared pointers, so a waiting node stays alive. There is no record of
    // visited nodes: one reachable by two ways is visited twice.
    std::deque<TObjectPtr> queue;
    if (root)
        queue.push_back(root);
    while (!queue.empty()) {
        const TObjectPtr node = queue.front();
        queue.pop_front();
        // The visit comes before the children are read, so children added to the node by the visit
        // are walked too.
        visit(node);
        for (const TObjectPtr& child : node->children())
            if (child)
                queue.push_back(child);
    }
}

}  // namespace

std::vector<Outline> collectOutlines(const TObjectPtr& root)
{
    std::vector<Outline> out;
    walk(root, [&](const TObjectPtr& node) {
        Outline points = drawnOutline(*node);
        // This return ends the visit of this node only; the walk goes on to its children.
        if (points.empty())
            return;
        const TObjectPtr parent = node->parent();
        // Only direct children of a mirrored node get a copy; deeper descendants are collected
        // once.
        const bool mirrored = parent && drawsMirrored(*parent);
        // Pushed as a copy, because the same points are then flipped in place and moved into the
        // mirrored outline.
        out.push_back(points);
        if (mirrored) {
            for (QPointF& p : points)
                p.setY(-p.y());
            out.push_back(std::move(points));
        }
    });
    return out;
}

void forEachNode(const TObjectPtr& root, const std::function<void(const TObjectPtr&)>& visit) { walk(root, visit); }

QString svgDocument(const std::vector<Outline>& outlines)
{
    // maxY starts at 0, not at -DBL_MAX, so the half height is never negative, even without
    // points.
    double minX = DBL_MAX, maxX = -DBL_MAX, maxY = 0;
    for (const Outline& line : outlines)
        for (const QPointF& p : line) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    if (minX > maxX)  // no point at all: an empty drawing, not an infinite one
        minX = maxX = 0;
    // The height is taken as symmetric about the axis, from -maxY to maxY. For x from 0 to 0.1 m
    // and maxY 0.02 m the page is 100 mm by 40 mm, the view box 1000 by 400, and the stroke width
    // 1.
    const double width = maxX - minX, big = std::max(width, maxY);
    QString text;
    QTextStream s(&text);
    // The drawing's units are tenths of a millimetre (1 m is 10000), the axis in the middle of its
    // height: the page is declared at the model's size in millimetres, and the view box maps the
    // drawing's units onto it, so that a viewer draws the horn over the whole page at 1:1.
    s << "<?xml version=\"1.0\" standalone=\"no\"?>\n"
      << "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
      << "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
      << QString(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%1mm\" height=\"%2mm\" "
             "viewBox=\"0 0 %3 %4\">\n")
             .arg(width * 1000)
             .arg(2 * maxY * 1000)
             .arg(width * 10000)
             .arg(2 * maxY * 10000);
    // A thousandth of the drawing's larger side, in the drawing's own units.
    const QString stroke = QString::number(big * 10000 / 1000, 'g', 6);
    for (const Outline& line : outlines) {
        s << "<path fill=\"none\" stroke=\"black\" stroke-width=\"" << stroke << "\" \n";
        s << "d=\"";
        // A shorter outline still gets its path element, but with empty data, which draws nothing.
        if (line.size() >= 2) {
            // Shifting by minX and maxY brings the drawing to the view box's origin: with maxY
            // 0.02, y = -0.02 lands on 0, the axis on 200 and y = 0.02 on 400.
            s << "M " << (line[0].x() - minX) * 10000 << "," << (line[0].y() + maxY) * 10000 << " L ";
            for (std::size_t k = 1; k < line.size(); ++k)
                s << (line[k].x() - minX) * 10000 << "," << (line[k].y() + maxY) * 10000 << " ";
        }
        s << "\"\n/>\n";
    }
    s << "</svg>\n";
    // The string is returned while the stream on it still exists, so what the stream has buffered
    // must reach it first.
    s.flush();
    return text;
}

// ---- strategies -----------------------------------------------------------------------------------

void drawDielectric(const Outline& points, const kavro::Real& epsilon)
{
    if (epsilon.value() == 1.0 || points.size() < 2)
        return;
    QColor colour;
    setLevelColor(colour, epsilon);
    // The state is put back afterwards: the lists of the other parts are drawn in black, opaque.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glColor4d(colour.redF(), colour.greenF(), colour.blueF(), 0.5);
    // Between the axis and the wall, one quadrilateral per segment of the outline.
    glBegin(GL_QUADS);
    // Written as i + 1 < size so that the unsigned count cannot wrap; n points give n - 1
    // quadrilaterals.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        glVertex3d(points[i].x(), 0, 0);
        glVertex3d(points[i].x(), points[i].y(), 0);
        glVertex3d(points[i + 1].x(), points[i + 1].y(), 0);
        glVertex3d(points[i + 1].x(), 0, 0);
    }
    glEnd();
    glDisable(GL_BLEND);
    glPopAttrib();
}

void drawFillings(const HornModuleCorrugationList& list)
{
    const std::vector<HornModuleCorrugationList::Filling> parts = list.fillings();
    if (parts.empty())
        return;
    // The saved groups cover all that changes below: the colour, the blend and depth test
    // switches, and the blend function. The pop restores them for the lists replayed next.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Unlike in drawDielectric, the depth test is off, so the fillings blend over what is already
    // drawn whatever its depth.
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    for (const HornModuleCorrugationList::Filling& part : parts) {
        QColor colour;
        setLevelColor(colour, kavro::Real(part.permittivity));
        glColor4d(colour.redF(), colour.greenF(), colour.blueF(), 0.5);
        for (const QPointF& p : part.corners)
            glVertex3d(p.x(), p.y(), 0);
    }
    glEnd();
    glPopAttrib();
}

// The outline is fetched before glBegin, so a TError thrown while computing it leaves no primitive
// open in the list being compiled. A corrugation list is tested before the general module and so
// gets one colour per filling instead of one for the whole section.
void TRendererSmooth2D::drawObject(const TObjectPtr& object)
{
    try {
        const Outline points = drawnOutline(*object);
        if (points.size() < 2)
            return;
        glBegin(GL_LINE_STRIP);
        for (const QPointF& p : points)
            glVertex3d(p.x(), p.y(), 0);
        glEnd();
        if (const auto* list = dynamic_cast<const HornModuleCorrugationList*>(object.get()))
            drawFillings(*list);
        else if (const auto* module = dynamic_cast<const HornModule*>(object.get()))
            drawDielectric(points, module->dielectricConstant());
    } catch (const TError&) {
        // One broken part must not stop the drawing of the others.
    }
}

// A node without a list is skipped. For a mirrored node the position is read now, so when this
// call is being compiled into a parent's list, a later move shows only after that parent is
// compiled again.
void TRendererSmooth2D::callList(const TObjectPtr& object, const DisplayLists& lists)
{
    const auto it = lists.find(object);
    if (it == lists.end())
        return;
    glPushMatrix();
    if (drawsMirrored(*object)) {
        const QPointF p = object->position().toPointF();
        glTranslated(p.x(), p.y(), 0);
        glTranslated(0, 0, -2);
        glCallList(it->second);
        // Half a turn about x takes (x, y, z) to (x, -y, -z). It follows the translation, so the
        // mirror axis runs through the horn's own position.
        glRotated(180, 1, 0, 0);
        glCallList(it->second);
    } else {
        glCallList(it->second);
    }
    glPopMatrix();
}

TRendererSolid3D::TRendererSolid3D() : showNormals(QSettings().value("Debug/3DNormals", false).toBool()) {}

// Call this after changing segments or the slice: drawObject reads only the derived angles, and
// lists already compiled keep the old sweep until compiled again. The default quarter turn in 32
// segments gives a step of pi/64.
void TRendererSolid3D::updateAngles()
{
    startAngle = sliceOn ? sliceBegin : 0;
    endAngle = sliceOn ? sliceEnd : 2 * M_PI;
    angleStep = (endAngle - startAngle) / segments;
}

void TRendererSolid3D::drawObject(const TObjectPtr& object)
{
    const Outline points = drawnOutline(*object), normals = object->outlineNormals();
    // One normal belongs to each segment, hence one fewer than the points. The empty test must
    // come first, since size() - 1 would wrap around for no points.
    if (points.empty() || normals.size() != points.size() - 1)
        return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Grey rises by 0.05 per segment to tell neighbours apart: 0.5 for the first, 1.0 from the
        // eleventh on.
        const double g = std::min(1.0, 0.5 + 0.05 * static_cast<double>(i));
        glColor3d(g, g, g);
        glBegin(GL_QUAD_STRIP);
        // Both ends of the sweep are needed, so segments + 1 angles are emitted. The radius y
        // becomes (y sin a, y cos a) in the y-z plane, and angle 0 lies on the positive z axis.
        for (int j = 0; j <= segments; ++j) {
            const double a = startAngle + j * angleStep, s = std::sin(a), c = std::cos(a);
            glNormal3d(normals[i].x(), normals[i].y() * s, normals[i].y() * c);
            glVertex3d(points[i].x(), points[i].y() * s, points[i].y() * c);
            glVertex3d(points[i + 1].x(), points[i + 1].y() * s, points[i + 1].y() * c);
        }
        glEnd();
    }
    if (!showNormals || normals.empty())
        return;
    // Thins the normals along the wall: 10 segments give stride 2 and show segments 0, 2, 4, 6 and
    // 8. The stride is at least 1, so the loop advances.
    const std::size_t k = normals.size(), stride = k > 4 ? k / 4 : 1;
    glColor3d(1, 0, 0);
    glBegin(GL_LINES);
    for (std::size_t m = 0; m < k; m += stride)
        for (int j = 0; j <= segments; ++j) {
            const double a = startAngle + j * angleStep, s = std::sin(a), c = std::cos(a);
            const QPointF p = points[m], n = normals[m];
            glVertex3d(p.x(), p.y() * s, p.y() * c);
            glVertex3d(p.x() + n.x(), (p.y() + n.y()) * s, (p.y() + n.y()) * c);
        }
    glEnd();
}

void TRendererSolid3D::callList(const TObjectPtr& object, const DisplayLists& lists)
{
    const auto it = lists.find(object);
    if (it != lists.end())
        glCallList(it->second);
}

// ---- renderer -------------------------------------------------------------------------------------

TRenderer::TRenderer(TRendererStrategy* strategy) : m_strategy(strategy) {}

// The root may outlive the renderer and would go on calling it, so the registration ends here. The
// GL lists are left to releaseLists, which needs a current context.
TRenderer::~TRenderer()
{
    if (const TObjectPtr root = m_root.lock())
        root->removeListener(this);
}

// The old root is released before setObject overwrites m_root, the only reference to it. setObject
// alone does not touch the registration.
void TRenderer::follow(const TObjectPtr& root)
{
    if (const TObjectPtr old = m_root.lock())
        old->removeListener(this);
    setObject(root);
    if (root)
        root->addListener(this);
}

// Dirty marks go too, as they refer to lists that no longer exist. The rebuild flag is not set:
// without invalidate, a later render finds no list and draws nothing.
void TRenderer::releaseLists()
{
    for (const auto& [node, id] : m_lists)
        glDeleteLists(id, 1);
    m_lists.clear();
    m_dirty.clear();
}

void TRenderer::setObject(const TObjectPtr& root)
{
    m_root = root;
    invalidate();
}

// Makes no GL calls, so it can run without a current context; the work waits for render.
void TRenderer::childChanged(const TObjectPtr& node)
{
    if (node && m_lists.find(node) == m_lists.end())
        invalidate();  // a node the lists do not know yet: the tree itself changed
    // Weak pointers have no equality, so two count as the same node when neither is ordered before
    // the other by owner, the ordering m_lists uses. A node reported again before the next render
    // is neither queued nor signalled twice.
    const bool known = std::any_of(m_dirty.begin(), m_dirty.end(), [&](const std::weak_ptr<TObject>& d) {
        return !d.owner_before(node) && !node.owner_before(d);
    });
    if (known)
        return;
    m_dirty.push_back(node);
    emit changed();
}

// Every node gets its id before any list is compiled, because callList records nothing for a child
// without one. Compiling itself is left to compileDirty.
void TRenderer::rebuildAll()
{
    releaseLists();
    walk(m_root.lock(), [&](const TObjectPtr& node) {
        m_lists[node] = glGenLists(1);
        m_dirty.push_back(node);
    });
}

void TRenderer::render()
{
    // Handled before the root is checked, so the lists of a tree that has since been destroyed are
    // still freed.
    if (m_rebuildAll) {
        m_rebuildAll = false;
        rebuildAll();
    }
    const TObjectPtr root = m_root.lock();
    if (!root)
        return;
    m_dirty.push_back(root);  // the root's list only calls its children's: made again every time
    compileDirty();
    glPushMatrix();
    m_strategy->callList(root, m_lists);
    glPopMatrix();
}

void TRenderer::compileDirty()
{
    glPushMatrix();
    // Last first: children reported after their parents are compiled before the lists calling them.
    for (auto it = m_dirty.rbegin(); it != m_dirty.rend(); ++it) {
        // A node may have been destroyed since it was marked; it is skipped.
        const TObjectPtr node = it->lock();
        if (!node)
            continue;
        const auto list = m_lists.find(node);
        if (list == m_lists.end())
            continue;
        glNewList(list->second, GL_COMPILE);
        m_strategy->drawObject(node);
        if (!node->children().empty()) {
            glPushName(0);
            GLuint i = 0;
            for (const TObjectPtr& child : node->children()) {
                // The parent's list records a call by id, not the child's commands, so a
                // recompiled child shows through an unchanged parent list.
                m_strategy->callList(child, m_lists);
                // The name is loaded for the next child: the first is drawn under the pushed 0,
                // the second under 1, so a selection hit gives the child's index.
                glLoadName(++i);
            }
            glPopName();
        }
        glEndList();
    }
    m_dirty.clear();
    glPopMatrix();
}

QString TRenderer::exportSVG(const QString& fileName) const { return writeSvgDrawing(m_root.lock(), fileName); }

// A null root still writes a file, with an empty drawing.
QString writeSvgDrawing(const TObjectPtr& root, const QString& fileName)
{
    const QByteArray text = svgDocument(collectOutlines(root)).toUtf8();
    std::string error;
    if (zoral::write_file_atomically(fileName.toLocal8Bit().toStdString(),
                                     std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                     error) != 0)
        return QString::fromLocal8Bit(error.c_str());
    return {};
}

void TRenderer::addToScene(QGraphicsScene* scene) const
{
    QPainterPath path;
    for (const Outline& line : collectOutlines(m_root.lock())) {
        if (line.size() < 2)
            continue;
        // Each moveTo starts a new subpath, so one path item holds all outlines without lines
        // joining them.
        path.moveTo(line[0]);
        for (std::size_t k = 1; k < line.size(); ++k)
            path.lineTo(line[k]);
    }
    // A hairline whatever the view's scale: the scene is in metres, so a pen one unit wide would
    // cover the whole picture.
    QPen pen;
    pen.setCosmetic(true);
    pen.setWidth(0);
    scene->addPath(path, pen, QBrush());
}

}  // namespace zoral::views

// HornWidgetGL.cpp — the 2D horn view.
#include "HornWidgetGL.h"

#include "EditAcceptance.h"
#include "MeshCheck.h"

#include "Horn.h"
#include "HornExteriorLinear.h"
#include "InsertCommands.h"
#include "Marker.h"
#include "MoveCommands.h"
#include "Picking.h"
#include "Subreflectors.h"
#include "UndoSteps.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QSurfaceFormat>
#include <QUndoStack>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

using namespace zoral::values;

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::views {

namespace {

kavro::UnnnnPoint metresPoint(const QPointF& p)
{
    return kavro::UnnnnPoint(kavro::Unit("m", p.x()), kavro::Unit("m", p.y()));
}

// Half the side of the square a press picks in: 10 pixels across.
constexpr double kPickHalfBoxPixels = 5.0;

// Every point the tree draws: each node's outline (with its mirror image) and each marker.
std::vector<QPointF> drawingPoints(const TObjectPtr& root)
{
    std::vector<QPointF> out;
    for (const Outline& line : collectOutlines(root))
        out.insert(out.end(), line.begin(), line.end());
    forEachNode(root, [&](const TObjectPtr& node) {
        for (const MarkerPtr& m : node->markers())
            out.push_back(m->absolutePoint().toPointF());
    });
    return out;
}

}  // namespace

HornWidgetGL::HornWidgetGL(QWidget* parent)
    : QOpenGLWidget(parent), m_contextMenu(new QMenu(this)), m_contextActions(new QActionGroup(this))
{
    qRegisterMetaType<ActionCallback>("ActionCallback");
    qRegisterMetaType<TObjectList>("TObjectList");
    // and under the spellings the signals of the views and the geometry page use
    qRegisterMetaType<TObjectList>("geometry::TObjectList");
    qRegisterMetaType<TObjectList>("zoral::geometry::TObjectList");
    // Display lists and the fixed-function pipeline: a compatibility context.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMouseTracking(true);
    m_markerSize = QSettings().value("MainWindow/markersize", 4.0).toDouble();
    m_view.width = width();
    m_view.height = height();
    connect(&m_renderer, &TRenderer::changed, this, &HornWidgetGL::myRepaint);
    connect(&m_renderer, &TRenderer::panView, this, qOverload<kavro::UnnnnPoint>(&HornWidgetGL::pan));
    connect(m_contextMenu, &QMenu::aboutToHide, this, &HornWidgetGL::onHideContextMenu);
    connect(m_contextActions, &QActionGroup::triggered, this, &HornWidgetGL::handleContextPress);
}

HornWidgetGL::~HornWidgetGL()
{
    // The lists belong to this widget's context.
    if (context()) {
        makeCurrent();
        m_renderer.releaseLists();
        doneCurrent();
    }
}

void HornWidgetGL::setObject(const TObjectPtr& root)
{
    // A drag or selection of the tree shown before means nothing in the new one.
    m_pendingMove.reset();
    m_selection.clear();
    m_picked.reset();
    m_marker.reset();
    m_current.reset();
    m_worked.reset();
    m_context.reset();
    leaveCreation();
    m_state = MouseIdle;
    m_root = root;
    m_renderer.follow(root);
    zoomExtendsAll();
    emit changed();
}

void HornWidgetGL::repaintAll()
{
    // New lists for every node; they are compiled at the next paint.
    m_renderer.invalidate();
    update();
}

void HornWidgetGL::followModel()
{
    const auto gone = [this](const std::weak_ptr<TObject>& node) {
        const TObjectPtr n = node.lock();
        return n && !liesInTree(m_root, n);
    };
    // A node that left the tree is gone for the view too: a press on empty space must not close
    // the group it was taken from, and no context action may act on it.
    for (std::weak_ptr<TObject>* node : {&m_picked, &m_marker, &m_context, &m_current, &m_worked})
        if (gone(*node))
            node->reset();
    const auto before = m_selection.size();
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [this](const TObjectPtr& n) { return !liesInTree(m_root, n); }),
                      m_selection.end());
    repaintAll();
    if (m_selection.size() != before)
        emit selectionChanged(m_selection);
}

// ---- zoom and pan ---------------------------------------------------------------------------------

void HornWidgetGL::emitOffsets()
{
    emit offsetXChanged(m_view.offsetX());
    emit offsetYChanged(m_view.offsetY());
}

void HornWidgetGL::fitBox(double w, double h, double cx, double cy)
{
    const std::optional<double> scale = fitScale(m_view, w, h);
    if (!scale)
        return;
    m_view.scale = *scale;
    emit scaleChanged(m_view.scale);
    m_view.centreX = cx;
    m_view.centreY = cy;
    emitOffsets();
}

void HornWidgetGL::zoomExtendsAll()
{
    if (m_root) {
        const QRectF r = m_root->boundingRect();
        const double w = r.width() * kExtentsMargin, h = r.height() * kExtentsMargin;
        if (w == 0 || h == 0)
            fitBox(1, 1, 0, 0);
        else
            fitBox(w, h, r.center().x(), r.center().y());
    }
    update();
}

void HornWidgetGL::zoom(double factor) { setZoom(factor == 0 ? kMaxScale : m_view.scale / factor); }

void HornWidgetGL::setZoom(double scale)
{
    if (scale != 0) {
        m_view.scale = clampScale(scale);
        emit scaleChanged(m_view.scale);
        emitOffsets();
    }
    update();
}

void HornWidgetGL::zoomIn() { setZoom(m_view.scale * kZoomStep); }

void HornWidgetGL::zoomOut() { setZoom(m_view.scale / kZoomStep); }

void HornWidgetGL::panTo(QPointF centre)
{
    m_view.centreX = centre.x();
    m_view.centreY = centre.y();
    emitOffsets();
    update();
}

void HornWidgetGL::pan(QPointF pixels)
{
    m_view.centreX -= pixels.x() / m_view.scale;
    m_view.centreY += pixels.y() / m_view.scale;
    emitOffsets();
    update();
}

void HornWidgetGL::pan(kavro::UnnnnPoint d)
{
    m_view.centreX -= d.x().value();
    m_view.centreY -= d.y().value();
    emitOffsets();
    update();
}

void HornWidgetGL::setMouseMode(int mode)
{
    if (m_state == MouseInsert)
        unsetCursor();
    m_insertPlacement = nullptr;
    const bool leftCreation = drawingHoldsNothing() ? takeBackCreation() : closeCreationMacro();
    m_leftMode = mode == MouseZoomMode ? MouseZoomRectangle : mode == MousePan ? MousePan : MouseSelect;
    m_state = MouseIdle;
    if (mode == MouseCreateExterior || mode == MouseCreateSubreflector)
        startCreation(mode);
    update();
    if (leftCreation)
        emit leftInsertMode();
}

// ---- painting -------------------------------------------------------------------------------------

void HornWidgetGL::initializeGL() { glClearColor(1, 1, 1, 0); }

void HornWidgetGL::resizeGL(int w, int h) { glViewport(0, 0, w, h); }

void HornWidgetGL::resizeEvent(QResizeEvent* event)
{
    m_view.width = event->size().width();
    m_view.height = event->size().height();
    QOpenGLWidget::resizeEvent(event);
    emit scaleChanged(m_view.scale);
    emitOffsets();
}

void HornWidgetGL::paintGL()
{
    const double hw = m_view.width / (2 * m_view.scale), hh = m_view.height / (2 * m_view.scale);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_view.centreX - hw, m_view.centreX + hw, m_view.centreY - hh, m_view.centreY + hh, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3d(0, 0, 0);
    if (m_grid)
        drawGrid();
    if (m_root) {
        glPushMatrix();
        glTranslated(0, 0, -3);
        glDisable(GL_DEPTH_TEST);
        drawMarkerGlyphs(true);
        if (m_state == MouseInsert)
            drawInsertMarker();
        glPopMatrix();
        glColor3d(0, 0, 0);
        m_renderer.render();
        drawSelection();
    }
    if (m_zoomActive) {
        glPushMatrix();
        glTranslated(0, 0, -1);
        glDisable(GL_DEPTH_TEST);
        const QPointF a = modelAt(QPoint(m_zoomRectangle.left(), m_zoomRectangle.bottom()));
        const QPointF c = modelAt(QPoint(m_zoomRectangle.right(), m_zoomRectangle.top()));
        glBegin(GL_LINE_STRIP);
        glVertex2d(a.x(), a.y());
        glVertex2d(c.x(), a.y());
        glVertex2d(c.x(), c.y());
        glVertex2d(a.x(), c.y());
        glVertex2d(a.x(), a.y());
        glEnd();
        glPopMatrix();
    }
}

namespace {

void drawMarkerGlyph(int kind, QPointF p, double half, bool active)
{
    // The glyph tells the kinds apart: a square at the ends of sections and of the horn, a
    // diamond at the points of an exterior, a reflector or a spline, and at a radius mismatch and
    // at the joint a new section goes to a bar across the axis, 2 by 102 half-sizes. Squares and
    // the points of an exterior or a reflector are black, red while picked; a spline's points stay
    // black; the mismatch bar is red, the cursor's bar blue.
    if (kind == kMismatchMarker || kind == kCursorMarker) {
        if (kind == kMismatchMarker)
            glColor3d(1.0, 0.0, 0.0);
        else
            glColor3d(0.0, 0.0, 1.0);
        glPushMatrix();
        glTranslated(p.x(), p.y(), 0);
        glBegin(GL_POLYGON);
        for (const QPointF& c :
             {QPointF(-1, 50), QPointF(0, 51), QPointF(1, 50), QPointF(1, -50), QPointF(0, -51), QPointF(-1, -50)})
            glVertex2d(c.x() * half, c.y() * half);
        glEnd();
        glPopMatrix();
        return;
    }
    if (kind == kHiddenPointMarker)
        return;
    const bool red = active && kind != kSplinePointMarker;
    glColor3d(red ? 1.0 : 0.0, 0.0, 0.0);
    glBegin(GL_QUADS);
    if (kind == kControlPointMarker || kind == kSplinePointMarker) {
        glVertex2d(p.x() - half, p.y());
        glVertex2d(p.x(), p.y() - half);
        glVertex2d(p.x() + half, p.y());
        glVertex2d(p.x(), p.y() + half);
    } else {
        glVertex2d(p.x() - half, p.y() - half);
        glVertex2d(p.x() + half, p.y() - half);
        glVertex2d(p.x() + half, p.y() + half);
        glVertex2d(p.x() - half, p.y() + half);
    }
    glEnd();
}

}  // namespace

void HornWidgetGL::drawSelection()
{
    // The selected walls in red over the black ones, with the markers that can be dragged.
    const QPointF origin = m_root->absolutePosition().toPointF();
    glPushMatrix();
    glTranslated(0, 0, -3);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2);
    glColor3d(0.85, 0, 0);
    for (const TObjectPtr& selected : m_selection) {
        if (!selected || dynamic_cast<const Marker*>(selected.get()))
            continue;
        // A selected group is drawn as all its members.
        forEachNode(selected, [&](const TObjectPtr& node) {
            if (dynamic_cast<const Marker*>(node.get()))
                return;
            const Outline line = drawnOutline(*node);
            const TObjectPtr parent = node->parent();
            for (const double sign : {1.0, -1.0}) {
                if (sign < 0 && !(parent && drawsMirrored(*parent)))
                    break;
                glBegin(GL_LINE_STRIP);
                for (const QPointF& p : line)
                    glVertex2d(origin.x() + p.x(), origin.y() + sign * p.y());
                glEnd();
            }
        });
    }
    drawMarkerGlyphs(false);
    glLineWidth(1);
    glColor3d(0, 0, 0);
    glPopMatrix();
}

void HornWidgetGL::drawMarkerGlyphs(bool bars)
{
    // The marker size is the glyph's half-size: a square of the default 4 pixels is 8 wide.
    const double half = m_markerSize / m_view.scale;
    const TObjectPtr current = m_current.lock();
    for (const MarkerPtr& m : shownMarkers()) {
        if ((m->kind() == kMismatchMarker) != bars)
            continue;
        const bool active = current == m || (!m_selection.empty() && m_selection.front() == m);
        drawMarkerGlyph(m->kind(), m->absolutePoint().toPointF(), half, active);
    }
}

void HornWidgetGL::drawInsertMarker()
{
    // The cursor's glyph on the axis at the joint the next click inserts at.
    drawMarkerGlyph(kCursorMarker, QPointF(m_insertPosition, 0), m_markerSize / m_view.scale, false);
}

void HornWidgetGL::drawGrid()
{
    const double hw = m_view.width / (2 * m_view.scale), hh = m_view.height / (2 * m_view.scale);
    const double spacing = gridSpacing(hw);
    const int nx = static_cast<int>(std::ceil(2 * hw / spacing) + 1),
              ny = static_cast<int>(std::ceil(2 * hh / spacing) + 1);
    const int ix0 = static_cast<int>(std::floor((m_view.centreX - hw) / spacing));
    const int iy0 = static_cast<int>(std::floor((m_view.centreY - hh) / spacing));
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glColor3d(0.7, 0.7, 0.7);
    glBegin(GL_LINES);
    for (int i = ix0; i < ix0 + nx; ++i) {
        glVertex3d(i * spacing, m_view.centreY - hh, -2.5);
        glVertex3d(i * spacing, m_view.centreY + hh, -2.5);
    }
    for (int j = iy0; j < iy0 + ny; ++j) {
        glVertex3d(m_view.centreX - hw, j * spacing, -2.5);
        glVertex3d(m_view.centreX + hw, j * spacing, -2.5);
    }
    glEnd();
    glLineWidth(1.2f);
    glColor3d(0.5, 0.5, 0.5);
    glBegin(GL_LINES);
    glVertex3d(m_view.centreX - hw, 0, -2);
    glVertex3d(m_view.centreX + hw, 0, -2);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1);
    glColor3d(0, 0, 0);
}

// ---- selection and picking ------------------------------------------------------------------------

std::vector<MarkerPtr> HornWidgetGL::shownMarkers() const
{
    std::vector<MarkerPtr> out = drawnMarkers(m_root);
    for (const MarkerPtr& m : zoral::views::shownMarkers(m_selection))
        if (std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    return out;
}

TObjectPtr HornWidgetGL::groupTarget() const
{
    if (const TObjectPtr current = m_current.lock())
        return current;
    return m_selection.empty() ? nullptr : m_selection.front();
}

void HornWidgetGL::onOpen()
{
    if (const TObjectPtr target = groupTarget())
        target->open();
    selectNone();
}

void HornWidgetGL::onClose()
{
    if (const TObjectPtr target = groupTarget())
        target->close();
    selectNone();
}

void HornWidgetGL::pick(const QPoint& pixel)
{
    const QPointF p = modelAt(pixel);
    const double halfBox = kPickHalfBoxPixels / m_view.scale;
    const TObjectPtr object = m_root ? zoral::views::pickObject(m_root, p, halfBox) : nullptr;
    // Where markers of several owners lie on one point (the wall's aperture pair on the end of the
    // last section), those of the selection come first and win: a click on a wall, then on its
    // marker there, reaches the wall's point.
    std::vector<MarkerPtr> candidates = zoral::views::shownMarkers(m_selection);
    for (const MarkerPtr& m : shownMarkers())
        if (std::find(candidates.begin(), candidates.end(), m) == candidates.end())
            candidates.push_back(m);
    const MarkerPtr marker = m_root ? zoral::views::pickMarker(candidates, p, halfBox) : nullptr;
    m_marker = marker;
    m_picked = marker ? TObjectPtr(marker) : object;  // markers win over the outlines they sit on
}

void HornWidgetGL::selectAll()
{
    m_selection = m_root ? m_root->children() : TObjectList{};
    emit selectionChanged(m_selection);
    update();
}

void HornWidgetGL::setSelection(const TObjectList& selection)
{
    m_selection.clear();
    for (const TObjectPtr& node : selection)
        if (node)
            m_selection.push_back(node);
    emit selectionChanged(m_selection);
    update();
}

void HornWidgetGL::selectNone()
{
    const bool had = !m_selection.empty();
    m_selection.clear();
    m_current.reset();
    m_worked.reset();
    if (had)
        emit selectionChanged(m_selection);
    update();
}

void HornWidgetGL::zoomSelection()
{
    QRectF box;
    for (const TObjectPtr& node : m_selection)
        if (node)
            box = box.united(node->boundingRect());
    fitBox(box.width() * kExtentsMargin, box.height() * kExtentsMargin, box.center().x(), box.center().y());
    update();
}

bool HornWidgetGL::selectable(const TObjectPtr& picked) const
{
    // The root is picked as a whole only as a closed group standing for its members.
    return picked && (picked != m_root || picked->isGroup());
}

void HornWidgetGL::selectPress()
{
    const TObjectPtr picked = m_picked.lock();
    if (selectable(picked)) {
        m_current = picked;
        m_worked = picked;
    } else {
        m_current.reset();
    }
}

void HornWidgetGL::selectRelease()
{
    const TObjectPtr picked = m_picked.lock();
    m_selection.clear();
    if (selectable(picked)) {
        m_selection.push_back(picked);
        // Opens the group the object lies in (a picked group opens itself), so that the next click
        // reaches its members.
        picked->open();
    } else {
        // A click on empty space ends the work inside the group: it closes again.
        if (const TObjectPtr worked = m_worked.lock())
            worked->close();
        m_current.reset();
        m_worked.reset();
    }
    update();
    emit selectionChanged(m_selection);
}

// ---- dragging -------------------------------------------------------------------------------------

void HornWidgetGL::moveDrag()
{
    const TObjectPtr picked = m_picked.lock(), current = m_current.lock();
    if (!picked || !current || !isMovable(*picked))
        return;
    if (!m_pendingMove) {
        m_dragStartDrawing = drawingPoints(m_root);
        const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
        m_dragStartMeshSound = !horn || !hornMeshFault(*horn);
        m_pendingMove = std::make_unique<CommandMove2>(current, m_pressPoint, m_pressPoint);
    }
    // The object follows the cursor before the command is on the stack.
    m_pendingMove->setTarget(m_dragPoint);
    m_pendingMove->redo();
    // An end whose drag lengthens the horn stays at the aperture, z = 0, and the view follows it:
    // the command's target becomes where the end now is, so that the redo of the push moves it no
    // further.
    if (current->changesParentLength())
        m_pendingMove->setTarget(dragPosition(*current));
    update();
}

void HornWidgetGL::moveRelease()
{
    if (m_pendingMove) {
        // A drag released where it was pressed puts the object back; one that changed nothing in
        // the drawing (stopped at once by a limit, or back at the start) is no step of the history.
        if (m_releasePixel == m_pressPixel)
            m_pendingMove->undo();
        if (m_releasePixel == m_pressPixel || drawingPoints(m_root) == m_dragStartDrawing) {
            m_pendingMove.reset();
        } else {
            // push() redoes once more with the same target, which leaves the object where it is.
            // A drag the program refuses is taken back with its reason; one after which no run
            // could take the outline stays where the user put it, and the user is told.
            CommandMove2* command = m_pendingMove.release();
            if (m_undoStack) {
                CheckedEdit check(m_undoStack, std::dynamic_pointer_cast<Horn>(m_root), OutlineFault::Told);
                check.setMeshSoundBefore(m_dragStartMeshSound);
                m_undoStack->push(command);
                check.finish();
            } else {
                delete command;  // no history to keep it: the move stays, as the user made it
            }
        }
        m_dragStartDrawing.clear();
        m_current.reset();
    }
    update();
}

// ---- context menu ---------------------------------------------------------------------------------

void HornWidgetGL::openContextMenu()
{
    const TObjectPtr picked = m_picked.lock();
    if (!picked)
        return;
    m_contextMenu->clear();
    for (QAction* a : m_contextActions->actions()) {
        m_contextActions->removeAction(a);
        a->deleteLater();
    }
    if (m_contextSource)
        m_contextSource(picked, m_contextActions);
    for (const ContextActionSource& source : m_extraSources)
        source(picked, m_contextActions);
    m_contextMenu->addActions(m_contextActions->actions());
    m_contextPoint = m_pressPoint;
    m_context = picked;
    if (!m_contextMenu->isEmpty())  // an object without actions offers no empty menu
        m_contextMenu->popup(QCursor::pos());
}

void HornWidgetGL::handleContextPress(QAction* action)
{
    if (!action || !action->data().canConvert<ActionCallback>())
        return;
    const ActionCallback callback = action->data().value<ActionCallback>();
    const TObjectPtr object = m_context.lock();
    if (!callback || !object)
        return;
    QUndoCommand* command = callback(object, m_contextPoint);
    if (!command)
        return;
    // The menus' edits change the horn's build (sections out and in, points of the wall): what the
    // program refuses is undone, and an outline no run could take is told, for the user to mend.
    if (m_undoStack)
        pushChecked(m_undoStack, command, std::dynamic_pointer_cast<Horn>(m_root), OutlineFault::Told);
    else
        delete command;
    update();
}

// ---- insert mode ----------------------------------------------------------------------------------

void HornWidgetGL::startInsertMode(bool insertFlag, const zoral::link::ClassBasePtr& geometry)
{
    m_insertFlag = insertFlag;
    m_insertGeometry = geometry;
    m_insertPlacement = nullptr;
    m_state = MouseInsert;
    setCursor(Qt::CrossCursor);
}

void HornWidgetGL::startInsertMode(InsertPlacement placement)
{
    m_insertGeometry.reset();
    m_insertPlacement = std::move(placement);
    m_state = MouseInsert;
    setCursor(Qt::CrossCursor);
}

void HornWidgetGL::insertMove()
{
    if (const auto horn = std::dynamic_pointer_cast<Horn>(m_root))
        m_insertPosition = horn->nearestJointPosition(m_dragPoint).value();
    update();
}

void HornWidgetGL::insertRelease()
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    if (horn && m_insertPlacement) {
        const InsertPlacement placement = std::move(m_insertPlacement);
        m_insertPlacement = nullptr;
        // New sections the program refuses are taken out again, with the reason; sections that the
        // exterior wall now crosses stay, and the user is told that the wall must move.
        QUndoCommand* command = placement(horn, horn->nearestJointIndex(m_releasePoint));
        if (m_undoStack)
            pushChecked(m_undoStack, command, horn, OutlineFault::Told);
        else
            delete command;
    } else if (horn && m_insertGeometry) {
        const int index = horn->nearestJointIndex(m_releasePoint);
        QUndoCommand* command = m_insertBuilder ? m_insertBuilder(horn, index, m_insertGeometry, m_insertFlag)
                                                : CommandInsertSections::create(horn, index, m_insertGeometry);
        if (command) {
            if (m_undoStack)
                pushChecked(m_undoStack, command, horn, OutlineFault::Told);
            else
                delete command;
            m_insertGeometry.reset();
        }
    }
    leaveInsertMode();
}

// ---- drawing an exterior or a subreflector --------------------------------------------------------

void HornWidgetGL::pushCommand(QUndoCommand* command)
{
    if (!command)
        return;
    if (m_undoStack)
        m_undoStack->push(command);
    else
        delete command;
}

void HornWidgetGL::startCreation(int mode)
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    if (!horn || !m_undoStack)
        return;
    m_state = mode;
    m_creationStartMeshSound = !hornMeshFault(*horn);
    m_creationStartIndex = m_undoStack->index();
    if (mode == MouseCreateExterior) {
        m_undoStack->beginMacro(tr("Create exterior"));
        if (!horn->exterior() && m_createExterior)
            pushCommand(m_createExterior());
        if (const auto exterior = horn->exterior())
            exterior->setCursorVisible(true);
    } else {
        m_undoStack->beginMacro(tr("Create subreflector"));
        if (m_createSubreflector)
            pushCommand(m_createSubreflector());
    }
    setCursor(Qt::CrossCursor);
}

bool HornWidgetGL::closeCreationMacro(bool checked)
{
    if (m_state != MouseCreateExterior && m_state != MouseCreateSubreflector)
        return false;
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    if (m_state == MouseCreateExterior && horn && horn->exterior())
        horn->exterior()->setCursorVisible(false);
    m_state = MouseIdle;
    unsetCursor();
    if (!m_undoStack)
        return true;
    if (!checked) {
        m_undoStack->endMacro();
        return true;
    }
    // The whole drawing is the step: the points the user put are kept, and the user is told when no
    // run could take the horn then; what zoral-analysis refuses goes, with its reason.
    CheckedEdit check(m_undoStack, horn, OutlineFault::Told);
    check.setMeshSoundBefore(m_creationStartMeshSound);
    m_undoStack->endMacro();
    check.finish();
    return true;
}

bool HornWidgetGL::drawingHoldsNothing() const
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    if (!horn)
        return false;
    if (m_state == MouseCreateExterior)
        return !horn->exterior() || horn->exterior()->count() <= 1;
    if (m_state == MouseCreateSubreflector) {
        const auto subreflector = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
        return subreflector && subreflector->isPlaceholder(0);
    }
    return false;
}

bool HornWidgetGL::takeBackCreation()
{
    const int before = m_creationStartIndex;
    if (!closeCreationMacro(false))
        return false;
    // An empty macro leaves no step; one that made something is undone and then taken off the
    // history, so that Redo cannot bring back what the user threw away.
    if (m_undoStack && m_undoStack->index() > before) {
        m_undoStack->undo();
        widgets::dropUndoneStep(m_undoStack);
    }
    return true;
}

void HornWidgetGL::leaveCreation()
{
    if (closeCreationMacro(false))
        emit leftInsertMode();
}

void HornWidgetGL::exteriorRelease(Qt::MouseButton button)
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    const auto exterior = horn ? horn->exterior() : nullptr;
    if (!exterior)
        return;
    if (button == Qt::RightButton) {
        // A wall needs a node besides its aperture point before the drawing may end.
        if (exterior->count() != 1)
            setMouseMode(MouseIdle);
        return;
    }
    const int n = exterior->count();
    const kavro::UnnnnPoint p = metresPoint(QPointF(m_pressPoint.x().value(), std::fabs(m_pressPoint.y().value())));
    pushCommand(exterior->appendPointCommand(p));
    if (n == 1)
        exterior->setCursorVisible(true);
}

void HornWidgetGL::subreflectorRelease(Qt::MouseButton button)
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    const auto subreflector = horn ? std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector()) : nullptr;
    if (button == Qt::RightButton) {
        // Before the first click there is only the preview, whose rows are not yet in the length
        // unit: ending there would leave a reflector of placeholders. The drawing goes on, as a
        // wall's does before its first node.
        if (subreflector && !subreflector->isPlaceholder(0))
            subreflector->finishDrawing(true);
        else if (subreflector)
            return;
        setMouseMode(MouseIdle);
        return;
    }
    const kavro::UnnnnPoint p = subreflectorLanding(m_releasePoint.x().value(), m_releasePoint.y().value());
    if (!subreflector)
        return;
    pushCommand(SubreflectorLinear::drawPointCommand(subreflector, p));
    if (p.y().value() == 0 && subreflector->hasFixedPointAboveAxis()) {
        subreflector->finishDrawing(false);
        setMouseMode(MouseIdle);
    }
}

kavro::UnnnnPoint HornWidgetGL::subreflectorLanding(double z, double r) const
{
    // A reflector is drawn from its rim to the axis: a click at or below the axis, or within the snap
    // distance above it, ends on the axis (and the drawing with it), never at its mirror image.
    const double snap = QSettings().value("MainWindow/snapdistance", 4.0).toDouble();
    return metresPoint(QPointF(z, r * m_view.scale < snap ? 0.0 : r));
}

void HornWidgetGL::creationKey(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    const auto horn = std::dynamic_pointer_cast<Horn>(m_root);
    if (key == Qt::Key_Escape) {
        // The whole drawing is one macro: undoing it takes back everything drawn, with nothing to
        // check or tell. The analysis program is told of the horn only then, as it was before.
        const bool opened = takeBackCreation();
        setMouseMode(MouseIdle);
        if (opened)
            emit leftInsertMode();
        return;
    }
    if (m_state == MouseCreateExterior) {
        if (!horn || !horn->exterior() || horn->exterior()->count() != 1)
            setMouseMode(MouseIdle);
        return;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (const auto subreflector =
                horn ? std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector()) : nullptr) {
            if (subreflector->isPlaceholder(0))
                return;  // nothing fixed yet: as for a right click, the drawing goes on
            subreflector->finishDrawing(true);
        }
        setMouseMode(MouseIdle);
    }
}

void HornWidgetGL::leaveInsertMode()
{
    m_insertPlacement = nullptr;
    m_state = MouseIdle;
    unsetCursor();
    update();
    emit leftInsertMode();
}

void HornWidgetGL::keyPressEvent(QKeyEvent* event)
{
    if (m_state == MouseCreateExterior || m_state == MouseCreateSubreflector) {
        creationKey(event);
        return;
    }
    // Only insert mode takes keys; otherwise they go on to the parent.
    if (m_state != MouseInsert) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->key() == Qt::Key_Escape)
        leaveInsertMode();
}

// ---- mouse ----------------------------------------------------------------------------------------

void HornWidgetGL::mousePressEvent(QMouseEvent* event)
{
    pick(event->pos());
    m_pressPixel = m_currentPixel = event->pos();
    m_pressPoint = m_dragPoint = metresPoint(modelAt(event->pos()));
    if (m_state == MouseIdle) {
        if (event->button() == Qt::LeftButton)
            m_state = m_leftMode;
        else if (event->button() == Qt::MiddleButton)
            m_state = m_middleMode;
        else if (event->button() == Qt::RightButton)
            m_state = m_rightMode;
    }
    if (m_state == MouseSelect) {
        selectPress();
    } else if (m_state == MouseContext) {
        openContextMenu();
        m_state = MouseIdle;
    }
}

void HornWidgetGL::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = modelAt(event->pos());
    m_cursorPoint = metresPoint(p);
    m_previousPixel = m_currentPixel;
    m_currentPixel = event->pos();
    m_dragPoint = m_cursorPoint;
    if (m_state == MouseSelect && m_current.lock())
        m_state = MouseMove;
    if (m_state == MouseMove)
        moveDrag();
    else if (m_state == MouseInsert)
        insertMove();
    else if (m_state == MouseZoomRectangle)
        m_zoomActive = true;
    else if (m_state == MousePan)
        pan(QPointF(m_currentPixel - m_previousPixel));
    if (m_zoomActive) {
        m_zoomRectangle = QRect(m_pressPixel, m_currentPixel).normalized();
        update();
    }
    emit cursorPositionChanged(p);
    // An outline being drawn runs on to the cursor, taken above the axis.
    if (const auto horn = std::dynamic_pointer_cast<Horn>(m_root)) {
        const kavro::UnnnnPoint q = metresPoint(QPointF(p.x(), std::fabs(p.y())));
        if (const auto exterior = horn->exterior())
            exterior->setCursorPoint(q);
        // The subreflector's follower runs to where a click would land.
        if (const auto subreflector = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
            subreflector && m_state == MouseCreateSubreflector)
            subreflector->cursorMoved(subreflectorLanding(p.x(), p.y()));
        update();
    }
}

void HornWidgetGL::mouseReleaseEvent(QMouseEvent* event)
{
    m_releasePixel = event->pos();
    m_releasePoint = metresPoint(modelAt(event->pos()));
    m_zoomActive = false;
    if (m_state == MouseSelect) {
        selectRelease();
    } else if (m_state == MouseMove) {
        moveRelease();
    } else if (m_state == MouseInsert) {
        insertRelease();
    } else if (m_state == MouseZoomRectangle) {
        const QPointF a = modelAt(m_pressPixel), c = modelAt(m_releasePixel);
        fitBox(c.x() - a.x(), c.y() - a.y(), a.x() + (c.x() - a.x()) / 2, a.y() + (c.y() - a.y()) / 2);
    }
    if (m_state == MouseCreateExterior)
        exteriorRelease(event->button());
    else if (m_state == MouseCreateSubreflector)
        subreflectorRelease(event->button());
    else
        m_state = MouseIdle;
    QApplication::restoreOverrideCursor();
    update();
    m_picked.reset();
    m_marker.reset();
}

void HornWidgetGL::wheelEvent(QWheelEvent* event)
{
    setZoom(m_view.scale / std::pow(kZoomStep, wheelSteps(event->angleDelta().y())));
}

}  // namespace zoral::views

// HornWidgetGL.h — the 2D horn view: the geometry as a cross-section in the model plane (axial
// position across, radius up, the axis at y = 0), with zoom, pan, a zoom rectangle and a grid.
#pragma once
#include "GeometryNode.h"
#include "InsertCommands.h"
#include "Renderer.h"
#include "ViewMath.h"

#include <QMetaType>
#include <QOpenGLWidget>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QUndoStack>

#include <functional>
#include <memory>

class QActionGroup;
class QMenu;
class QUndoCommand;

namespace zoral::views {

class CommandMove2;

// The data of a context-menu action: called with the object and the model point of the click, it
// returns the command to push, or null for nothing to do.
using ActionCallback = std::function<QUndoCommand*(const geometry::TObjectPtr&, const zoral::kavro::UnnnnPoint&)>;

}  // namespace zoral::views

Q_DECLARE_METATYPE(zoral::views::ActionCallback)
Q_DECLARE_METATYPE(zoral::geometry::TObjectList)

namespace zoral::views {

// Adds the context actions of an object to the group (each carrying an ActionCallback).
using ContextActionSource = std::function<void(const zoral::geometry::TObjectPtr&, QActionGroup*)>;
// Builds the command that starts the creation of an outline by points (an exterior without nodes,
// a subreflector of placeholders); null when there is nothing to create.
using CreationCommand = std::function<QUndoCommand*()>;

// The view's states: what a pressed button is doing.
enum MOUSE_MODE {
    MouseIdle = 0,
    MouseSelect = 1,
    MouseMove = 2,
    MouseZoomMode = 4,  // argument of setMouseMode only
    MouseZoomRectangle = 5,
    MousePan = 6,
    MouseContext = 7,
    MouseInsert = 8,
    MouseCreateExterior = 9,
    MouseCreateSubreflector = 10,
};

class HornWidgetGL : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit HornWidgetGL(QWidget* parent = nullptr);
    ~HornWidgetGL() override;

    // The tree shown (the horn); null shows an empty white view. Fits the view to it.
    void setObject(const zoral::geometry::TObjectPtr& root);
    zoral::geometry::TObjectPtr object() const { return m_root; }
    TRenderer& renderer() { return m_renderer; }
    zoral::kavro::UnnnnPoint cursorPosition() const { return m_cursorPoint; }
    int state() const { return m_state; }
    const zoral::views::ViewWindow& window() const { return m_view; }
    double markerSize() const { return m_markerSize; }

    // Where edits go: the project's undo stack (the view never owns it).
    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    // Who offers the context actions of a picked object; none by default.
    void setContextActionSource(ContextActionSource source) { m_contextSource = std::move(source); }
    // Further sources, asked after the one above, each adding its own actions.
    void addContextActionSource(ContextActionSource source) { m_extraSources.push_back(std::move(source)); }
    // What modes 9 (exterior) and 10 (subreflector) push when they start, inside their undo macro.
    void setCreationCommands(CreationCommand exterior, CreationCommand subreflector)
    {
        m_createExterior = std::move(exterior);
        m_createSubreflector = std::move(subreflector);
    }
    const zoral::geometry::TObjectList& selection() const { return m_selection; }
    // Selects exactly these nodes (the nulls left out) and tells selectionChanged.
    void setSelection(const zoral::geometry::TObjectList& selection);
    zoral::geometry::TObjectPtr currentObject() const { return m_current.lock(); }
    zoral::geometry::TObjectPtr pickedObject() const { return m_picked.lock(); }
    // The markers drawn (and pickable): those the open groups show, and those of the selection.
    std::vector<zoral::geometry::MarkerPtr> shownMarkers() const;
    // What opening and closing a group act on: the current object, else the first one selected.
    zoral::geometry::TObjectPtr groupTarget() const;
    QMenu* contextMenu() const { return m_contextMenu; }
    QActionGroup* contextActions() const { return m_contextActions; }
    // Runs both picking passes around a widget pixel: the marker under it wins over the outline.
    void pick(const QPoint& pixel);
    // Insert mode: the next click puts the sections of `geometry` (a combined horn section) into the
    // horn at the joint nearest to it; Escape leaves without inserting. The flag is kept for the
    // caller (insertFlag).
    void startInsertMode(bool insertFlag, const zoral::link::ClassBasePtr& geometry);
    // Insert mode for sections that are made only when the user clicks: the click hands its joint
    // to `placement`, whose command is pushed. However the mode ends, nothing else is made.
    void startInsertMode(InsertPlacement placement);
    zoral::link::ClassBasePtr insertGeometry() const { return m_insertGeometry; }
    // Who makes the insertion's command; without one the sections go in as they are.
    void setInsertCommandBuilder(InsertCommandBuilder builder) { m_insertBuilder = std::move(builder); }
    bool insertFlag() const { return m_insertFlag; }
    // The joint the insert marker shows, in metres on the axis.
    double insertPosition() const { return m_insertPosition; }

signals:
    void cursorPositionChanged(QPointF metres);
    void cursorLeft();
    void cursorEntered();
    void scaleChanged(double scale);
    void offsetXChanged(double metres);
    void offsetYChanged(double metres);
    void changed();
    void leftInsertMode();
    void selectionChanged(zoral::geometry::TObjectList selection);

public slots:
    void zoomExtendsAll();
    void zoom(double factor);
    void panTo(QPointF centre);
    void pan(QPointF pixels);
    void pan(zoral::kavro::UnnnnPoint d);
    QPointF panPosition() const { return {m_view.centreX, m_view.centreY}; }
    void zoomIn();
    void zoomOut();
    void setZoomMode() { setMouseMode(MouseZoomMode); }
    void setSelectMode() { setMouseMode(MouseSelect); }
    void setSelectHornMode() { setMouseMode(MouseSelect); }
    void setPanMode() { setMouseMode(MousePan); }
    void setMouseMode(int mode);
    void setZoom(double scale);
    void zoomSelection();
    void selectAll();
    void selectNone();
    void handleContextPress(QAction* action);
    void onHideContextMenu() { m_picked.reset(); }
    // Open or close the group of groupTarget(); either way nothing stays selected.
    void onOpen();
    void onClose();
    double getZoom() const { return m_view.scale; }
    void setGrid(bool on) { m_grid = on; }
    bool getGrid() const { return m_grid; }
    void myRepaint() { update(); }
    void onChanged() { emit changed(); }
    void repaintAll();
    // The model changed (an edit, an undo, a redo): the lists are made again from it, and whatever
    // left the tree is no longer selected, picked or worked on, so that the view shows and acts on
    // what a fresh view of the tree would. Emits selectionChanged when the selection lost nodes.
    void followModel();
    // Keys of the insert and drawing modes; any other key is left ignored, for the parent. The
    // designer around the view calls this directly (a re-sent event would come back to it).
    void keyPressEvent(QKeyEvent* event) override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    // The size is the view's own, whether or not a GL context could be made.
    void resizeEvent(QResizeEvent* event) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool selectable(const zoral::geometry::TObjectPtr& picked) const;
    void selectPress();
    void selectRelease();
    void moveDrag();
    void moveRelease();
    void openContextMenu();
    void insertMove();
    void insertRelease();
    void leaveInsertMode();
    // Modes 9 and 10: drawing an exterior or a subreflector point by point, each one undo macro.
    void startCreation(int mode);
    void leaveCreation();  // ends a drawing unchecked: the tree it was made on goes
    // Ends the drawing's macro, with the check every edit of the horn has when checked: what the
    // drawing made is kept, and a horn no run could take then is told. False when no creation was
    // under way; emits nothing.
    bool closeCreationMacro(bool checked = true);
    // Ends the drawing's macro and takes it back whole, leaving no step (no Undo, no Redo) and no
    // word: Escape, and a drawing left before it holds anything a run could take (a wall with no node
    // beside its aperture point, a subreflector before its first point). False when no creation was
    // under way; emits nothing.
    bool takeBackCreation();
    bool drawingHoldsNothing() const;
    // Where a click of the subreflector's drawing at (z, r) in metres lands: on the axis at or below
    // it and within the snap distance above it, else where it was made.
    zoral::kavro::UnnnnPoint subreflectorLanding(double z, double r) const;
    void exteriorRelease(Qt::MouseButton button);
    void subreflectorRelease(Qt::MouseButton button);
    void creationKey(QKeyEvent* event);
    void pushCommand(QUndoCommand* command);
    void drawSelection();
    // The markers' glyphs: the bars of mismatches alone (drawn before the walls, so that they lie
    // behind them) or every other marker (drawn last, over everything).
    void drawMarkerGlyphs(bool bars);
    void drawInsertMarker();
    void fitBox(double w, double h, double cx, double cy);
    void emitOffsets();
    void drawGrid();
    QPointF modelAt(const QPoint& pixel) const { return m_view.toModel(pixel.x(), pixel.y()); }

    zoral::geometry::TObjectPtr m_root;
    TRendererSmooth2D m_strategy;
    TRenderer m_renderer{&m_strategy};
    zoral::views::ViewWindow m_view;
    bool m_grid = false;
    int m_state = MouseIdle, m_leftMode = MouseSelect, m_middleMode = MousePan, m_rightMode = MouseContext;
    QPoint m_pressPixel, m_previousPixel, m_currentPixel, m_releasePixel;
    zoral::kavro::UnnnnPoint m_cursorPoint;
    QRect m_zoomRectangle;
    bool m_zoomActive = false;
    double m_markerSize = 4.0;  // pixels, setting "MainWindow/markersize"
    zoral::kavro::UnnnnPoint m_pressPoint, m_dragPoint, m_releasePoint, m_contextPoint;
    std::weak_ptr<zoral::geometry::TObject> m_picked, m_marker, m_context, m_current;
    // The object of the last press on something (kept after a drag): a click on empty space closes
    // its group.
    std::weak_ptr<zoral::geometry::TObject> m_worked;
    zoral::geometry::TObjectList m_selection;
    std::unique_ptr<CommandMove2> m_pendingMove;  // the drag under way, ours until pushed
    std::vector<QPointF> m_dragStartDrawing;      // what the tree drew when the drag began
    bool m_dragStartMeshSound = true;             // whether the horn's outline passed its checks then
    bool m_creationStartMeshSound = true;         // the same when the drawing under way began
    int m_creationStartIndex = 0;                 // the history's index then, before its macro
    QPointer<QUndoStack> m_undoStack;
    QMenu* m_contextMenu;
    QActionGroup* m_contextActions;
    ContextActionSource m_contextSource;
    std::vector<ContextActionSource> m_extraSources;
    CreationCommand m_createExterior, m_createSubreflector;
    zoral::link::ClassBasePtr m_insertGeometry;
    InsertCommandBuilder m_insertBuilder;
    InsertPlacement m_insertPlacement;  // instead of m_insertGeometry, until the mode ends
    bool m_insertFlag = false;
    double m_insertPosition = 0;  // metres
};

}  // namespace zoral::views

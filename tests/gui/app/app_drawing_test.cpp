// app_drawing_test.cpp — the drawing follows the model: the main window with the real zoral-analysis
// and copies of the example project, on a real X server (Xvfb with Mesa). Every edit made through
// the menus, the keys and the mouse, and its Undo and Redo, leave the 2D view, the 3D view and the
// property table as a fresh drawing of the same model shows them: a horn tree built anew from the
// horn's objects, drawn by new views of the same size and window, with the same selection. A drag
// that moves nothing leaves the history alone, and Insert Smooth Section Before... inserts before.
#include "AppInfo.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornExteriorLinear.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "PropertyEditor.h"
#include "SectionDialogs.h"
#include "SimpleModules.h"
#include "View3D.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace zoral::values;
using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::geometry;

using namespace app_test;

namespace {

void mouse(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

QPoint pixelOf(const HornWidgetGL* view, QPointF model)
{
    return view->window().toPixel(model.x(), model.y()).toPoint();
}

void click(HornWidgetGL* view, QPointF model)
{
    const QPoint p = pixelOf(view, model);
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    settle();
}

// A press at `from`, moves in a few steps to `to` and a release there, all in pixels.
void drag(HornWidgetGL* view, QPoint from, QPoint to)
{
    mouse(view, QEvent::MouseMove, from, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i)
        mouse(view, QEvent::MouseMove, from + (to - from) * i / 3, Qt::NoButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    settle();
}

// A right click at a model point: the context action of that text, or null.
QAction* contextAction(HornWidgetGL* view, QPointF model, const QString& text)
{
    const QPoint p = pixelOf(view, model);
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::RightButton);
    QAction* found = nullptr;
    for (QAction* a : view->contextMenu()->actions())
        if (a->text() == text)
            found = a;
    view->contextMenu()->hide();
    return found;
}

QPointF wallMiddle(const HornModulePtr& m)
{
    const Outline line = m->outlinePoints();
    return (line.front() + line.back()) / 2;
}

// A mismatch has no wall of its own: it is reached through its marker on the axis.
QPointF mismatchMarker(const HornModulePtr& m) { return m->markers().at(0)->absolutePoint().toPointF(); }

QStringList contextTexts(HornWidgetGL* view, QPointF model)
{
    const QPoint p = pixelOf(view, model);
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::RightButton);
    QStringList texts;
    for (QAction* a : view->contextMenu()->actions())
        if (!a->isSeparator())
            texts << a->text();
    view->contextMenu()->hide();
    return texts;
}

QAction* editEntry(ZoralGUI& gui, const QString& startsWith)
{
    for (QAction* a : gui.form().menuEdit->actions())
        if (!a->isSeparator() && a->text().startsWith(startsWith))
            return a;
    return nullptr;
}

std::vector<std::string> layout(const Horn& horn)
{
    std::vector<std::string> out;
    for (int i = 0; i < horn.moduleCount(); ++i) {
        const HornModulePtr m = horn.moduleAt(i);
        out.push_back(dynamic_cast<HornModuleMismatch*>(m.get()) ? std::string("|") : m->object()->name());
    }
    return out;
}
using Layout = std::vector<std::string>;

HornModulePtr moduleNamed(const Horn& horn, const std::string& name)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
            return horn.moduleAt(i);
    return nullptr;
}

// ---- a node's place in its tree, to find the same node in a tree built anew ----------------------

// Child indexes from the root down; a marker adds its owner's marker index, negated and minus one.
std::optional<std::vector<int>> pathOf(const TObjectPtr& root, const TObjectPtr& node)
{
    std::vector<int> path;
    TObjectPtr n = node;
    while (n && n != root) {
        const TObjectPtr up = n->parent();
        if (!up)
            return std::nullopt;
        int index = -1;
        if (dynamic_cast<const Marker*>(n.get())) {
            const int k = up->markerIndex(static_cast<const Marker*>(n.get()));
            index = k < 0 ? -1 : -2 - k;
        } else {
            const TObjectList& children = up->children();
            for (std::size_t i = 0; i < children.size(); ++i)
                if (children[i] == n)
                    index = static_cast<int>(i);
        }
        if (index == -1)
            return std::nullopt;  // its parent no longer holds it: it left the tree
        path.insert(path.begin(), index);
        n = up;
    }
    if (n != root)
        return std::nullopt;
    return path;
}

TObjectPtr nodeAt(const TObjectPtr& root, const std::vector<int>& path)
{
    TObjectPtr n = root;
    for (const int index : path) {
        if (!n)
            return nullptr;
        if (index >= 0) {
            n = index < static_cast<int>(n->children().size()) ? n->children()[static_cast<std::size_t>(index)]
                                                               : nullptr;
        } else {
            const int k = -2 - index;
            n = k < static_cast<int>(n->markers().size()) ? TObjectPtr(n->markers()[static_cast<std::size_t>(k)])
                                                          : nullptr;
        }
    }
    return n;
}

QStringList tableRows(const DataModel& model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.data(model.index(r, 0), Qt::DisplayRole).toString() + " = " +
                    model.data(model.index(r, 1), Qt::DisplayRole).toString();
    return rows;
}

QImage picture(QOpenGLWidget& w) { return w.grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

// ---- the fixture ---------------------------------------------------------------------------------

class DrawingFollowsModel : public ::testing::Test {
protected:
    DrawingFollowsModel()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        QDir().mkpath(SCREENSHOT_DIR);
    }

    // A fresh copy of the example project open in the shown window, the whole horn in the 2D view,
    // the 3D window open beside it (View > 3D).
    void openFresh(ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        if (gui.project())
            gui.project()->undoStack()->setClean();
        const QString folder = dir.filePath(QString("copy%1").arg(++m_copies));
        QDir().mkpath(folder);
        gui.openProject(app_test::copyExampleProject(folder));
        ASSERT_TRUE(gui.project() && gui.project()->horn()) << user.texts().join("\n").toStdString();
        gui.mainWindow()->resize(1100, 800);
        gui.mainWindow()->show();
        QApplication::setActiveWindow(gui.mainWindow());
        settle();
        gui.geometry().hornView()->zoomExtendsAll();
        gui.form().action(ActionId::View3D)->trigger();
        gui.geometry().view3DDialog()->resize(420, 360);
        settle();
        QApplication::setActiveWindow(gui.mainWindow());
        settle();
    }

    // The window's drawing against a fresh drawing of the same model, after the step `step` of
    // the edit `edit`: the 2D and 3D pictures, the property table, and the selection.
    void expectFreshDrawing(ZoralGUI& gui, const QString& edit, const QString& step)
    {
        SCOPED_TRACE((edit + ", " + step).toStdString());
        settle();
        HornWidgetGL* view = gui.geometry().hornView();
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        ASSERT_TRUE(horn);
        const std::shared_ptr<Horn> rebuilt = Horn::create(nullptr, gui.project()->hornObject());
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(layout(*horn), layout(*rebuilt));
        // The horn stays open unless the user closes it; a new horn is shown open.
        EXPECT_TRUE(horn->isOpen());

        // What is selected must still be in the drawing; the same nodes are selected afresh.
        TObjectList selection;
        for (const TObjectPtr& node : view->selection()) {
            const std::optional<std::vector<int>> path = pathOf(horn, node);
            EXPECT_TRUE(path) << "a selected node is no longer in the horn";
            if (path)
                selection.push_back(nodeAt(rebuilt, *path));
        }

        HornWidgetGL fresh;
        fresh.resize(view->size());
        fresh.setObject(rebuilt);
        fresh.setGrid(view->getGrid());
        fresh.show();
        settle();
        fresh.setZoom(view->getZoom());
        fresh.panTo(view->panPosition());
        fresh.setSelection(selection);
        settle();
        const QImage seen = picture(*view), expected = picture(fresh);
        const QString name = QString(SCREENSHOT_DIR) + "/drawing_" + edit + "_" + step;
        ASSERT_TRUE(seen.save(name + ".png"));
        if (seen != expected)
            expected.save(name + "_fresh.png");
        EXPECT_TRUE(seen == expected) << "the 2D view differs from a fresh one: " << name.toStdString() << ".png";

        View3D* view3d = gui.geometry().view3DDialog()->view();
        View3D fresh3d;
        fresh3d.resize(view3d->size());
        fresh3d.setObject(rebuilt);
        fresh3d.show();
        settle();
        const QImage seen3d = picture(*view3d), expected3d = picture(fresh3d);
        ASSERT_TRUE(seen3d.save(name + "_3d.png"));
        if (seen3d != expected3d)
            expected3d.save(name + "_3d_fresh.png");
        EXPECT_TRUE(seen3d == expected3d) << "the 3D view differs from a fresh one";

        // The table shows the one selected object, else the horn.
        DataModel table;
        if (selection.size() == 1 && std::dynamic_pointer_cast<zoral::link::PropertyObject>(selection.front()))
            table.setObject(std::dynamic_pointer_cast<zoral::link::PropertyObject>(selection.front()));
        else
            table.setObject(rebuilt);
        EXPECT_EQ(tableRows(*gui.geometry().propertyEditor()->model()).join("\n").toStdString(),
                  tableRows(table).join("\n").toStdString());
    }

    // Edit > Undo and Edit > Redo of the step just made, each checked against a fresh drawing.
    void expectUndoAndRedoFresh(ZoralGUI& gui, const QString& edit)
    {
        QAction* undo = editEntry(gui, "Undo");
        ASSERT_TRUE(undo && undo->isEnabled());
        undo->trigger();
        expectFreshDrawing(gui, edit, "undone");
        QAction* redo = editEntry(gui, "Redo");
        ASSERT_TRUE(redo && redo->isEnabled());
        redo->trigger();
        expectFreshDrawing(gui, edit, "redone");
    }

    app_test::ScriptedUser user;
    QTemporaryDir dir;
    int m_copies = 0;
};

// ---- the edits -----------------------------------------------------------------------------------

// A step inserted by Tools > Section Step and a click on the joint of feed and converter, then
// clicked on, so that it is selected (red, its rows in the table) when it is undone.
TEST_F(DrawingFollowsModel, InsertedSectionUndoneAndRedone)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    gui.form().action(ActionId::Step_Section)->trigger();
    click(view, QPointF(horn->moduleAt(1)->absolutePosition().x().value(), 0));
    ASSERT_EQ(layout(*horn), (Layout{"feed", "step_horn_section", "converter", "flare"}));
    click(view, wallMiddle(horn->moduleAt(1)));
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), horn->moduleAt(1));
    expectFreshDrawing(gui, "insert", "done");
    expectUndoAndRedoFresh(gui, "insert");
    // Undone again: a click on empty space afterwards leaves the horn open, since the section
    // worked on has gone.
    editEntry(gui, "Undo")->trigger();
    settle();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    settle();
    EXPECT_TRUE(horn->isOpen());
    expectFreshDrawing(gui, "insert", "undone_clicked_away");
}

// The converter clicked and deleted with Edit > Delete.
TEST_F(DrawingFollowsModel, DeletedSectionUndoneAndRedone)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    click(view, wallMiddle(moduleNamed(*horn, "converter")));
    gui.form().action(ActionId::Delete)->trigger();
    settle();
    ASSERT_EQ(layout(*horn), (Layout{"feed", "|", "flare"}));
    expectFreshDrawing(gui, "delete", "done");
    expectUndoAndRedoFresh(gui, "delete");
}

// The mismatch the deletion leaves, matched by its context action Adjust Right Section.
TEST_F(DrawingFollowsModel, AdjustedRadiusUndoneAndRedone)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    click(view, wallMiddle(moduleNamed(*horn, "converter")));
    gui.form().action(ActionId::Delete)->trigger();
    settle();
    ASSERT_EQ(layout(*horn), (Layout{"feed", "|", "flare"}));
    // The mismatch draws no wall of its own; its marker on the axis offers the three remedies.
    EXPECT_TRUE(horn->moduleAt(1)->outlinePoints().empty());
    view->panTo(mismatchMarker(horn->moduleAt(1)));
    for (int i = 0; i < 4; ++i)
        gui.form().action(ActionId::Zoom_in)->trigger();
    settle();
    EXPECT_EQ(contextTexts(view, mismatchMarker(horn->moduleAt(1))),
              (QStringList{"Adjust Left Section", "Adjust Right Section", "Insert Step"}));
    QAction* adjust = contextAction(view, mismatchMarker(horn->moduleAt(1)), "Adjust Right Section");
    ASSERT_TRUE(adjust);
    adjust->trigger();
    settle();
    ASSERT_EQ(layout(*horn), (Layout{"feed", "flare"}));
    EXPECT_NEAR(horn->moduleAt(1)->inputPoint().y().value(), 0.0095, 1e-12);
    expectFreshDrawing(gui, "adjust", "done");
    expectUndoAndRedoFresh(gui, "adjust");
}

// The feed copied and pasted at the aperture (Edit > Copy, Edit > Paste, a click on the aperture),
// then the mismatch between flare and pasted feed matched by Adjust Right Section: the pasted
// waveguide takes the flare's 25 mm, and with it the aperture and the exterior's first point.
TEST_F(DrawingFollowsModel, PastedFeedAndAdjustedApertureUndoneAndRedone)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    click(view, wallMiddle(moduleNamed(*horn, "feed")));
    gui.form().action(ActionId::Copy)->trigger();
    gui.form().action(ActionId::Paste)->trigger();
    settle();
    click(view, QPointF(0, 0));
    ASSERT_EQ(horn->moduleCount(), 5) << testing::PrintToString(layout(*horn));
    ASSERT_TRUE(dynamic_cast<HornModuleMismatch*>(horn->moduleAt(3).get()));
    // The pasted feed selected: Undo takes it out of the drawing, the selection and the table.
    click(view, wallMiddle(horn->moduleAt(4)));
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), horn->moduleAt(4));
    expectFreshDrawing(gui, "paste", "done");
    expectUndoAndRedoFresh(gui, "paste");

    view->zoomExtendsAll();
    QAction* adjust = contextAction(view, mismatchMarker(horn->moduleAt(3)), "Adjust Right Section");
    ASSERT_TRUE(adjust);
    adjust->trigger();
    settle();
    ASSERT_EQ(horn->moduleCount(), 4);
    EXPECT_NEAR(horn->outputPoint().y().value(), 0.025, 1e-12);
    ASSERT_TRUE(horn->exterior());
    EXPECT_NEAR(horn->exterior()->pointPosition(0).y().value(), 0.025, 1e-12);
    expectFreshDrawing(gui, "adjust_aperture", "done");
    expectUndoAndRedoFresh(gui, "adjust_aperture");
}

// The flare's aperture end dragged upwards in the 2D view.
TEST_F(DrawingFollowsModel, DraggedMarkerUndoneAndRedone)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const HornModulePtr flare = moduleNamed(*horn, "flare");
    click(view, wallMiddle(flare));
    const int steps = gui.project()->undoStack()->index();
    const QPoint end = pixelOf(view, flare->markers()[1]->absolutePoint().toPointF());
    drag(view, end, end + QPoint(0, -30));
    ASSERT_EQ(gui.project()->undoStack()->index(), steps + 1);
    EXPECT_GT(horn->outputPoint().y().value(), 0.0255);
    expectFreshDrawing(gui, "drag", "done");
    expectUndoAndRedoFresh(gui, "drag");
}

// The flare clicked and its length typed in the property table, as far as the field takes and no
// run could mesh (1e300 mm): the change is undone and told, and the view draws the horn the model
// holds, as a fresh view draws it, with the flare's wall where its outline lies; so after File > Save,
// which writes the horn as it was, and the project is as saved again. A length the horn takes
// (110 mm) is drawn as the model holds it too.
TEST_F(DrawingFollowsModel, RefusedLengthLeavesTheHornDrawnAsTheModelHoldsIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const HornModulePtr flare = moduleNamed(*horn, "flare");
    const auto lengthRow = [&] {
        return propertyRowOf(gui.geometry().propertyEditor()->model(), "Single Depth Section", "length");
    };
    const auto typeLength = [&](const QString& text) {
        PropertyEditor* editor = gui.geometry().propertyEditor();
        const int row = lengthRow();
        ASSERT_GE(row, 0);
        QTableView* table = editor->table();
        table->setFocus();
        clickPropertyCell(editor, row, 0);
        clickPropertyCell(editor, row, 1);
        QLineEdit* line = nullptr;
        for (QLineEdit* l : table->viewport()->findChildren<QLineEdit*>())
            if (l->isVisibleTo(table))
                line = l;
        ASSERT_TRUE(line) << "no editor opened on the length";
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        settle();
    };
    // The flare's wall in the view, drawn red while it is selected: red lies within two pixels of
    // each of its outline points, and none one horn length beside them, where nothing is.
    const auto wallWhereItsOutlineSays = [&](const std::string& after) {
        SCOPED_TRACE(after);
        settle();
        ASSERT_EQ(view->selection().size(), 1u);
        ASSERT_EQ(view->selection().front(), flare);
        const QImage seen = picture(*view);
        const double length = horn->boundingRect().width();
        const auto red = [&](QPointF model, bool marked) {
            const QPoint c = pixelOf(view, model);
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (seen.valid(c.x() + dx, c.y() + dy)) {
                        const QColor p = seen.pixelColor(c.x() + dx, c.y() + dy);
                        if (p.red() > 150 && p.green() < 100 && p.blue() < 100)
                            return true;
                        if (marked && p.red() < 80 && p.green() < 80 && p.blue() < 80)
                            return true;  // a marker of the section drawn over its wall
                    }
            return false;
        };
        int drawn = 0, beside = 0, points = 0;
        for (const QPointF& at : flare->outlinePoints()) {  // in the view's model coordinates
            ++points;
            drawn += red(at, true) ? 1 : 0;
            beside += red(at + QPointF(length, 0), false) || red(at - QPointF(length, 0), false) ? 1 : 0;
        }
        ASSERT_GT(points, 2);
        EXPECT_EQ(drawn, points) << "outline points drawn red";
        EXPECT_EQ(beside, 0) << "points drawn one horn length beside the wall";
    };
    click(view, wallMiddle(flare));
    ASSERT_GE(lengthRow(), 0);
    const QString before = flare->object()->valueByPath("length").toString();
    const int steps = gui.project()->undoStack()->count();
    gui_test::userMessages().clear();
    ASSERT_NO_FATAL_FAILURE(typeLength("1e300"));
    QStringList told;
    for (int i = 0; i < 50 && told.isEmpty(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            told << m.text;
    }
    gui_test::userMessages().clear();
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(
        told[0].startsWith("The change is undone: every run of the horn would stop. The horn mesh crosses "
                           "itself"))
        << told[0].toStdString();
    EXPECT_EQ(flare->object()->valueByPath("length").toString(), before);
    EXPECT_EQ(gui.project()->undoStack()->count(), steps);
    expectFreshDrawing(gui, "huge_length", "refused");
    wallWhereItsOutlineSays("refused");

    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());
    expectFreshDrawing(gui, "huge_length", "saved");
    wallWhereItsOutlineSays("saved");
    // A refused edit after the save leaves the project as saved.
    ASSERT_NO_FATAL_FAILURE(typeLength("1e300"));
    settle();
    gui_test::userMessages().clear();
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());
    expectFreshDrawing(gui, "huge_length", "refused_after_save");

    ASSERT_NO_FATAL_FAILURE(typeLength("110"));
    settle();
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        ADD_FAILURE() << m.text.toStdString();
    gui_test::userMessages().clear();
    EXPECT_EQ(gui.project()->undoStack()->count(), 1);
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());
    expectFreshDrawing(gui, "huge_length", "taken_after");
    wallWhereItsOutlineSays("a length taken");
}

// File > Export > Export Bitmap: a picture of the horn design page at the page's size on the screen,
// no size asked: the drawing at the view's zoom with its grid and both rulers, the scroll bars left
// out (the view reaches the page's edges instead). Its view part is what a view of that size shows of
// the horn at the same zoom and centre, pixel for pixel; the rulers stand beside it. The window is as
// it was afterwards: the view has its size and its scroll bars again.
TEST_F(DrawingFollowsModel, ExportBitmapWritesThePageAsTheWindowShowsIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornDesignerWidget* page = gui.geometry().designer();
    HornWidgetGL* view = gui.geometry().hornView();
    ASSERT_TRUE(page && view);
    const QSize viewBefore = view->size();
    const QString file = dir.filePath("page.png");
    user.files = {file};
    QAction* entry = menuBarEntry(gui, {"File", "Export", "Export Bitmap"});
    ASSERT_TRUE(entry && entry->isEnabled());
    entry->trigger();
    settle();
    ASSERT_EQ(user.fileCaptions.size(), 1u) << "one chooser, no size dialog";
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    QImage written(file);
    ASSERT_FALSE(written.isNull()) << file.toStdString();
    written = written.convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(written.save(QString(SCREENSHOT_DIR) + "/export_bitmap_page.png"));
    EXPECT_EQ(written.size(), page->size());
    EXPECT_EQ(view->size(), viewBefore);
    EXPECT_TRUE(page->hornDesigner()->verticalScrollBar()->isVisible());

    // The view's part: from its corner to the page's margin on the right and at the bottom.
    const QPoint at = view->mapTo(page, QPoint(0, 0));
    const int margin = page->layout()->contentsMargins().right();
    const QSize part(page->width() - at.x() - margin, page->height() - at.y() - margin);
    EXPECT_GT(part.width(), view->width()) << "the view took the vertical scroll bar's room";
    HornWidgetGL fresh;
    fresh.resize(part);
    fresh.setObject(gui.project()->horn());
    fresh.setGrid(view->getGrid());
    fresh.show();
    settle();
    fresh.setZoom(view->getZoom());
    fresh.panTo(view->panPosition());
    settle();
    const QImage expected = picture(fresh);
    const QImage seen = written.copy(QRect(at, part));
    // The view's centre is kept in model coordinates as it takes the scroll bars' room, and the
    // page's grab may round colours and the grid by a pixel: the horn's ink (its walls, markers and
    // corrugations, dark) lies within two pixels of where a fresh view of that size draws it, both ways.
    const auto dark = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };
    const auto missing = [&](const QImage& from, const QImage& in) {
        int count = 0;
        for (int x = 0; x < from.width(); ++x)
            for (int y = 0; y < from.height(); ++y) {
                if (!dark(from.pixel(x, y)))
                    continue;
                bool found = false;
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    for (int dy = -2; dy <= 2 && !found; ++dy)
                        found = in.valid(x + dx, y + dy) && dark(in.pixel(x + dx, y + dy));
                count += found ? 0 : 1;
            }
        return count;
    };
    const int least = missing(expected, seen) + missing(seen, expected);
    if (least != 0) {
        expected.save(QString(SCREENSHOT_DIR) + "/export_bitmap_page_view_fresh.png");
        seen.save(QString(SCREENSHOT_DIR) + "/export_bitmap_page_view.png");
    }
    EXPECT_EQ(least, 0) << "dark pixels of the view's part not within two pixels of a fresh view's";
    // The rulers: left of and above the view, drawn (not the page's plain background).
    const QRgb plain = written.pixel(1, 1);
    int inked = 0;
    for (int x = at.x(); x < at.x() + part.width(); ++x)
        inked += written.pixel(x, at.y() / 2) != plain ? 1 : 0;
    EXPECT_GT(inked, 20) << "the horizontal ruler's marks";
}

// ---- the history ---------------------------------------------------------------------------------

// A drag that ends where it began changes nothing and leaves the history as it was, however far
// the marker went on the way; so does a drag of a wall, which cannot be dragged; a real drag is
// one step.
TEST_F(DrawingFollowsModel, DragThatMovesNothingMakesNoStep)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    QUndoStack* stack = gui.project()->undoStack();
    const HornModulePtr flare = moduleNamed(*horn, "flare");
    click(view, wallMiddle(flare));
    const QPoint end = pixelOf(view, flare->markers()[1]->absolutePoint().toPointF());
    const QPoint wall = pixelOf(view, wallMiddle(flare));
    struct Case {
        const char* name;
        QPoint from, to;
        int steps;
    };
    const Case cases[] = {
        {"a marker away and back to where it began", end, end, 0},
        {"a wall", wall, wall + QPoint(0, -20), 0},
        {"a marker upwards", end, end + QPoint(0, -20), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = stack->index(), count = stack->count();
        const std::vector<std::string> names = layout(*horn);
        const double radius = horn->outputPoint().y().value(), length = horn->length().value();
        mouse(view, QEvent::MouseMove, c.from, Qt::NoButton);
        mouse(view, QEvent::MouseButtonPress, c.from, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, c.from + QPoint(25, -25), Qt::NoButton);
        mouse(view, QEvent::MouseMove, c.from + QPoint(-10, 30), Qt::NoButton);
        mouse(view, QEvent::MouseMove, c.to, Qt::NoButton);
        mouse(view, QEvent::MouseButtonRelease, c.to, Qt::LeftButton);
        settle();
        EXPECT_EQ(stack->index(), before + c.steps);
        EXPECT_EQ(stack->count(), count + c.steps);
        EXPECT_EQ(layout(*horn), names);
        if (c.steps == 0) {
            EXPECT_EQ(horn->outputPoint().y().value(), radius);
            EXPECT_EQ(horn->length().value(), length);
        }
        expectFreshDrawing(gui, "still_drag", QString(c.name).replace(' ', '_'));
    }
}

// Insert Smooth Section Before... on the feed, after a length typed into the table and a drag of
// its joint with the converter, right-clicked on the feed's wall and beside that joint: the new
// section goes before the feed each time.
TEST_F(DrawingFollowsModel, InsertBeforeTheFeedInsertsBeforeIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const HornModulePtr feed = moduleNamed(*horn, "feed");
    click(view, wallMiddle(feed));
    DataModel& table = *gui.geometry().propertyEditor()->model();
    int row = -1;
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.propertyName(table.index(r, 0)) == "length")
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(table.setData(table.index(row, 1), QVariant::fromValue(kavro::Unit("mm", 23.7)), Qt::EditRole));
    settle();
    EXPECT_NEAR(feed->length().value(), 0.0237, 1e-12);
    view->zoomExtendsAll();
    settle();
    const QPoint joint = pixelOf(view, feed->markers()[1]->absolutePoint().toPointF());
    drag(view, joint, joint + QPoint(-5, -3));
    expectFreshDrawing(gui, "insert_before", "dragged");

    const QPointF end = feed->markers()[1]->absolutePoint().toPointF();
    const QPointF places[] = {wallMiddle(feed), end - QPointF(3 / view->getZoom(), 0)};
    for (const QPointF& at : places) {
        SCOPED_TRACE(at.x());
        const QUndoStack* stack = gui.project()->undoStack();
        const int steps = stack->index();
        QAction* before = contextAction(view, at, "Insert Smooth Section Before...");
        ASSERT_TRUE(before);
        app_test::ModalAnswers answers;
        answers.once<zoral::editing::CreateSmoothSection>(
            [](zoral::editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
        before->trigger();
        settle();
        ASSERT_EQ(stack->index(), steps + 1);
        EXPECT_EQ(layout(*horn), (Layout{"smooth_horn_section", "feed", "converter", "flare"}));
        expectFreshDrawing(gui, "insert_before", "done");
        editEntry(gui, "Undo")->trigger();
        settle();
    }
}

}  // namespace

// sections_app_test.cpp — the section edits in the main window against the real zoral-analysis
// (offscreen): the section actions open their dialogs and make the first horn in one undo step, and
// the 2D view's context menu on the example horn deletes a section, inserts one and matches a radius
// at a mismatch.
#include "AppInfo.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "SectionDialogs.h"
#include "SimpleModules.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "editing/editing_session.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;

using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

struct MainWindowSections : ::testing::Test {
    MainWindowSections()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

void mouse(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// A right click at a model point (metres): the context menu of what is there.
QList<QAction*> contextMenuAt(HornWidgetGL* view, double z, double r)
{
    const QPoint p = view->window().toPixel(z, r).toPoint();
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::RightButton);
    const QList<QAction*> actions = view->contextMenu()->actions();
    view->contextMenu()->hide();
    return actions;
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << a->text();
    return out;
}

QAction* find(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

std::vector<std::string> layout(const Horn& horn) { return editing_test::moduleNames(horn); }
using Layout = std::vector<std::string>;

// The middle of a module's wall in horn coordinates.
QPointF wallMiddle(const HornModulePtr& m)
{
    const Outline line = m->outlinePoints();
    return (line.front() + line.back()) / 2;
}

}  // namespace

TEST_F(MainWindowSections, SmoothSectionActionMakesTheFirstHornInOneStep)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.project()->setDesignFrequency(kavro::Unit("GHz", 10));
    QAction* action = gui.form().action(ActionId::Smooth_section);
    ASSERT_TRUE(action);
    action->setEnabled(true);

    // Cancelled: nothing happens.
    app_test::ModalAnswers answers;
    answers.once<zoral::editing::CreateSmoothSection>(
        [](zoral::editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("cancelButton")->click(); });
    action->trigger();
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);
    EXPECT_FALSE(gui.project()->horn());

    answers.once<zoral::editing::CreateSmoothSection>(
        [](zoral::editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
    action->trigger();
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "insert section(s)");  // the new horn and its section, one step
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    EXPECT_EQ(horn->object()->name(), "horn");
    ASSERT_EQ(layout(*horn), (Layout{"smooth_horn_section"}));
    EXPECT_NEAR(horn->length().value(), 0.0599584916, 1e-10);
    EXPECT_EQ(gui.geometry().hornView()->object(), horn);
    stack->undo();
    EXPECT_FALSE(gui.project()->horn());
    stack->redo();
    EXPECT_EQ(gui.project()->horn(), horn);
}

TEST_F(MainWindowSections, ContextActionsDeleteInsertAndMatchOnTheExample)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    HornWidgetGL* view = gui.geometry().hornView();
    view->zoomExtendsAll();
    QUndoStack* stack = gui.project()->undoStack();

    // A section offers its three actions (then those of the other edits: the converter can become
    // a corrugation list and take a spline profile); Delete Section takes the converter out, and a
    // mismatch stands where feed (9.5 mm) and flare (10.5 mm) now meet.
    QPointF at = wallMiddle(horn->moduleAt(1));
    QList<QAction*> actions = contextMenuAt(view, at.x(), at.y());
    EXPECT_EQ(texts(actions).mid(0, 3),
              (QStringList{"Insert Smooth Section Before...", "Insert Smooth Section After...", "Delete Section"}));
    ASSERT_TRUE(find(actions, "Delete Section"));
    find(actions, "Delete Section")->trigger();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Delete section");
    ASSERT_EQ(layout(*horn), (Layout{"feed", "|", "flare"}));

    // The mismatch's marker offers the adjustments and the step, the module itself the adjustments
    // only (the actions are asked of the main window directly, and pushed as the view pushes them).
    QActionGroup own(nullptr);
    gui.geometry().edit().addSectionContextActions(horn->moduleAt(1), &own);
    EXPECT_EQ(texts(own.actions()), (QStringList{"Adjust Left Section", "Adjust Right Section"}));
    QActionGroup group(nullptr);
    ASSERT_EQ(horn->moduleAt(1)->markers().size(), 1u);
    gui.geometry().edit().addSectionContextActions(horn->moduleAt(1)->markers()[0], &group);
    actions = group.actions();
    EXPECT_EQ(texts(actions), (QStringList{"Adjust Left Section", "Adjust Right Section", "Insert Step"}));
    ASSERT_TRUE(find(actions, "Adjust Right Section"));
    QUndoCommand* match = find(actions, "Adjust Right Section")
                              ->data()
                              .value<ActionCallback>()(horn->moduleAt(1), kavro::UnnnnPoint("m", 0, 0));
    ASSERT_TRUE(match);
    stack->push(match);
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->text(1), "match radius");
    ASSERT_EQ(layout(*horn), (Layout{"feed", "flare"}));
    EXPECT_NEAR(horn->moduleAt(1)->inputPoint().y().value(), 0.0095, 1e-15);

    // Insert Smooth Section After... on the feed: the dialog, then a fitted section.
    at = wallMiddle(horn->moduleAt(0));
    actions = contextMenuAt(view, at.x(), at.y());
    app_test::ModalAnswers answers;
    answers.once<zoral::editing::CreateSmoothSection>(
        [](zoral::editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
    ASSERT_TRUE(find(actions, "Insert Smooth Section After..."));
    find(actions, "Insert Smooth Section After...")->trigger();
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->text(2), "insert section(s)");
    ASSERT_EQ(layout(*horn), (Layout{"feed", "smooth_horn_section", "flare"}));
    EXPECT_NEAR(horn->moduleAt(1)->inputPoint().y().value(), 0.0095, 1e-15);
    EXPECT_NEAR(horn->moduleAt(1)->outputPoint().y().value(), 0.0095, 1e-15);

    while (stack->canUndo())
        stack->undo();
    EXPECT_EQ(layout(*horn), (Layout{"feed", "converter", "flare"}));
    EXPECT_NEAR(horn->moduleAt(2)->inputPoint().y().value(), 0.0105, 1e-15);
}

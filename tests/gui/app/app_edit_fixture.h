// app_edit_fixture.h — the main window with the example project and the real zoral-analysis, set
// up for edits typed and clicked as a person makes them: the window at a known size, the horn's rows
// in the property editor, a row typed into, the flare made a spline, the project saved and opened
// again, and what the user was told meanwhile.
#pragma once
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ProfileModules.h"
#include "PropertyEditor.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace app_test {

// What a row is typed into after the example opens: the horn as it is, its flare as a spline of
// six points (the flare's context menu in the 2D view), with a subreflector (Tools menu), or with a
// smooth section before the feed (Geometry menu, then a click on the throat).
enum class Start { Example, SplineFlare, Subreflector, SmoothBeforeTheFeed };

// Everything the user was told since the last call, once the event loop has run; waits up to a
// minute for the first text when one is expected (a text the analysis program sends may take
// seconds under the sanitizers on a busy machine; the wait ends as soon as it is there).
inline QStringList told(bool expectOne)
{
    QDeadlineTimer deadline(60000);
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (expectOne && gui_test::userMessages().empty() && !deadline.hasExpired());
    QStringList texts;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        texts << m.text;
    gui_test::userMessages().clear();
    return texts;
}

struct FieldLimits : ExampleOpen {
    // The example (or the project file given) opened in a main window of 1200 x 800 whose 2D view
    // is 800 x 400 pixels with the whole horn in it.
    void openSized(zoral::app::ZoralGUI& gui, const QString& project = {})
    {
        if (project.isEmpty()) {
            open(gui);
        } else {
            ASSERT_TRUE(gui.isConnected());
            gui.openProject(project);
            ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
            ASSERT_TRUE(gui.project()->horn());
        }
        if (HasFatalFailure())
            return;
        gui.mainWindow()->resize(1200, 800);
        gui.mainWindow()->show();
        // The focus follows the mouse and the keys as on a desktop: the window is the active one
        // (asked of the window system too, which under X gives it the focus).
        gui.mainWindow()->activateWindow();
        QApplication::setActiveWindow(gui.mainWindow());
        ASSERT_TRUE(QTest::qWaitForWindowActive(gui.mainWindow()));
        zoral::views::HornWidgetGL* view = gui.geometry().hornView();
        view->resize(800, 400);
        QResizeEvent resize(QSize(800, 400), QSize());
        QApplication::sendEvent(view, &resize);
        view->zoomExtendsAll();
        settle();
    }
    // The module of the horn over the object of that name; null when there is none.
    static zoral::geometry::HornModulePtr moduleNamed(const zoral::geometry::Horn& horn, const std::string& name)
    {
        for (int i = 0; i < horn.moduleCount(); ++i)
            if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
                return horn.moduleAt(i);
        return nullptr;
    }
    // The entry of the flare's context menu, after a click and a right click on its wall; the menu
    // is closed again. Null when the menu has no such entry.
    static QAction* flareMenuEntry(zoral::app::ZoralGUI& gui, const QString& text)
    {
        zoral::views::HornWidgetGL* view = gui.geometry().hornView();
        const zoral::geometry::HornModulePtr flare = moduleNamed(*gui.project()->horn(), "flare");
        if (!flare)
            return nullptr;
        const zoral::geometry::Outline wall = flare->outlinePoints();
        const QPoint p = view->window().toPixel(wall.at(wall.size() / 2).x(), wall.at(wall.size() / 2).y()).toPoint();
        sendClick(view, p);
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        QAction* entry = nullptr;
        for (QAction* a : view->contextActions()->actions())
            if (a->text() == text)
                entry = a;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
        return entry;
    }
    // The flare's wall clicked and its "Convert to spline profile" answered with six points.
    static void convertFlareToSpline(zoral::app::ZoralGUI& gui)
    {
        const zoral::geometry::HornModulePtr flare = moduleNamed(*gui.project()->horn(), "flare");
        ASSERT_TRUE(flare);
        QAction* convert = flareMenuEntry(gui, "Convert to spline profile");
        ASSERT_TRUE(convert);
        ModalAnswers answers;
        answers.once<zoral::editing::ConvertToSpline>([](zoral::editing::ConvertToSpline& d) {
            d.spinBox()->setValue(6);
            d.findChild<QPushButton*>("okButton_2")->click();
        });
        convert->trigger();
        settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<zoral::geometry::spline_profileImpl>(
            std::dynamic_pointer_cast<zoral::geometry::HornModuleProfiled>(flare)->profile()));
    }
    static void prepare(zoral::app::ZoralGUI& gui, Start setup)
    {
        if (setup == Start::SplineFlare)
            convertFlareToSpline(gui);
        if (setup == Start::SmoothBeforeTheFeed) {
            {
                ModalAnswers answers;
                answers.once<QDialog>([](QDialog& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
                gui.form().action(zoral::app::ActionId::Smooth_section)->trigger();
                settle();
            }
            const std::shared_ptr<zoral::geometry::Horn> horn = gui.project()->horn();
            zoral::views::HornWidgetGL* view = gui.geometry().hornView();
            const QPoint throat =
                view->window().toPixel(horn->moduleAt(0)->absolutePosition().x().value(), 0).toPoint();
            sendMouse(view, QEvent::MouseMove, throat);
            sendClick(view, throat);
            settle();
            ASSERT_EQ(horn->moduleAt(0)->object()->type(), "smooth_walled_section");
        }
        if (setup == Start::Subreflector) {
            gui.form().action(zoral::app::ActionId::Add_Subreflector)->trigger();
            settle();
            ASSERT_TRUE(gui.project()->horn()->subreflector());
        }
    }
    static zoral::views::PropertyEditor* hornRows(zoral::app::ZoralGUI& gui)
    {
        zoral::views::PropertyEditor* editor = gui.geometry().propertyEditor();
        editor->setObject(gui.project()->horn());  // the horn's rows, as after a click beside the horn
        settle();
        return editor;
    }
    static int rowOf(zoral::views::PropertyEditor* editor, const QString& title, const QString& name)
    {
        return propertyRowOf(editor->model(), title, name);
    }
    static QString shown(zoral::views::PropertyEditor* editor, int row)
    {
        return editor->model()->data(editor->model()->index(row, 1), Qt::DisplayRole).toString();
    }
    // A click on the row's value cell opens its editor; the text is typed over what it shows
    // (deleted first when it is empty) and Return ends the edit. False when no editor opens.
    static bool typeIntoRow(zoral::views::PropertyEditor* editor, int row, const QString& text)
    {
        QTableView* table = editor->table();
        table->setFocus();
        clickPropertyCell(editor, row, 0);
        clickPropertyCell(editor, row, 1);
        QLineEdit* line = nullptr;
        for (QLineEdit* l : table->viewport()->findChildren<QLineEdit*>())
            if (l->isVisibleTo(table))
                line = l;
        if (!line)
            return false;
        line->setFocus();
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        settle();
        return true;
    }
    // File > Save, then File > Open Project of the same file, as a person reopens a project.
    void saveAndOpenAgain(zoral::app::ZoralGUI& gui)
    {
        const QString project = gui.project()->fileName();
        gui.form().action(zoral::app::ActionId::Save)->trigger();
        settle();
        ASSERT_TRUE(gui.project()->isClean()) << user.texts().join("\n").toStdString();
        user.files.push_back(project);
        gui.form().action(zoral::app::ActionId::Load)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_EQ(gui.project()->fileName(), project);
        ASSERT_TRUE(gui.project()->horn());
    }
};

}  // namespace app_test

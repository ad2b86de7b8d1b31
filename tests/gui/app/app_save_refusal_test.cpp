// app_save_refusal_test.cpp — a save that zoral-analysis refuses, through the real main window and
// the real zoral-analysis: the message names the object whose value was refused beside the
// program's reason, nothing is written, and the undo stack stays, so that Edit > Undo still steps
// back and a later save that is taken makes the project clean.
#include "ProjectFile.h"
#include "PropertyEditor.h"
#include "gui_test_support.h"
#include "project_window_support.h"

#include <QMenu>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
using namespace app_test;

namespace {

HornModulePtr moduleNamed(const Horn& horn, const std::string& name)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
            return horn.moduleAt(i);
    return nullptr;
}

// The Edit menu's Undo, as the user finds it there.
QAction* undoEntry(ZoralGUI& gui)
{
    for (QAction* a : gui.form().menuEdit->actions())
        if (a->objectName() == "editUndo")
            return a;
    return nullptr;
}

struct SaveRefusal : ExampleOpen {};

}  // namespace

TEST_F(SaveRefusal, ARefusedSaveNamesTheObjectAndKeepsTheUndoStack)
{
    const QString project = copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(project);
    ASSERT_EQ(gui.project()->fileName(), project);
    // One step to take back: the flare's conductivity changed in the property editor.
    const HornModulePtr feed = moduleNamed(*gui.project()->horn(), "feed");
    const HornModulePtr flare = clickModule(gui, "flare");
    ASSERT_TRUE(flare && feed);
    const link::ClassBasePtr flareObject = flare->object();
    const QVariant flareConductivity = flareObject->valueByPath("conductivity");
    views::DataModel& model = *gui.geometry().propertyEditor()->model();
    int row = -1;
    for (int r = 0; r < model.rowCount() && row < 0; ++r)
        if (model.propertyName(model.index(r, 0)) == "conductivity")
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(model.setData(model.index(row, 1), QVariant::fromValue(kavro::Unit("S/m", 4.5e7)), Qt::EditRole));
    settle();
    ASSERT_EQ(gui.project()->undoStack()->count(), 1);
    const QString step = gui.project()->undoStack()->undoText();
    EXPECT_EQ(step, "Changed flare conductivity");
    // A value the window holds and zoral-analysis refuses: the feed's conductivity 0.
    feed->object()->setValueByPath("conductivity", QVariant::fromValue(kavro::Unit("S/m", 0)));
    const auto before = snapshot(dir.path());

    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(user.asked(),
              "ZORAL: Error when writing objects to analysis module\n"
              "zoral-analysis refuses the conductivity of feed (circular_waveguide_section):\n"
              "ERROR: The conductivity must be positive  ERROR: Not able to execute message.  ERROR: Not able to "
              "execute message.  ERROR: Could not send message  \nThe project was not saved: nothing of it was "
              "replaced, and " +
                  dir.filePath("horn.zoral").toStdString() + " and " +
                  dir.filePath("horn.zoral_data/geometry.kob").toStdString() + " hold the project as it was before.");
    EXPECT_EQ(user.questions.at(0).icon, QMessageBox::Critical);
    EXPECT_EQ(snapshot(dir.path()), before) << "the refused save wrote files";
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());
    EXPECT_EQ(gui.project()->undoStack()->count(), 1);
    QAction* undo = undoEntry(gui);
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "Undo " + step);

    // Edit > Undo steps back; with the feed mended the save is taken and the project is clean.
    undo->trigger();
    settle();
    EXPECT_EQ(flareObject->valueByPath("conductivity").value<kavro::Unit>().value(),
              flareConductivity.value<kavro::Unit>().value());
    // Back at the state the files hold: the title's mark goes.
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());
    feed->object()->setValueByPath("conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(user.asked(), "");
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_FALSE(gui.mainWindow()->isWindowModified());
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);
}

// issue_walk_test.cpp — the example project edited through the main window against the real
// zoral-analysis with every kind of geometry edit in turn: a smooth section inserted and its radius
// matched, the exterior taken away, added and edited, the flare's profile made a spline and the flare then a
// corrugation list, a value of that list edited in its table, a subreflector added and one imported. After each step
// the analysis program's mesh of the horn is the GUI's outline; undoing every step gives back the original object file,
// redoing them the one of the last step.
#include "AdjustRadiusCommand.h"
#include "AppInfo.h"
#include "CorrugationListConversion.h"
#include "CorrugationListTables.h"
#include "ExteriorCommands.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModuleSubreflector.h"
#include "HornProject.h"
#include "ImportSubreflector.h"
#include "ProfileModules.h"
#include "SectionCommands.h"
#include "SectionDialogs.h"
#include "SimpleModules.h"
#include "SplineConversion.h"
#include "SubreflectorCommands.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "editing_session.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace zoral::values;

using namespace zoral::app;
using namespace zoral::editing;
using namespace zoral::link;
using namespace zoral::geometry;

namespace {

HornModulePtr moduleNamed(const Horn& horn, const std::string& name)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
            return horn.moduleAt(i);
    return nullptr;
}

class IssueWalk : public ::testing::Test {
protected:
    IssueWalk()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    // What zoral-analysis holds, the project's objects sent first as before every analysis.
    QByteArray objectFile(ZoralGUI& gui)
    {
        gui.project()->updateAnalysisModule(*gui.proxy());
        const QString path = dir.filePath(QString("state%1.kob").arg(++files));
        gui.proxy()->writeAllFiles(path.toStdString());
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    int files = 0;
};

// The objects in which two object files differ, with their texts. Attributes read back the same
// whether written or not are left out: an empty reference (the analysis program writes "ref()"
// once a reference was set and cleared), an analysis's exterior switch at its default "on" (the
// exterior commands put it back explicitly where it was unset) and a zero subreflector offset (a
// re-created imported subreflector leaves it unset where it was written).
std::string differences(const QByteArray& expected, const QByteArray& actual)
{
    static const QRegularExpression implicit(
        R"(^\s*(\w+\s*:\s*ref\(\s*\)|exterior_analysis\s*:\s*on|z_offset\s*:\s*0\.0 mm)\s*,?\s*$)");
    const auto objects = [](const QByteArray& file) {
        editing_test::ObjectFile parsed = editing_test::parseObjectFile(file.toStdString());
        for (auto& [name, text] : parsed) {
            QStringList lines;
            for (QString line : QString::fromStdString(text).split('\n'))
                if (!implicit.match(line).hasMatch()) {
                    if (line.endsWith(','))  // the separator before an attribute left out
                        line.chop(1);
                    lines << line;
                }
            text = lines.join('\n').toStdString();
        }
        return parsed;
    };
    const editing_test::ObjectFile a = objects(expected), b = objects(actual);
    std::string out;
    for (const std::string& name : editing_test::differingObjects(a, b)) {
        const auto i = a.find(name), j = b.find(name);
        out += "expected:\n" + (i == a.end() ? std::string("-") : i->second) + "\nactual:\n" +
               (j == b.end() ? std::string("-") : j->second) + "\n";
    }
    return out;
}

struct Step {
    const char* name;
    std::function<void()> apply;
};

TEST_F(IssueWalk, EveryEditKeepsTheMeshAndUndoingAllGivesTheOriginalBack)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    const std::shared_ptr<HornProject> project = gui.project();
    ASSERT_TRUE(project->horn());
    const std::shared_ptr<Horn> horn = project->horn();
    const std::shared_ptr<zoral::link::ZoralProxy> proxy = gui.proxy();
    QUndoStack* stack = project->undoStack();
    const QString surface = dir.filePath("dish.dat");
    {
        QFile f(surface);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "dish\n5 0 0\n0 40\n60\n60.5\n62\n64.5\n68\n";
    }
    auto push = [&](QUndoCommand* command) {
        ASSERT_TRUE(command);
        project->pushCommand(command);
    };
    const std::vector<Step> steps = {
        {"insert a smooth section after the feed, as its dialog makes it",
         [&] {
             CreateSmoothSection dialog(nullptr, Qt::WindowFlags(), project);
             dialog.accept();
             push(CommandInsertRemoveSection::createInsert(1, false, project, dialog.section()));
             ASSERT_TRUE(std::dynamic_pointer_cast<HornModuleMismatch>(horn->moduleAt(1)));
         }},
        {"match its input radius to the feed",
         [&] {
             push(CommandAdjustRadius::create(project, horn->moduleAt(1), 1));
             EXPECT_NEAR(horn->moduleAt(1)->inputPoint().y().value(), 0.0095, 1e-15);
         }},
        {"remove the exterior", [&] { gui.geometry().edit().removeExterior(); }},
        {"add the default exterior", [&] { gui.geometry().edit().addExterior(); }},
        {"edit the exterior: a point inserted",
         [&] {
             ASSERT_TRUE(horn->exterior());
             push(horn->exterior()->insertPointCommand(horn->exterior()->pointPosition(1) +
                                                       kavro::UnnnnPoint("m", -0.05, 0.004)));
         }},
        {"convert the flare's profile to a spline",
         [&] {
             const auto flare = std::dynamic_pointer_cast<HornModuleProfiled>(moduleNamed(*horn, "flare"));
             ASSERT_TRUE(flare);
             push(CommandConvertToSpline::create(8, project, flare, flare->profile()));
         }},
        {"convert the flare to a corrugation list",
         [&] { push(CommandConvertToMesh::create(*project, moduleNamed(*horn, "flare"), *proxy)); }},
        {"edit the list in its table: del1 of row 3",
         [&] {
             const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(moduleNamed(*horn, "flaremesh"));
             ASSERT_TRUE(list);
             CorrugationListTablePropertyModel table(list);
             const QModelIndex cell = table.index(2, HornModuleCorrugationList::DEL1);
             ASSERT_TRUE(table.setData(cell, cell.data(Qt::EditRole).value<kavro::Real>().value() + 0.5, Qt::EditRole));
         }},
        {"add the default subreflector", [&] { gui.geometry().edit().addSubreflector(); }},
        {"remove it again", [&] { gui.geometry().edit().removeSubreflector(); }},
        {"import a subreflector from a surface file",
         [&] {
             ImportSubreflector dialog;
             dialog.fileNameEdit()->setText(surface);
             dialog.unitBox()->setCurrentText("mm");
             const std::shared_ptr<HornModuleSubreflector> imported = dialog.createSubreflector(project);
             ASSERT_TRUE(imported);
             push(CommandInsertRemoveSubreflector::createImport(project, imported));
         }},
    };

    const QByteArray original = objectFile(gui);
    std::vector<QByteArray> states{original};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = stack->count();
        s.apply();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(stack->count(), before + 1);
        states.push_back(objectFile(gui));
        editing_test::expectMeshIsOutline(*horn, *proxy->channel());
        EXPECT_NE(differences(states[states.size() - 2], states.back()), "");
    }
    ASSERT_TRUE(moduleNamed(*horn, "flaremesh"));
    ASSERT_TRUE(horn->subreflector());

    // Undo to the start, one step at a time: each earlier state comes back.
    for (std::size_t k = steps.size(); k-- > 0;) {
        SCOPED_TRACE(std::string("undone: ") + steps[k].name);
        stack->undo();
        const QByteArray now = objectFile(gui);
        editing_test::expectMeshIsOutline(*horn, *proxy->channel());
        EXPECT_EQ(differences(states[k], now), "");
    }
    const QByteArray undone = objectFile(gui);
    EXPECT_EQ(differences(original, undone), "");
    std::cout << "object file after undoing all " << steps.size() << " steps: "
              << (undone == original ? "byte for byte the original" : "the original's objects, in another order")
              << "\n";
    while (stack->canRedo())
        stack->redo();
    editing_test::expectMeshIsOutline(*horn, *proxy->channel());
    EXPECT_EQ(differences(states.back(), objectFile(gui)), "");
}

}  // namespace

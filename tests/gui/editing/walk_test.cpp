// walk_test.cpp — the example project edited step by step through the editing commands under the
// real zoral-analysis: after every step the analysis program's mesh of the horn is the GUI's
// outline; undoing every step gives back the original object file, redoing them the last one.
#include "CorrugationListConversion.h"
#include "CorrugationListTables.h"
#include "ZoralProxy.h"
#include "example_project.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace editing_test;

namespace {

HornModulePtr moduleNamed(const std::shared_ptr<Horn>& horn, const std::string& name)
{
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object() && horn->moduleAt(i)->object()->name() == name)
            return horn->moduleAt(i);
    return nullptr;
}

struct Step {
    const char* name;
    std::function<bool(ExampleProject&)> apply;  // false when the step could not be made
    // A value edit reaches the analysis program when the project sends its objects (before every
    // analysis), not by itself: its undo is sent the same way.
    bool sentWithProject = false;
};

TEST(EditingWalk, EveryStepKeepsTheTwinsAndUndoingAllGivesTheOriginalBack)
{
    ExampleProject project;
    ASSERT_TRUE(project.open());
    QSettings().setValue("Model/defaultlengthunit", "mm");
    zoral::ZoralProxy& proxy = *project.session.proxy;
    auto convert = [&proxy](const char* section) {
        return [&proxy, section](ExampleProject& p) {
            const HornModulePtr module = moduleNamed(p.horn(), section);
            QUndoCommand* command = module ? CommandConvertToMesh::create(p, module, proxy) : nullptr;
            if (command)
                p.pushCommand(command);
            return command != nullptr;
        };
    };
    const std::vector<Step> steps = {
        {"convert the mode converter to a corrugation list", convert("converter")},
        {"edit the list's table: del2 of its third row",
         [](ExampleProject& p) {
             const auto list =
                 std::dynamic_pointer_cast<HornModuleCorrugationList>(moduleNamed(p.horn(), "convertermesh"));
             if (!list)
                 return false;
             CorrugationListTablePropertyModel table(list);
             const QModelIndex cell = table.index(2, HornModuleCorrugationList::DEL2);
             const double before = cell.data(Qt::EditRole).value<kavro::Real>().value();
             if (!table.setData(cell, before + 0.25, Qt::EditRole))
                 return false;
             p.updateAnalysisModule(*p.session.proxy);
             return true;
         },
         true},
        {"convert the flare to a corrugation list", convert("flare")},
    };

    const QByteArray original = project.objectFile("step0.kob");
    expectMeshIsOutline(project, "the example");
    std::vector<QByteArray> states{original};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.apply(project));
        expectMeshIsOutline(project, s.name);
        states.push_back(project.objectFile(QString("step%1.kob").arg(states.size())));
        EXPECT_NE(objectsOf(states.back()), objectsOf(states[states.size() - 2]));
    }
    ASSERT_EQ(project.undoStack()->count(), static_cast<int>(steps.size()));

    // Back to the start, one step at a time: every earlier state comes back.
    for (int k = static_cast<int>(steps.size()) - 1; k >= 0; --k) {
        const Step& s = steps[static_cast<std::size_t>(k)];
        project.undoStack()->undo();
        SCOPED_TRACE(std::string("undone: ") + s.name);
        if (s.sentWithProject)
            project.updateAnalysisModule(proxy);
        expectMeshIsOutline(project, "undo");
        EXPECT_EQ(objectsOf(project.objectFile("undo.kob")), objectsOf(states[static_cast<std::size_t>(k)]));
    }
    const QByteArray undone = project.objectFile("undone.kob");
    EXPECT_EQ(objectsOf(undone), objectsOf(original));
    std::cout << "object file after undoing every step: "
              << (undone == original ? "byte for byte the original" : "the original's objects, reordered") << "\n";

    while (project.undoStack()->canRedo())
        project.undoStack()->redo();
    project.updateAnalysisModule(proxy);
    expectMeshIsOutline(project, "redone");
    EXPECT_EQ(objectsOf(project.objectFile("redone.kob")), objectsOf(states.back()));
    QSettings().remove("Model/defaultlengthunit");
    project.undoStack()->clear();
}

}  // namespace

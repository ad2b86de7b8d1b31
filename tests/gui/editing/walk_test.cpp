// walk_test.cpp — the corrugation-list edits on the example project under the real zoral-analysis,
// step by step: after every step the analysis program's mesh of the horn is the GUI's outline;
// undoing every step gives back each earlier object file, redoing them each later one.
#include "CorrugationListConversion.h"
#include "CorrugationListTables.h"
#include "ZoralProxy.h"
#include "editing_session.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::editing;
using namespace zoral::geometry;

namespace {

HornModulePtr moduleNamed(const Horn& horn, const std::string& name)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
            return horn.moduleAt(i);
    return nullptr;
}

TEST(CorrugationListWalk, ConversionsAndACellEditUndoneAndRedone)
{
    editing_test::EditingSession session;
    ASSERT_TRUE(session.openExample());
    QSettings().setValue("Model/defaultlengthunit", "mm");
    zoral::link::ZoralProxy& proxy = *zoral::link::ZoralProxy::instance();
    const std::shared_ptr<Horn> horn = session.project->hornTree;
    session.keepState();  // before the first builder makes the list's object

    session.step(CommandConvertToMesh::create(*session.project, moduleNamed(*horn, "converter"), proxy));
    const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(moduleNamed(*horn, "convertermesh"));
    ASSERT_TRUE(list);
    // del2 of the list's third row: the modules behind it move along.
    const kavro::Real del2 = list->tableValue(2, HornModuleCorrugationList::DEL2).value<kavro::Real>();
    session.step(new CorrugationListTablePropertyCommand(2, HornModuleCorrugationList::DEL2, list,
                                                         kavro::Real(del2.value() + 0.25)));
    session.step(CommandConvertToMesh::create(*session.project, moduleNamed(*horn, "flare"), proxy));
    ASSERT_TRUE(moduleNamed(*horn, "flaremesh"));
    session.walkUndoRedo();
    QSettings().remove("Model/defaultlengthunit");
}

}  // namespace

// app_undo_menu_test.cpp — what the Edit menu's Undo and Redo offer, through the main window with
// the real zoral-analysis: an edit of the property table that is refused and undone leaves them as
// they were (no Redo of what was refused), and the steps of the Tools menu's sections name their
// verb and their object, and so do those of the Analysis page.
#include "ActionTable.h"
#include "AnalysisTab.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornProject.h"
#include "MainWindowForm.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_edit_fixture.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// The Edit menu's Undo and Redo entries as the user reads them: their texts and whether they can
// be picked.
struct EditEntries {
    QString undo, redo;
    bool undoEnabled = false, redoEnabled = false;
    bool operator==(const EditEntries& o) const
    {
        return undo == o.undo && redo == o.redo && undoEnabled == o.undoEnabled && redoEnabled == o.redoEnabled;
    }
};

void PrintTo(const EditEntries& e, std::ostream* os)
{
    *os << "\"" << e.undo.toStdString() << "\"" << (e.undoEnabled ? "" : " (off)") << ", \"" << e.redo.toStdString()
        << "\"" << (e.redoEnabled ? "" : " (off)");
}

QAction* editEntry(ZoralGUI& gui, const QString& objectName)
{
    for (QAction* a : gui.form().menuEdit->actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

EditEntries editEntries(ZoralGUI& gui)
{
    EditEntries e;
    QAction* undo = editEntry(gui, "editUndo");
    QAction* redo = editEntry(gui, "editRedo");
    if (undo) {
        e.undo = undo->text();
        e.undoEnabled = undo->isEnabled();
    }
    if (redo) {
        e.redo = redo->text();
        e.redoEnabled = redo->isEnabled();
    }
    return e;
}

// The entry of the main window's menu that holds the action, picked as the user picks it.
void pick(ZoralGUI& gui, ActionId id)
{
    QAction* action = gui.form().action(id);
    ASSERT_TRUE(action) << actionRow(id).name;
    bool shown = false;
    for (QMenu* menu : gui.mainWindow()->findChildren<QMenu*>())
        shown = shown || menu->actions().contains(action);
    ASSERT_TRUE(shown) << actionRow(id).name << " is in no menu";
    ASSERT_TRUE(action->isEnabled()) << actionRow(id).name;
    action->trigger();
    settle();
}

// One property-table edit that is refused: where it is typed and what the user is told.
struct RefusedCase {
    const char* name;
    Start setup;
    const char* title;
    const char* row;
    const char* typed;
    const char* told;  // empty: the analysis program's refusal of the flare's profile, named below
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefused[] = {
    // No run could mesh the subreflector to a node that far: the outline check undoes it.
    {"ReflectorNodeNoRunCouldMesh", Start::Subreflector, "Subreflector", "z(2)", "1e308",
     "The change is undone: every run of the horn would stop. The reflector segment from (z,rho) = "
     "(0.12977225575051662 m, 0.025 m) to (1e+308 m, 0.0125 m) is too long to mesh: it would take more than "
     "10000000 segments of the minimum wavelength / accuracy."},
    // A spline point so low that the spline dips below the axis: zoral-analysis refuses it.
    {"SplinePointTheAnalysisRefuses", Start::SplineFlare, "Single Depth Section", "r(3)", "0.0001", ""},
};

class RefusedEdits : public FieldLimits, public ::testing::WithParamInterface<RefusedCase> {};

}  // namespace

// The refused value is told and undone, and the Edit menu offers what it offered before the edit:
// no Redo of the refused change, and Undo still the step before it.
TEST_P(RefusedEdits, LeaveTheEditMenuAsItWas)
{
    const RefusedCase& c = GetParam();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    ASSERT_NO_FATAL_FAILURE(prepare(gui, c.setup));
    zoral::views::PropertyEditor* editor = hornRows(gui);
    const int row = rowOf(editor, c.title, c.row);
    ASSERT_GE(row, 0) << c.row;
    QString expected = c.told;
    if (expected.isEmpty()) {
        const auto flare =
            std::dynamic_pointer_cast<geometry::HornModuleProfiled>(moduleNamed(*gui.project()->horn(), "flare"));
        ASSERT_TRUE(flare && flare->profile());
        expected = "The change is undone. zoral-analysis refuses the data_points of " +
                   QString::fromStdString(flare->profile()->object()->name()) +
                   " (spline_profile): The spline profile has zero or negative radius.";
    }
    const EditEntries before = editEntries(gui);
    ASSERT_TRUE(before.undoEnabled) << "the set-up is a step";
    ASSERT_FALSE(before.redoEnabled);
    told(false);

    ASSERT_TRUE(typeIntoRow(editor, row, c.typed));
    EXPECT_EQ(told(true), QStringList{expected});
    EXPECT_EQ(editEntries(gui), before);
    EXPECT_FALSE(gui.project()->undoStack()->canRedo());
}

INSTANTIATE_TEST_SUITE_P(Edits, RefusedEdits, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A Tools entry that puts a section into the horn of a new project.
struct ToolsCase {
    const char* name;
    ActionId action;
};

void PrintTo(const ToolsCase& c, std::ostream* os) { *os << c.name; }

const ToolsCase kTools[] = {{"WaveGuide", ActionId::Wave_Guide}, {"SectionStep", ActionId::Step_Section}};

class ToolsSteps : public ExampleOpen, public ::testing::WithParamInterface<ToolsCase> {};

}  // namespace

// In a new project, the section the Tools entry makes is the horn's first: one step, which the Edit
// menu names by what it did, for Undo and then for Redo.
TEST_P(ToolsSteps, NameTheirVerbAndObject)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    {
        ModalCloser closer;  // the start dialog of a new project
        ASSERT_NO_FATAL_FAILURE(pick(gui, ActionId::New));
    }
    ASSERT_TRUE(gui.project());
    ASSERT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
    ASSERT_NO_FATAL_FAILURE(pick(gui, GetParam().action));
    ASSERT_TRUE(gui.project()->horn());
    EXPECT_EQ(gui.project()->horn()->moduleCount(), 1);
    EditEntries done;
    done.undo = "Undo insert section(s)";
    done.undoEnabled = true;
    done.redo = "Redo";
    EXPECT_EQ(editEntries(gui), done);

    QAction* undo = editEntry(gui, "editUndo");
    ASSERT_TRUE(undo);
    undo->trigger();
    settle();
    EXPECT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
    EditEntries undone;
    undone.undo = "Undo";
    undone.redo = "Redo insert section(s)";
    undone.redoEnabled = true;
    EXPECT_EQ(editEntries(gui), undone);

    QAction* redo = editEntry(gui, "editRedo");
    ASSERT_TRUE(redo);
    redo->trigger();
    settle();
    ASSERT_TRUE(gui.project()->horn());
    EXPECT_EQ(gui.project()->horn()->moduleCount(), 1);
    EXPECT_EQ(editEntries(gui), done);
    EXPECT_TRUE(user.questions.empty()) << user.asked();
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolsSteps, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<ToolsCase>& info) { return std::string(info.param.name); });

// The Analysis page's Add... (its dialog answered with the first name it proposes) and Delete of
// the row it added: each is one step the Edit menu names by the analysis, for Undo and for Redo.
TEST_F(FieldLimits, TheAnalysisPagesStepsNameTheirAnalysis)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    auto* tab = gui.mainWindow()->findChild<analysis::AnalysisTab*>();
    ASSERT_TRUE(tab);
    tab->setAddQuestion([](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
        name = proposals.value(0);
        excitation = "Fundamental Mode";
        return true;
    });
    const int analyses = gui.project()->analysisCount();
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
    settle();
    ASSERT_EQ(gui.project()->analysisCount(), analyses + 1);
    ASSERT_TRUE(tab->currentAnalysis());
    const QString added = QString::fromStdString(tab->currentAnalysis()->name());
    EXPECT_EQ(added, "Tx");
    EditEntries entries;
    entries.undo = "Undo add analysis " + added;
    entries.undoEnabled = true;
    entries.redo = "Redo";
    EXPECT_EQ(editEntries(gui), entries);

    // The added row, selected as a click on it selects it, then Delete.
    QTableView* table = tab->table();
    const QModelIndex row = table->currentIndex().siblingAtColumn(0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
    settle();
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButtonDeleteAnalysis"), Qt::LeftButton);
    settle();
    ASSERT_EQ(gui.project()->analysisCount(), analyses);
    entries.undo = "Undo delete analysis " + added;
    EXPECT_EQ(editEntries(gui), entries);

    QAction* undo = editEntry(gui, "editUndo");
    ASSERT_TRUE(undo);
    undo->trigger();
    settle();
    EXPECT_EQ(gui.project()->analysisCount(), analyses + 1);
    entries.undo = "Undo add analysis " + added;
    entries.redo = "Redo delete analysis " + added;
    entries.redoEnabled = true;
    EXPECT_EQ(editEntries(gui), entries);
    EXPECT_TRUE(told(false).isEmpty());
}

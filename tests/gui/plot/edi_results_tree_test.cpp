// edi_results_tree_test.cpp — the results tree's "Specify ..." entries open the plot data
// selection dialog on each selected result's file, ending on the last, with the run and
// sub-analysis as title prefixes; OK there plots into a new window.
#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "edi_fixture.h"
#include "plot_test_support.h"

using namespace zoral::plot;

namespace {

using namespace zoral::analysis;

// One run "A" with one sub-analysis "s1" and two results. A result's path attribute already
// contains the sub-analysis folder and is joined to the run's path only: "A" and "s1/rl.edi" give
// "A/s1/rl.edi", the name the dialog is expected to report.
const char* kDocument = R"(<!DOCTYPE Project>
<Project application="ZORAL" version="2.1.0">
 <Analysis name="A" path="A">
  <SubAnalysis name="s1" subpath="s1">
   <Return_Loss path="s1/rl.edi"/>
   <Cuts path="s1/cut.edi"><frequency f="14 GHz" i="0"/></Cuts>
  </SubAnalysis>
 </Analysis>
</Project>)";

class SpecifyEntries : public ::testing::Test {
protected:
    // Both result files are on disk before the document that names them is loaded, and the project
    // directory and the handler's data folder are the same temporary directory, so that
    // "A/s1/rl.edi" means one file to the tree and to the dialog.
    void SetUp() override
    {
        plot_test::messages().clear();
        ASSERT_TRUE(QDir(dir.path()).mkpath("A/s1"));
        ASSERT_TRUE(edi_fixture::writeReturnLoss(dir.filePath("A/s1/rl.edi").toStdString()));
        ASSERT_TRUE(edi_fixture::writeCircularCut(dir.filePath("A/s1/cut.edi").toStdString()));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString(kDocument)));
        tree.setup()->setProjectDirectory(QDir(dir.path()));
        tree.setup()->setDocument(doc);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        handler.setDataFolder(QDir(dir.path()));
    }
    // Goes down one tag name per level, taking the first child with that tag, so it cannot reach a
    // second SubAnalysis; the test with several rows builds its indexes by row number instead. The
    // ASSERT inside ends only this helper, not the calling test.
    void select(const QStringList& path)
    {
        QModelIndex parent;
        for (const QString& tag : path) {
            QModelIndex found;
            for (int r = 0; r < tree.model()->rowCount(parent) && !found.isValid(); ++r) {
                const QModelIndex c = tree.model()->index(r, 0, parent);
                if (DomModel::nodeFromIndex(c).toElement().tagName() == tag)
                    found = c;
            }
            ASSERT_TRUE(found.isValid()) << tag.toStdString();
            parent = found;
        }
        tree.selectionModel()->clearSelection();
        tree.selectionModel()->select(parent, QItemSelectionModel::Select);
        tree.selectionModel()->setCurrentIndex(parent, QItemSelectionModel::NoUpdate);
        // Stands in for a right click: the selection is analysed first and the context menu built
        // from it, after which the tests look up the actions by object name.
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
    }
    // The dialog is not modal and is a child of the tree, so it is searched for after the trigger.
    // Hidden selectors are passed over, and null means that no dialog came up.
    EDIQuadSelector* visibleSelector() const
    {
        for (EDIQuadSelector* d : tree.findChildren<EDIQuadSelector*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Members are destroyed in reverse order: the tree goes before the handler it was given, the
    // handler before the viewer it points to, and the directory is removed last. Keep this order
    // when adding members.
    QTemporaryDir dir;
    AnalysisViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

TEST_F(SpecifyEntries, ReturnLossRangeOpensTheDialogAndOkPlots)
{
    select({"Analysis", "SubAnalysis", "Return_Loss"});
    QAction* specify = tree.findAction("actionPerformPlotGenericSpecified");
    ASSERT_TRUE(specify);
    EXPECT_EQ(specify->text(), "Specify return loss range...");
    ASSERT_TRUE(specify->isEnabled());
    specify->trigger();
    EDIQuadSelector* dialog = visibleSelector();
    // If no dialog appeared, the first recorded message is printed, since it probably tells why
    // the file was refused.
    ASSERT_TRUE(dialog) << (plot_test::messages().empty() ? "" : plot_test::messages()[0].text.toStdString());
    EXPECT_EQ(dialog->windowTitle(), "Return loss plot set-up");
    EXPECT_EQ(dialog->fileName(), "A/s1/rl.edi");
    EXPECT_EQ(dialog->titlePrefixes(), QStringList({"A", "s1"}));
    // click() runs the connected slots before it returns, so the window can be checked at once
    // without an event loop.
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(viewer.subWindowList().size(), 1);
    auto* window = qobject_cast<PlotWidget*>(viewer.subWindowList()[0]->widget());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title().text(), "A - s1 - Return Loss");
    ASSERT_EQ(window->curves().size(), 1);
    // The fixture file has three samples, so sample 2 is the last one: 1.2e10 Hz, which is 12 GHz,
    // at -30.
    EXPECT_EQ(window->curves()[0]->dataSize(), 3u);
    EXPECT_EQ(window->curves()[0]->sample(2), QPointF(1.2e10, -30));
}

TEST_F(SpecifyEntries, PatternCutsOpenTheFieldCutDialogWithRecalculation)
{
    select({"Analysis", "SubAnalysis", "Cuts"});
    // The phase toggle has to be set before the entry is triggered, because the dialog takes its
    // starting representation from it.
    tree.findAction("toggleRadiationPatternPhase")->setChecked(true);
    tree.findAction("performPlotRadiationPatternSpecified")->trigger();
    EDIQuadSelector* dialog = visibleSelector();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Field cut plot set-up");
    EXPECT_EQ(dialog->findChild<QComboBox*>("comboBox_PlotCombined")->currentIndex(), 2);  // amplitude and phase
    // The classes come in the order of the dialog's four parameter groups, cut, frequency,
    // component and range, with the class of the plotted variable at the end.
    EXPECT_EQ(dialog->usedParameterClasses("A/s1/cut.edi"),
              QStringList({"Phi", "Frequency", "ProjectionComponents:Circular", "Theta", "Field:RadiationPattern"}));
    auto* special = dialog->findChild<QPushButton*>("pushButton_Special");
    EXPECT_FALSE(special->isHidden());
    EXPECT_EQ(special->text(), "Recalculate Cuts");
    dialog->hide();
}

// Several rows selected: the dialog, which is not modal, is set up once per row in the order they
// were selected and ends on the last one, whichever row the menu came from.
TEST_F(SpecifyEntries, SeveralRowsEndOnTheLastSelected)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("A/s2"));
    ASSERT_TRUE(edi_fixture::writeReturnLoss(dir.filePath("A/s2/rl.edi").toStdString()));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString(R"(<!DOCTYPE Project>
<Project application="ZORAL" version="2.1.0">
 <Analysis name="A" path="A">
  <SubAnalysis name="s1" subpath="s1"><Return_Loss path="s1/rl.edi"/></SubAnalysis>
  <SubAnalysis name="s2" subpath="s2"><Return_Loss path="s2/rl.edi"/></SubAnalysis>
 </Analysis>
</Project>)")));
    // Replaces the fixture's document, so the model indexes below are taken only after this call.
    tree.setup()->setDocument(doc);
    const QModelIndex run = tree.model()->index(0, 0);
    // The inner index picks the sub-analysis under the run, row 0 for s1 and row 1 for s2; the
    // outer one picks its only child, the return loss.
    const QModelIndex first = tree.model()->index(0, 0, tree.model()->index(0, 0, run));
    const QModelIndex second = tree.model()->index(0, 0, tree.model()->index(1, 0, run));
    ASSERT_EQ(DomModel::nodeFromIndex(first).nodeName(), "Return_Loss");
    ASSERT_EQ(DomModel::nodeFromIndex(second).nodeName(), "Return_Loss");
    struct Case {
        QModelIndex selectedFirst, selectedLast;
        QString file, sub;
    };
    // Both orders are tried. In the second case the dialog must end on s1, the upper row, which
    // would fail if rows were handled from top to bottom.
    for (const Case& c : {Case{first, second, "A/s2/rl.edi", "s2"}, Case{second, first, "A/s1/rl.edi", "s1"}}) {
        SCOPED_TRACE(c.file.toStdString());
        tree.selectionModel()->clearSelection();
        tree.selectionModel()->select(c.selectedFirst, QItemSelectionModel::Select);
        tree.selectionModel()->select(c.selectedLast, QItemSelectionModel::Select);
        // The current index is put on the row selected first, so a dialog that followed the
        // current row instead of the selection order would show the wrong file.
        tree.selectionModel()->setCurrentIndex(c.selectedFirst, QItemSelectionModel::NoUpdate);
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
        QAction* specify = tree.findAction("actionPerformPlotGenericSpecified");
        ASSERT_EQ(specify->text(), "Specify return loss range...");
        specify->trigger();
        EDIQuadSelector* dialog = visibleSelector();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->fileName(), c.file);
        EXPECT_EQ(dialog->titlePrefixes(), QStringList({"A", c.sub}));
        // Hidden so that visibleSelector() in the next round cannot return a dialog left open by
        // this one.
        dialog->hide();
    }
}

}  // namespace

// results_test.cpp — the results tree's actions on a small set-up document: the context menu of each
// kind of selection with its default entry, the amplitude/phase choices, the attribute look-ups,
// index combinations, which plot windows a run deletion touches, and deletion that keeps to the
// data folder; the dielectric fill colour.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CommentViewer.h"
#include "CompositeCurve.h"
#include "DomModel.h"
#include "LevelColor.h"
#include "OptimisationSummary.h"
#include "PlotHandler.h"
#include "ResultsActions.h"
#include "ResultsPlots.h"
#include "RunFolders.h"
#include "TError.h"
#include "gui_test_support.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;

using namespace zoral::analysis;
using namespace zoral::plot;

namespace {

// The tests rely on several details here. Cuts and Grid both hold a frequency with i="0", so a row
// is identified only together with its parent. Result paths are relative to the run's folder, as
// in "s1/cut.edi" below "A". The deletion test replaces the exact text name="T", so that spelling
// must stay.
const char* kDocument = R"(<!DOCTYPE Project>
<Project application="ZORAL" version="2.1.0">
 <Analysis name="A" path="A">
  <Geometry path="geometry.kob" svg="geometry.svg"/>
  <SubAnalysis name="s1" subpath="s1">
   <Return_Loss path="s1/reflections.edi"/>
   <Cuts path="s1/cut.edi"><frequency f="14 GHz" i="0"/><frequency f="15 GHz" i="1"/><frequency f="16 GHz" i="2"/></Cuts>
   <Grid path="s1/grid.edi"><frequency f="14 GHz" i="0"/></Grid>
   <Aperture_Modal_Spectra path="s1/reflections.edi"/>
  </SubAnalysis>
 </Analysis>
 <Optimisation name="O" path="O"><GeometryOrig path="geometry_orig.kob" svg="geometry_orig.svg"/><GeometryOptim path="geometry.kob" svg="geometry.svg"/></Optimisation>
 <Tolerance name="T" path="T" tolerance_statistics="stat.txt"/>
</Project>)";

// Each test gets an empty temporary folder and its own tree over the sample document. None of the
// files named in the document exist until a test creates them, so tests that read or delete files
// must write them first.
class ResultsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_test::userMessages().clear();
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString(kDocument)));
        tree.setup()->setProjectDirectory(QDir(dir.path()));
        tree.setup()->setDocument(doc);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        handler.setDataFolder(QDir(dir.path()));
    }

    // The row of the element reached by walking tags (and an "i" for a frequency) from the top.
    QModelIndex row(const QStringList& path)
    {
        // An invalid index stands for the invisible root, so the first step is looked up among the
        // top-level rows.
        QModelIndex parent;
        for (const QString& step : path) {
            // A step such as "frequency#2" splits into the tag "frequency" and i "2". Without a
            // '#', i is empty and the first row with that tag is taken.
            const QString tag = step.section('#', 0, 0), i = step.section('#', 1, 1);
            QModelIndex found;
            for (int r = 0; r < tree.model()->rowCount(parent) && !found.isValid(); ++r) {
                const QModelIndex c = tree.model()->index(r, 0, parent);
                const QDomElement e = DomModel::nodeFromIndex(c).toElement();
                if (e.tagName() == tag && (i.isEmpty() || e.attribute("i") == i))
                    found = c;
            }
            // Returning here matters: going on with an invalid parent would restart the next step
            // at the top level and could find an unrelated row.
            if (!found.isValid())
                return {};
            parent = found;
        }
        return parent;
    }

    // Selects exactly the given rows, then analyses the selection and builds the menu from it, in
    // that order. A path that is not found is reported, but the remaining rows are still selected.
    void select(const QList<QStringList>& paths)
    {
        tree.selectionModel()->clearSelection();
        for (const QStringList& p : paths) {
            const QModelIndex i = row(p);
            EXPECT_TRUE(i.isValid()) << p.join("/").toStdString();
            tree.selectionModel()->select(i, QItemSelectionModel::Select);
            // NoUpdate moves the current row without touching the selection, so the rows chosen
            // earlier stay selected. The last path ends up as the current row.
            tree.selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        }
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
    }

    QStringList menuTexts()
    {
        QStringList texts;
        // Separators are written as "-", which lets a test compare the grouping of the entries as
        // well as their texts.
        for (QAction* a : tree.contextMenu().actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        return texts;
    }

    QTemporaryDir dir;
    AnalysisViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

}  // namespace

TEST_F(ResultsTree, EachSelectionKindGetsItsMenuAndDefault)
{
    const QStringList cuts{"Analysis", "SubAnalysis", "Cuts"};
    // A null defaultText means that the default entry is not checked in the loop. That is the case
    // for the sub-analysis, whose default depends on whether it is expanded, and for the modal
    // spectra, whose menu is empty.
    struct Case {
        const char* what;
        QList<QStringList> rows;
        QStringList menu;
        const char* defaultText;
    };
    const Case cases[] = {
        {"two pattern frequencies",
         {cuts + QStringList{"frequency#0"}, cuts + QStringList{"frequency#2"}},
         {"Plot all selected patterns", "-", "Plot amplitude", "Plot phase"},
         "Plot all selected patterns"},
        {"return loss",
         {{"Analysis", "SubAnalysis", "Return_Loss"}},
         {"Plot selected return loss", "Specify return loss range..."},
         "Plot selected return loss"},
        {"cuts",
         {cuts},
         {"Specify plot patterns...", "-", "Plot amplitude", "Plot phase", "-", "Recalculate cuts...", "-",
          "Plot &Pattern Cut From File..."},
         "Specify plot patterns..."},
        {"analysis",
         {{"Analysis"}},
         {"Revert to this design...", "-", "Edit comments...", "View all comments...", "-", "Delete..."},
         "Edit comments..."},
        {"sub-analysis", {{"Analysis", "SubAnalysis"}}, {"Export SWE...", "Expand below", "Collapse below"}, nullptr},
        {"tolerance",
         {{"Tolerance"}},
         {"Show tolerance analysis results", "Delete..."},
         "Show tolerance analysis results"},
        {"original geometry",
         {{"Optimisation", "GeometryOrig"}},
         {"Plot original horn geometry", "Revert to design before optimisation"},
         "Plot original horn geometry"},
        {"modal spectra alone", {{"Analysis", "SubAnalysis", "Aperture_Modal_Spectra"}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.rows);
        EXPECT_TRUE(tree.selectionIsUniform());
        EXPECT_EQ(menuTexts(), c.menu);
        if (c.defaultText) {
            // This has to be fatal, because the next line dereferences the default action.
            ASSERT_NE(tree.contextMenu().defaultAction(), nullptr);
            EXPECT_EQ(tree.contextMenu().defaultAction()->text(), c.defaultText);
        }
    }
    // A collapsed sub-analysis expands on its default action, an expanded one collapses.
    select({{"Analysis", "SubAnalysis"}});
    tree.collapse(row({"Analysis", "SubAnalysis"}));
    // The menu is built again after each change of the expanded state, so that its default entry
    // is chosen for the new state.
    tree.buildContextMenu();
    EXPECT_EQ(tree.contextMenu().defaultAction()->text(), "Expand below");
    tree.performDefaultAction();
    // Looks at the Cuts row, one level further down, since expanding must reach the rows below the
    // sub-analysis and not just open the sub-analysis itself.
    EXPECT_TRUE(tree.isExpanded(row({"Analysis", "SubAnalysis", "Cuts"})));
    tree.buildContextMenu();
    EXPECT_EQ(tree.contextMenu().defaultAction()->text(), "Collapse below");
}

TEST_F(ResultsTree, MixedSelectionShowsNoMenuAndRevertNeedsOneRun)
{
    const QStringList cuts{"Analysis", "SubAnalysis", "Cuts"};
    // Both rows have the tag "frequency" and the same i, but one lies under Cuts and the other
    // under Grid. An equal tag is therefore not enough for a uniform selection.
    select({cuts + QStringList{"frequency#0"}, {"Analysis", "SubAnalysis", "Grid", "frequency#0"}});
    EXPECT_FALSE(tree.selectionIsUniform());
    select({{"Analysis"}});
    EXPECT_TRUE(tree.findAction("revertToDesign")->isEnabled());
    EXPECT_EQ(tree.contextRunName(), "A");
    QString reverted;
    // The signal is overloaded, so the QString version has to be named for connect to accept it.
    QObject::connect(&tree, qOverload<QString>(&AnalysisManager::revertToDesign),
                     [&](const QString& path) { reverted = path; });
    QDir(dir.path()).mkdir("A");
    tree.findAction("revertToDesign")->trigger();
    // The emitted path is made of the data folder, the run's folder "A" and the path attribute of
    // its Geometry element.
    EXPECT_EQ(reverted.toStdString(), QDir(dir.path()).filePath("A/geometry.kob").toStdString());
    // Two optimisations of one kind: the revert entries are there but disabled.
    QDomElement second = tree.setup()->document().createElement("Optimisation");
    second.setAttribute("name", "O2");
    tree.setup()->document().documentElement().appendChild(second);
    // The element was added straight to the document, past the model, so the model is refreshed
    // before its rows are used again.
    tree.setup()->domModel()->refresh();
    select({{"Optimisation"}});
    EXPECT_TRUE(tree.findAction("revertToDesignBeforeOptim")->isEnabled());
    // row() stops at the first match and the two runs share a tag, so it could only ever reach the
    // first one. Selecting everything and filtering by node name collects both.
    tree.selectAll();
    QModelIndexList both;
    for (const QModelIndex& i : tree.selectionModel()->selectedIndexes())
        if (DomModel::nodeFromIndex(i).nodeName() == "Optimisation")
            both << i;
    // The indexes are already copied into both, so clearing the selection does not lose them. They
    // are then selected again without the other rows.
    tree.selectionModel()->clearSelection();
    for (const QModelIndex& i : both)
        tree.selectionModel()->select(i, QItemSelectionModel::Select);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.buildContextMenu();
    EXPECT_FALSE(tree.findAction("revertToDesignBeforeOptim")->isEnabled());
    EXPECT_FALSE(tree.findAction("revertToDesignAfterOptim")->isEnabled());
}

TEST_F(ResultsTree, AmplitudeAndPhaseChoicesKeepOneChecked)
{
    QAction* pa = tree.findAction("toggleRadiationPatternAmplitude");
    QAction* pp = tree.findAction("toggleRadiationPatternPhase");
    // Amplitude is checked to begin with, so this trigger switches it off. Since one of the two
    // must stay on, phase becomes checked.
    pa->trigger();  // unchecks amplitude: phase takes over
    EXPECT_FALSE(pa->isChecked());
    EXPECT_TRUE(pp->isChecked());
    pa->trigger();  // both may be on
    EXPECT_TRUE(pa->isChecked() && pp->isChecked());

    QAction* ga = tree.findAction("toggleGenericAmplitude");
    QAction* gp = tree.findAction("toggleGenericPhase");
    gp->trigger();  // the generic pair is exclusive
    EXPECT_TRUE(gp->isChecked());
    EXPECT_FALSE(ga->isChecked());
    // Triggering the checked entry swaps the pair back. In an ordinary exclusive QActionGroup the
    // checked action would simply stay checked.
    gp->trigger();
    EXPECT_TRUE(ga->isChecked());
    EXPECT_FALSE(gp->isChecked());
}

TEST(ResultsTreeHelpers, IndexCombinationsRunTheFirstSlowest)
{
    using L = QList<QList<int>>;
    EXPECT_EQ(ResultsPlots::indexCombinations({2, 3}), (L{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    // One dimension of size zero leaves no combination at all, whatever the other sizes are.
    EXPECT_EQ(ResultsPlots::indexCombinations({2, 0}), L{});
    // No dimensions give an empty list, not a list holding one empty combination.
    EXPECT_EQ(ResultsPlots::indexCombinations({}), L{});
    EXPECT_EQ(ResultsPlots::indexCombinations({3}), (L{{0}, {1}, {2}}));
}

TEST_F(ResultsTree, AttributesAreInheritedOrTakenFromTheOutermost)
{
    const QDomElement f = DomModel::nodeFromIndex(row({"Analysis", "SubAnalysis", "Cuts", "frequency#1"})).toElement();
    // The frequency has no path of its own, so the value comes from the nearest ancestor that has
    // one, Cuts. The path "A" on the Analysis element further out is not reached.
    EXPECT_EQ(ProjectSetup::inheritedAttribute(f, "path"), "s1/cut.edi");
    // Geometry has an svg attribute, but it is a child of Analysis beside the sub-analysis and not
    // an ancestor of the frequency, so nothing is inherited from it.
    EXPECT_EQ(ProjectSetup::inheritedAttribute(f, "svg"), "");
    // SubAnalysis has the name "s1", yet the outer Analysis wins with "A".
    EXPECT_EQ(ProjectSetup::outermostAttribute(f, "name"), "A");
    EXPECT_EQ(ProjectSetup::outermostAttribute(f, "application"), "");  // the root is not asked
    // Three frequencies of one file give one entry, in selection order.
    const QStringList cuts{"Analysis", "SubAnalysis", "Cuts"};
    select({cuts + QStringList{"frequency#2"}, cuts + QStringList{"frequency#0"}});
    const QMap<QString, FrequencySelection> files = tree.plots()->selectedFrequencyFiles();
    // The key joins the run's path "A" with the file's path "s1/cut.edi". Both selected rows share
    // it, so their frequencies are gathered in a single entry.
    ASSERT_EQ(files.keys(), QStringList{"A/s1/cut.edi"});
    EXPECT_EQ(files.first().names, (QStringList{"A", "s1"}));
    // The numbers are the "i" attributes in the order of selection, 2 before 0, and are not
    // sorted.
    EXPECT_EQ(files.first().indices, (QList<int>{2, 0}));
}

TEST_F(ResultsTree, WindowsUsingFilesOfTheRunOrItsSubAnalyses)
{
    const QDomElement run = tree.setup()->findElement("A");
    QMdiSubWindow a, b, c;
    // The second window mixes a file of run B with one of run A written in other letter case. A
    // single matching file is enough, and the comparison must ignore case.
    const QList<QPair<QMdiSubWindow*, QStringList>> windows = {
        {&a, {"A/cut.edi"}}, {&b, {"B/cut.edi", "a/S1/CUT.EDI"}}, {&c, {"A/s1/other.edi"}}};
    const auto affected = ProjectSetup::windowsUsingRunFiles(windows, {run.attribute("name")});
    ASSERT_EQ(affected.size(), 2);
    EXPECT_EQ(affected[0].first, &a);
    EXPECT_EQ(affected[1].first, &b);  // a result file below the run folder counts too
}

// The data folder is placed one level down, in "data", with "x" beside it. Seen from the data
// folder, "../x" therefore names a real folder with a real file, and a deletion that followed the
// name would show up as a missing file.
TEST_F(ResultsTree, DeletionAsksAndKeepsToTheDataFolder)
{
    // A run named "../x" (from a hand-edited project file) must not reach outside the data folder.
    QDir outside(dir.path());
    outside.mkdir("data");
    outside.mkdir("x");
    QFile victim(outside.filePath("x/cut.edi"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    QDir data(outside.filePath("data"));
    data.mkpath("A/s1");
    // The third file has a name that appears nowhere in the document, to show what happens to
    // files the tree does not know.
    for (const char* f : {"A/geometry.kob", "A/s1/cut.edi", "A/user.txt"}) {
        QFile file(data.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDomDocument doc;
    // Only the name changes. The path attribute of the tolerance run remains "T".
    ASSERT_TRUE(doc.setContent(QString(kDocument).replace("name=\"T\"", "name=\"../x\"")));
    // Moves the tree from the fixture's folder to the nested one, and then loads the changed
    // document.
    tree.setup()->setProjectDirectory(data);
    tree.setup()->setDocument(doc);

    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    tree.setQuestionHandler(
        [&](const QString&, const QString& text, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            asked << text;
            return answer;
        });
    select({{"Analysis"}});
    tree.actions()->deleteAnalysis();  // "No": nothing changes
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
              "Are you sure?\n\nThis will delete all files and directories created for the selected analyses from "
              "disk!");
    EXPECT_TRUE(data.exists("A/s1/cut.edi"));
    EXPECT_FALSE(tree.setup()->findElement("A").isNull());

    answer = QMessageBox::Yes;
    // The selection is still the one made above, as the refused deletion left the document
    // untouched.
    tree.actions()->deleteAnalysis();
    EXPECT_FALSE(data.exists("A/s1/cut.edi"));
    EXPECT_FALSE(data.exists("A/geometry.kob"));
    EXPECT_FALSE(data.exists("A"));  // the run's folder goes whole, a file of any name with it
    // findElement throws for a name it cannot find, so the missing run is checked by the exception
    // and not by a null element.
    EXPECT_THROW(tree.setup()->findElement("A"), TError);

    select({{"Tolerance"}});
    tree.actions()->deleteAnalysis();
    // The file and folder outside survive, while the entry itself still leaves the document, as
    // the last check shows.
    EXPECT_TRUE(outside.exists("x/cut.edi"));
    EXPECT_TRUE(outside.exists("x"));
    EXPECT_THROW(tree.setup()->findElement("../x"), TError);
}

TEST(LevelColour, DarkerForHigherDielectricConstants)
{
    // Between 1 and 6 the brightness falls by about 33 per unit: 221 at 1, 188 at 2 and 55 at 6.
    // Outside that range it stays at the end values, so 0.5 gives the same colour as 1, and 10 the
    // same as 6.
    const struct {
        double value;
        int v;
    } cases[] = {{0.5, 221}, {1, 221}, {1.5, 205}, {2, 188}, {2.5, 171}, {3, 155},
                 {3.5, 138}, {4, 121}, {5, 88},    {6, 55},  {10, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QColor colour = levelColor(kavro::Real(c.value));
        // Only the brightness may depend on the input. Hue, saturation and opacity are the same
        // for every case.
        EXPECT_EQ(colour.spec(), QColor::Hsv);
        EXPECT_EQ(colour.hsvHue(), 150);
        EXPECT_EQ(colour.hsvSaturation(), 250);
        EXPECT_EQ(colour.value(), c.v);
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST_F(ResultsTree, CommentEditsBecomeOneUndoStep)
{
    QUndoStack stack;
    tree.setUndoStack(&stack);
    // These two comments are set directly and must not land on the undo stack: the count of 1
    // further down covers the edits made in the viewer alone.
    tree.setup()->setComment("A", "first line\nsecond <line>");
    tree.setup()->setComment("O", "optimised");
    CommentViewer* viewer = tree.commentViewer();
    ASSERT_NE(viewer, nullptr);
    tree.actions()->viewAllComments();
    EXPECT_EQ(viewer->runList()->count(), 3);  // "[All]", A and O: tolerance runs have no comment here
    EXPECT_TRUE(viewer->browser()->isReadOnly());
    const QString all = viewer->browser()->toHtml();
    // The comment is plain text shown as HTML, so its angle brackets must be escaped and its line
    // break turned into a tag. Otherwise "<line>" would be taken for markup and vanish.
    EXPECT_TRUE(all.contains("first line<br />second &lt;line&gt;")) << all.toStdString();

    viewer->showForRun(&tree, "A");
    // The view of all comments is read-only, while opening a single run makes the text editable.
    EXPECT_FALSE(viewer->browser()->isReadOnly());
    EXPECT_EQ(viewer->browser()->toPlainText(), "first line\nsecond <line>");
    viewer->browser()->setPlainText("edited A");
    // Entry 0 is "[All]", 1 is A and 2 is O. Changing the entry must keep the text typed for the
    // run that is left, which the return to entry 1 confirms.
    viewer->runList()->setCurrentIndex(2);
    viewer->browser()->setPlainText("edited O");
    viewer->runList()->setCurrentIndex(1);
    EXPECT_EQ(viewer->browser()->toPlainText(), "edited A");
    viewer->accepted();
    EXPECT_EQ(tree.setup()->comment("A"), "edited A");
    EXPECT_EQ(tree.setup()->comment("O"), "edited O");
    // Both edited comments are written by one command, so the single undo below restores the two
    // of them together.
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(tree.setup()->comment("A"), "first line\nsecond <line>");
    EXPECT_EQ(tree.setup()->comment("O"), "optimised");

    // Cancel keeps the document as it was.
    viewer->showForRun(&tree, "O");
    viewer->browser()->setPlainText("discarded");
    viewer->reject();
    EXPECT_EQ(tree.setup()->comment("O"), "optimised");
    // QUndoStack::count includes commands that have been undone, so the 1 is still the edit taken
    // back above.
    EXPECT_EQ(stack.count(), 1);
}

TEST(SummaryCurve, PointsAreAppendedInPlace)
{
    CompositeCurve empty;
    EXPECT_EQ(empty.curve, nullptr);
    EXPECT_TRUE(empty.x.empty() && empty.y.empty());

    // The plot is declared before the record and so outlives it. The curve can then detach itself
    // from a plot that still exists when the record is destroyed.
    QwtPlot plot;
    auto record = std::make_unique<CompositeCurve>();
    record->curve = new QwtPlotCurve("residual");
    record->curve->attach(&plot);
    record->appendPoint(1, 0.5);
    record->appendPoint(2, 0.25);
    ASSERT_EQ(record->curve->dataSize(), 2u);
    EXPECT_EQ(record->curve->sample(1), QPointF(2, 0.25));
    EXPECT_EQ(record->curve->data()->sample(0), QPointF(1, 0.5));
    // setValues replaces the points instead of adding to them: after two appended points the curve
    // holds 3, not 5.
    record->setValues({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(record->curve->dataSize(), 3u);
    record.reset();  // deleting the record takes its curve off the plot
    EXPECT_TRUE(plot.itemList().isEmpty());
}

TEST_F(ResultsTree, SummariesOpenAsTextWindows)
{
    QDir data(dir.path());
    data.mkpath("T");
    data.mkpath("O");
    // The first file name comes from the document's tolerance_statistics attribute. The second
    // does not occur in the document, so the program has to know it by itself. Each file is closed
    // at the end of its loop pass, which puts the text on disk before the actions read it.
    for (const auto& [name, text] : {std::pair{"T/stat.txt", "mean 1.0"}, std::pair{"O/optim_summary.osm", "best"}}) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Several rows: only the tolerance run has statistics.
    select({{"Tolerance"}, {"Optimisation"}});
    // Two rows are selected, but only one window may open. A second one would raise the count
    // checked below and shift the order of the windows.
    tree.findAction("showToleranceAnalysisSummary")->trigger();
    select({{"Optimisation"}});
    tree.findAction("showOptimisationSummary")->trigger();
    const QList<QMdiSubWindow*> windows = viewer.subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* tolerance = qobject_cast<OptimisationSummary*>(windows[0]->widget());
    auto* optimisation = qobject_cast<OptimisationSummary*>(windows[1]->widget());
    // Both casts must succeed before the pointers are used, as a window with another kind of
    // widget would give null.
    ASSERT_TRUE(tolerance && optimisation);
    EXPECT_EQ(tolerance->toPlainText(), "mean 1.0");
    EXPECT_TRUE(tolerance->windowTitle().endsWith("Tolerance analysis results: " + data.absoluteFilePath("T/stat.txt")))
        << tolerance->windowTitle().toStdString();
    EXPECT_EQ(optimisation->toPlainText(), "best");
}

TEST(RunFiles, ResultPathsStayInsideTheRunFolder)
{
    QTemporaryDir dir;
    QDir run(dir.path());
    run.mkpath("A/horn1");
    // The folder is created first because QDir::cd fails on a folder that does not exist and would
    // leave run pointing at the parent.
    run.cd("A");
    const struct {
        const char* file;
        const char* expected;  // relative to the run folder; nullptr: refused
    } cases[] = {
        {"A/horn1/grid.edi", "horn1/grid.edi"},
        {"a/horn1/grid.edi", "horn1/grid.edi"},              // the run name in another letter case
        {"horn1/A/grid.edi", "horn1/A/grid.edi"},            // only a leading run name is the run folder
        {"A/horn1/A_aperture.edi", "horn1/A_aperture.edi"},  // nor is the name inside a file name
        {"A/../B/grid.edi", nullptr},
        {"A/horn1/../../../x.edi", nullptr},
        {"/etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = fileInRun(run, "A", c.file);
        EXPECT_EQ(target.toStdString(), c.expected ? run.absoluteFilePath(c.expected).toStdString() : std::string());
    }
}

// run_window_edges_test.cpp — the windows a run's results open from the results tree of zoral, with
// the real zoral-analysis on a run of the example horn: a pattern window shows every legend entry
// whole at its opening size (its picture kept); a plot of a run's EDI file the reader refuses
// leaves no window and the project unmodified, and its message names the file and the reader's
// line, column and reason; a horn drawing nested deeper than any drawing is refused with its file
// and reason instead of ending the program.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "ProjectSetup.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app/app_example_fixture.h"
#include "gui_test_support.h"
#include "result3d_support.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <QDirIterator>
#include <QDomElement>
#include <QFile>
#include <QMdiSubWindow>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <fstream>

using namespace zoral::app;
using namespace zoral::analysis;
using namespace zoral::plot;

namespace {

const QString kRun = "Analysis_0001";
const QStringList kFrequencies = {"14 GHz", "15 GHz", "16 GHz"};

class RunWindows : public app_test::ExampleOpen {
protected:
    static void SetUpTestSuite()
    {
        s_run = new QTemporaryDir;
        s_status = result3d::runExampleHorn(s_run->path(), kRun);
    }
    static void TearDownTestSuite() { delete s_run; }

    void SetUp() override
    {
        ASSERT_EQ(s_status, 0) << "zoral-analysis did not run the example";
        gui_test::userMessages().clear();
        project = app_test::copyExampleProject(dir.path());
        const QDir data(project + "_data");
        ASSERT_TRUE(data.mkpath(kRun));
        QDirIterator files(QDir(s_run->path()).filePath(kRun), QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            ASSERT_TRUE(QFile::copy(file, data.filePath(kRun + "/" + QFileInfo(file).fileName())));
        }
        runFolder = data.filePath(kRun);
    }

    // The example project in a shown zoral, with the run's results in the tree as a run of the
    // analysis horn1 registers them.
    void openWithRun(ZoralGUI& gui)
    {
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        AnalysisManager* tree = gui.results().resultsTree();
        const QDir run(runFolder);
        tree->setup()->addAnalysis(kRun);
        tree->setup()->addSubAnalysis(kRun, "horn1");
        tree->setup()->registerGeometry(kRun, run.filePath("geometry.kob"), run.filePath("geometry.svg"));
        const QStringList sub = {kRun, "horn1"};
        tree->setup()->registerReturnLoss(sub, run.filePath("horn1.edi"));
        tree->setup()->registerCuts(sub, run.filePath("pattern.edi"), kFrequencies);
        gui.proxy()->customizeDirectory(QDir(project + "_data").absolutePath().toStdString());
        // The run is registered as the program registers one: a saved, unmodified project.
        gui.form().action(ActionId::Save)->trigger();
        ASSERT_TRUE(gui.project()->isClean());
        gui.tabWidget()->setCurrentIndex(kTabResults);
        app_test::settleEvents();
    }

    static QModelIndex findRow(QAbstractItemModel* model, const QModelIndex& parent, const QString& parentTag,
                               const QString& tag, const QString& i = {})
    {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex c = model->index(r, 0, parent);
            const QDomElement e = DomModel::nodeFromIndex(c).toElement();
            if (e.tagName() == tag && (parentTag.isEmpty() || e.parentNode().nodeName() == parentTag) &&
                (i.isEmpty() || e.attribute("i") == i))
                return c;
            const QModelIndex below = findRow(model, c, parentTag, tag, i);
            if (below.isValid())
                return below;
        }
        return {};
    }

    // Selects the row as a click does and runs the entry of its context menu (the default one
    // when no slot is named).
    static void runEntry(AnalysisManager* tree, const QModelIndex& row, const char* slot = nullptr)
    {
        ASSERT_TRUE(row.isValid());
        tree->selectionModel()->clearSelection();
        tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        tree->analyseSelection(tree->selectionModel()->selectedIndexes());
        tree->buildContextMenu();
        QAction* entry = slot ? tree->findAction(slot) : tree->contextMenu().defaultAction();
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        entry->trigger();
        app_test::settleEvents();
    }

    static QList<QWidget*> windows(ZoralGUI& gui)
    {
        QList<QWidget*> list;
        for (QMdiSubWindow* s : gui.results().resultsTree()->analysisViewer()->subWindowList())
            list << s->widget();
        return list;
    }

    static QString windowTitles(ZoralGUI& gui)
    {
        QStringList titles;
        for (QWidget* w : windows(gui))
            titles << w->windowTitle();
        return titles.join(" | ");
    }

    static QString messages()
    {
        QStringList all;
        for (const auto& m : gui_test::userMessages())
            all << m.title + ": " + m.text;
        return all.join("\n---\n");
    }

    static QTemporaryDir* s_run;
    static int s_status;
    QString project, runFolder;
};

QTemporaryDir* RunWindows::s_run = nullptr;
int RunWindows::s_status = -1;

}  // namespace

// "Plot all selected patterns" on the run's cuts: the window as it opens shows each legend entry
// whole (the text that tells a co-polar from a cross-polar curve comes last), inside the window.
TEST_F(RunWindows, APatternWindowShowsEveryLegendEntryWholeAtItsOpeningSize)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openWithRun(gui);
    if (HasFatalFailure())
        return;
    runEntry(gui.results().resultsTree(), findRow(gui.results().resultsTree()->model(), {}, "Cuts", "frequency", "1"));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(windows(gui).size(), 1) << messages().toStdString();
    auto* window = qobject_cast<PlotWidget*>(windows(gui)[0]);
    ASSERT_TRUE(window);
    app_test::settleEvents();
    ASSERT_GE(window->curves().size(), 2);
    QwtLegend* legend = window->legendWidget();
    ASSERT_TRUE(legend && legend->isVisible());
    EXPECT_LE(legend->geometry().right(), window->width()) << "the legend reaches out of the window";
    QStringList titles;
    for (PlotCurve* curve : window->curves()) {
        auto* label = qobject_cast<QwtLegendLabel*>(legend->legendWidget(window->itemToInfo(curve)));
        ASSERT_TRUE(label) << curve->title().text().toStdString();
        titles << label->data().title().text();
        // The entry is as wide as its text needs, and lies inside the legend's visible part.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->data().title().text().toStdString();
        const QPoint right = label->mapTo(legend, QPoint(label->sizeHint().width() - 1, 0));
        EXPECT_LE(right.x(), legend->contentsRect().right()) << label->data().title().text().toStdString();
    }
    // The entries differ in their last words: co-polar and cross-polar of each cut.
    EXPECT_EQ(titles.removeDuplicates(), 0) << titles.join(" | ").toStdString();
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(window->parentWidget()->grab().save(QString(SCREENSHOT_DIR) + "/pattern_window_opening_size.png"));
    EXPECT_TRUE(gui_test::userMessages().empty()) << messages().toStdString();
}

// The run's pattern file damaged after the run: the plot leaves no window, the project stays
// unmodified, and one message names the file and the reader's line, column and reason.
TEST_F(RunWindows, AFailedPlotOfARunsFileLeavesNoWindowAndTheProjectUnmodified)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openWithRun(gui);
    if (HasFatalFailure())
        return;
    const QString file = runFolder + "/pattern.edi";
    // The Header element is never closed: the end tag on line 4 is not its own.
    std::ofstream(file.toStdString(), std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<EDIFile xmlns=\"urn:zoral:edi\">\n<Header>\n</EDIFile>\n";
    runEntry(gui.results().resultsTree(), findRow(gui.results().resultsTree()->model(), {}, "Cuts", "frequency", "1"));
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(windows(gui).isEmpty()) << windowTitles(gui).toStdString();
    EXPECT_TRUE(gui.project()->isClean());
    ASSERT_EQ(gui_test::userMessages().size(), 1u) << messages().toStdString();
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL EDI access");
    EXPECT_EQ(gui_test::userMessages()[0].text.toStdString(),
              ("Could not open file:\n\n" + file +
               "\n\nEDI description:\nI/O format or XML parsing specific error.\n"
               "XML parse error at line 4, column 3: mismatched tag")
                  .toStdString());
}

// A horn drawing nested far deeper than any drawing: "Plot horn geometry" tells the user the file
// and why, opens no window and leaves the project unmodified; the program goes on.
TEST_F(RunWindows, ADeepHornDrawingIsRefusedWithItsFileAndReason)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openWithRun(gui);
    if (HasFatalFailure())
        return;
    const QString file = runFolder + "/geometry.svg";
    {
        std::ofstream out(file.toStdString(), std::ios::trunc);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">\n";
        for (int i = 0; i < 200000; ++i)
            out << "<g>\n";
        for (int i = 0; i < 200000; ++i)
            out << "</g>";
        out << "</svg>\n";
    }
    runEntry(gui.results().resultsTree(), findRow(gui.results().resultsTree()->model(), {}, {}, "Geometry"),
             "performPlotGeometry");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(windows(gui).isEmpty()) << windowTitles(gui).toStdString();
    EXPECT_TRUE(gui.project()->isClean());
    ASSERT_EQ(gui_test::userMessages().size(), 1u) << messages().toStdString();
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    // The svg element is level 1: the 256th g, on line 257, is the first level too deep; the reader
    // names the place where that element's start tag ends.
    EXPECT_EQ(gui_test::userMessages()[0].text.toStdString(),
              ("The drawing " + file + " is not shown: it is XML nested deeper than 256 levels (line 257, column 3).")
                  .toStdString());
    // A plain drawing in its place opens as before.
    std::ofstream(file.toStdString(), std::ios::trunc)
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
           "<path fill=\"none\" stroke=\"green\" d=\"M 0,25 L 100,25\"/></svg>\n";
    gui_test::userMessages().clear();
    runEntry(gui.results().resultsTree(), findRow(gui.results().resultsTree()->model(), {}, {}, "Geometry"),
             "performPlotGeometry");
    EXPECT_EQ(windows(gui).size(), 1) << windowTitles(gui).toStdString();
    EXPECT_TRUE(gui_test::userMessages().empty()) << messages().toStdString();
}

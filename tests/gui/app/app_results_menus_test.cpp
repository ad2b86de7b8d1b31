// app_results_menus_test.cpp — the results tree's context menus as a person meets them in the main
// window: the example project analysed by the real zoral-analysis, then every row of the tree
// clicked and right-clicked with the mouse. Each kind of row offers its whole menu (entries in
// order, separators, which entry is the default) or none; selections of several rows keep to one
// kind; the revert entries ask for one run; a double click performs the row's default.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "CommentViewer.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "edi_flat.h"
#include "gui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

// The sizes of the domains of the file's radiation pattern (frequency, θ, φ, component), read
// straight through the EDI library.
std::vector<int> patternSizes(const QString& file)
{
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return {};
    const QString xml = QString::fromUtf8(text.readAll());
    const int at = xml.indexOf("Field:RadiationPattern");
    if (at < 0)
        return {};
    const int start = xml.lastIndexOf("<Variable Name=\"", at) + 16;
    const std::string var = xml.mid(start, xml.indexOf('"', start) - start).toStdString();
    const std::string path = file.toStdString();
    int handle = 0;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return {};
    int rank = 8;
    std::vector<int> sizes(8, 0);
    if (edi_get_sizes(&handle, var.data(), &rank, sizes.data(), static_cast<int>(var.size())) < 0)
        rank = 0;
    sizes.resize(static_cast<std::size_t>(std::max(rank, 0)));
    edi_discard_file(&handle);
    return sizes;
}

QByteArray contentsOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString tagOf(const QModelIndex& row) { return analysis::DomModel::nodeFromIndex(row).nodeName(); }
QString parentTagOf(const QModelIndex& row) { return analysis::DomModel::nodeFromIndex(row).parentNode().nodeName(); }

// Every row of the tree, depth first in tree order.
QModelIndexList allRows(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QModelIndexList rows;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        rows << row << allRows(model, row);
    }
    return rows;
}

// What a right click shows: nothing, or the entries in order ("-" for a separator, a disabled
// entry in brackets) and the default entry's text.
struct Menu {
    bool shown = false;
    QStringList entries;
    QString defaultEntry;
};

// The menus of the Parts' tables for the kinds an analysed example shows, keyed by the row's tag
// and, where the tag alone does not decide, its parent's tag ("tag<parent").
const QMap<QString, QPair<QStringList, QString>>& expectedMenus()
{
    static const QMap<QString, QPair<QStringList, QString>> menus = {
        {"Analysis",
         {{"Revert to this design...", "-", "Edit comments...", "View all comments...", "-", "Delete..."},
          "Edit comments..."}},
        {"Geometry", {{"Plot horn geometry"}, "Plot horn geometry"}},
        {"Return_Loss", {{"Plot selected return loss", "Specify return loss range..."}, "Plot selected return loss"}},
        {"Cuts",
         {{"Specify plot patterns...", "-", "Plot amplitude", "Plot phase", "-", "Recalculate cuts...", "-",
           "Plot &Pattern Cut From File..."},
          "Specify plot patterns..."}},
        {"frequency<Cuts",
         {{"Plot all selected patterns", "-", "Plot amplitude", "Plot phase"}, "Plot all selected patterns"}},
        {"Efficiency",
         {{"Plot selected aperture efficiency", "Specify aperture efficiency range..."},
          "Plot selected aperture efficiency"}},
        {"On_Axis_Directivity",
         {{"Plot selected on axis directivity", "Specify on axis directivity range..."},
          "Plot selected on axis directivity"}},
        {"Max_CXP_Level",
         {{"Plot selected maximum cx-polar level", "Specify cx-polar level range..."},
          "Plot selected maximum cx-polar level"}},
        {"Max_CXP_Direction",
         {{"Plot selected direction of maximum cx-polar level", "Specify direction of cx-polar level range..."},
          "Plot selected direction of maximum cx-polar level"}},
        {"TL_Level_Maximum",
         {{"Plot selected level of tracking lobe maximum", "Specify level of tracking lobe maximum range..."},
          "Plot selected level of tracking lobe maximum"}},
        {"TL_Direction_Maximum",
         {{"Plot selected direction of tracking lobe maximum", "Specify direction of tracking lobe maximum range..."},
          "Plot selected direction of tracking lobe maximum"}},
        {"Beam_Widths", {{"Specify half beam widths..."}, "Specify half beam widths..."}},
        {"Phase_Centers", {{"Specify phase centers..."}, "Specify phase centers..."}},
        {"Ohmic_Loss", {{"Plot selected ohmic loss", "Specify ohmic loss range..."}, "Plot selected ohmic loss"}},
        {"S11_EH",
         {{"Plot TE11 to TM11 reflection coefficient", "Specify TE11 to TM11 reflection coefficient...", "-",
           "Plot amplitude", "Plot phase"},
          "Plot TE11 to TM11 reflection coefficient"}},
        {"Reflection_Coefficient_Throat",
         {{"Specify reflection coefficient at throat...", "-", "Plot amplitude", "Plot phase"},
          "Specify reflection coefficient at throat..."}},
        {"frequency<Reflection_Coefficient_Throat",
         {{"Plot selected reflection coefficients at throat", "-", "Plot amplitude", "Plot phase"},
          "Plot selected reflection coefficients at throat"}},
        {"Transmission_Coefficients",
         {{"Specify transmission coefficient...", "-", "Plot amplitude", "Plot phase"},
          "Specify transmission coefficient..."}},
        {"frequency<Transmission_Coefficients",
         {{"Plot selected transmission coefficients", "-", "Plot amplitude", "Plot phase"},
          "Plot selected transmission coefficients"}},
        {"frequency<Aperture_Modal_Spectra",
         {{"-", "Plot selected aperture modal spectra"}, "Plot selected aperture modal spectra"}},
        {"Aperture_Fields",
         {{"Specify aperture field...", "-", "Plot amplitude", "Plot phase"}, "Specify aperture field..."}},
        {"frequency<Aperture_Fields",
         {{"-", "Plot selected aperture fields", "Specify aperture field...", "-", "Plot amplitude", "Plot phase"},
          "Plot selected aperture fields"}},
        {"Grid", {{"Plot pattern in uv-Grid..."}, "Plot pattern in uv-Grid..."}},
        {"frequency<Grid",
         {{"Plot selected pattern in uv-Grid", "-", "Plot amplitude", "Plot phase"},
          "Plot selected pattern in uv-Grid"}},
        {"frequency<Surface_Currents", {{"Plot surface currents"}, "Plot surface currents"}},
        {"frequency<Field_Inside_Horn", {{"Plot field inside horn"}, "Plot field inside horn"}},
        {"frequency<Radiation_Pattern_3D", {{"Plot radiation patterns"}, "Plot radiation patterns"}},
        // An expanded sub-analysis (the whole tree is expanded) collapses by default.
        {"SubAnalysis", {{"Export SWE...", "Expand below", "Collapse below"}, "Collapse below"}},
        // Accepted kinds whose menu is empty: shown, with nothing in it.
        {"Aperture_Modal_Spectra", {{}, {}}},
        {"Radiation_Pattern_3D", {{}, {}}},
    };
    return menus;
}

// The kinds that offer no menu at all: the groups and run parts that no table names.
const QStringList kNoMenu = {
    "Additional_Data",     "B_Beam_Parameters_Frequency", "B_Radiation_Patterns", "B_Horn_Data_Frequency",
    "B_Horn_Data_Modules", "B_Surface_Currents",          "Surface_Currents",     "Field_Inside_Horn"};

struct ResultsMenus : ExampleOpen {
    ResultsMenus() { gui_test::userMessages().clear(); }

    // Analysis > Analyse Horn, OK in the launcher, OK in the progress dialog at the run's end.
    void analyse(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
        bool closed = false, failed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || (!ok->isEnabled() && !progress.failed()))
                return;
            closed = true;
            failed = progress.failed();
            (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        ASSERT_TRUE(closed) << "the progress dialog never showed the end of its run";
        ASSERT_FALSE(failed) << text(messageTexts());
    }

    void showOnResults(ZoralGUI& gui)
    {
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        gui.tabWidget()->setCurrentIndex(kTabResults);
        tree(gui).expandAll();
        settle();
    }

    QPoint pointOf(ZoralGUI& gui, const QModelIndex& row)
    {
        tree(gui).scrollTo(row);
        settle();
        return tree(gui).visualRect(row).center();
    }

    // A left click on the row (with Ctrl it joins the selection).
    void click(ZoralGUI& gui, const QModelIndex& row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(tree(gui).viewport(), Qt::LeftButton, modifiers, pointOf(gui, row));
        settle();
    }

    // The right button released over the row, as the tree's menu comes: what it shows.
    Menu rightClick(ZoralGUI& gui, const QModelIndex& row)
    {
        analysis::AnalysisManager& results = tree(gui);
        results.contextMenu().hide();
        const QPoint p = pointOf(gui, row);
        QMouseEvent release(QEvent::MouseButtonRelease, p, results.viewport()->mapToGlobal(p), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(results.viewport(), &release);
        settle();
        Menu menu;
        menu.shown = results.contextMenu().isVisible();
        if (menu.shown) {
            for (QAction* a : results.contextMenu().actions()) {
                const QString entry = a->isSeparator() ? QString("-") : a->text();
                menu.entries << (a->isEnabled() ? entry : "[" + entry + "]");
            }
            if (QAction* d = results.contextMenu().defaultAction())
                menu.defaultEntry = d->text();
        }
        results.contextMenu().hide();
        settle();
        return menu;
    }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }

    // The entry of the row's menu chosen, as a right click and a click on the entry choose it.
    void choose(ZoralGUI& gui, const QModelIndex& row, const QString& entry)
    {
        const Menu menu = rightClick(gui, row);
        EXPECT_TRUE(menu.entries.contains(entry)) << text(menu.entries);
        for (QAction* a : tree(gui).contextMenu().actions())
            if (a->text() == entry) {
                a->trigger();
                break;
            }
        settle();
    }

    int windows(ZoralGUI& gui) { return static_cast<int>(tree(gui).analysisViewer()->subWindowList().size()); }

    // The name of the sub-analysis the row stands under.
    static QString subAnalysisOf(const QModelIndex& row)
    {
        QDomNode above = analysis::DomModel::nodeFromIndex(row);
        while (!above.isNull() && above.nodeName() != "SubAnalysis")
            above = above.parentNode();
        return above.toElement().attribute("name");
    }
};

// Counts the progress dialogs of the computations on first use and ends each at its end: OK after
// a computation, Cancel after a failure, whose text it keeps.
struct FirstUseRuns {
    int runs = 0, failures = 0;
    QString failure;
    ModalAnswers answers;
    FirstUseRuns()
    {
        answers.every<analysis::ProgressReport>([this](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (!ok->isEnabled() && !progress.failed())
                return;
            if (progress.isVisible()) {
                ++runs;
                if (progress.failed()) {
                    ++failures;
                    failure = progress.errorText();
                }
                (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
            }
        });
    }
    void clear()
    {
        runs = failures = 0;
        failure.clear();
    }
};

}  // namespace

// Every row of an analysed run, selected alone with a click and right-clicked: the kinds of the
// menu tables show their whole menu with its default entry, the other kinds show none.
TEST_F(ResultsMenus, EveryRowOfAnAnalysedRunOffersItsKindsMenu)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QStringList kindsSeen, faults;
    for (const QModelIndex& row : allRows(tree(gui).model())) {
        const QString tag = tagOf(row);
        const QString key = expectedMenus().contains(tag + "<" + parentTagOf(row)) ? tag + "<" + parentTagOf(row) : tag;
        if (!kindsSeen.contains(key))
            kindsSeen << key;
        click(gui, row);
        const Menu menu = rightClick(gui, row);
        const QString what = key + " (" + tree(gui).model()->data(row).toString() + ")";
        if (expectedMenus().contains(key)) {
            const auto& [entries, defaultEntry] = expectedMenus().value(key);
            if (!menu.shown)
                faults << what + ": no menu";
            else if (menu.entries != entries || menu.defaultEntry != defaultEntry)
                faults << what + ": " + menu.entries.join(" | ") + " (default " + menu.defaultEntry + ")";
        } else if (kNoMenu.contains(tag) || tag == "frequency") {
            if (menu.shown)
                faults << what + ": a menu " + menu.entries.join(" | ");
        } else {
            faults << what + ": a kind this test does not know";
        }
    }
    EXPECT_TRUE(faults.empty()) << text(faults);
    // The example's run holds every kind of result the tables name but the optimisation's and the
    // tolerance study's.
    for (const char* kind : {"Analysis",
                             "Geometry",
                             "SubAnalysis",
                             "Return_Loss",
                             "Cuts",
                             "frequency<Cuts",
                             "Efficiency",
                             "On_Axis_Directivity",
                             "Max_CXP_Level",
                             "Max_CXP_Direction",
                             "Beam_Widths",
                             "Phase_Centers",
                             "Radiation_Pattern_3D",
                             "frequency<Radiation_Pattern_3D",
                             "Grid",
                             "frequency<Grid",
                             "Ohmic_Loss",
                             "S11_EH",
                             "Reflection_Coefficient_Throat",
                             "frequency<Reflection_Coefficient_Throat",
                             "Transmission_Coefficients",
                             "frequency<Transmission_Coefficients",
                             "frequency<Surface_Currents",
                             "frequency<Field_Inside_Horn",
                             "Aperture_Modal_Spectra",
                             "frequency<Aperture_Modal_Spectra",
                             "Aperture_Fields",
                             "frequency<Aperture_Fields"})
        EXPECT_TRUE(kindsSeen.contains(kind)) << kind << " not in the tree:\n" << text(kindsSeen);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Two pattern frequencies of one cut chosen with Ctrl-click share the pattern menu; adding a row of
// another kind leaves no menu, and a double click on that mixed selection does nothing.
TEST_F(ResultsMenus, SeveralRowsShareAMenuOnlyWhenTheyAreOfOneKind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndexList frequencies, others;
    for (const QModelIndex& row : allRows(tree(gui).model())) {
        if (tagOf(row) == "frequency" && parentTagOf(row) == "Cuts")
            frequencies << row;
        else if (tagOf(row) == "Return_Loss")
            others << row;
    }
    ASSERT_GE(frequencies.size(), 2);
    ASSERT_FALSE(others.empty());

    click(gui, frequencies[0]);
    click(gui, frequencies[1], Qt::ControlModifier);
    ASSERT_EQ(tree(gui).selectionModel()->selectedRows().size(), 2);
    Menu menu = rightClick(gui, frequencies[1]);
    EXPECT_TRUE(menu.shown);
    EXPECT_EQ(menu.entries, (QStringList{"Plot all selected patterns", "-", "Plot amplitude", "Plot phase"}));
    EXPECT_EQ(menu.defaultEntry, "Plot all selected patterns");

    click(gui, others[0], Qt::ControlModifier);
    ASSERT_EQ(tree(gui).selectionModel()->selectedRows().size(), 3);
    menu = rightClick(gui, others[0]);
    EXPECT_FALSE(menu.shown) << text(menu.entries);
    const int windows = tree(gui).analysisViewer()->subWindowList().size();
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(gui, others[0]));
    settle();
    EXPECT_EQ(tree(gui).analysisViewer()->subWindowList().size(), windows);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Two runs: with both selected their menu holds "Revert to this design..." disabled; with one it is
// enabled. A run with a comment and the other without keep the same menu.
TEST_F(ResultsMenus, RevertAsksForExactlyOneRun)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndexList runs;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "Analysis")
            runs << row;
    ASSERT_EQ(runs.size(), 2);
    tree(gui).collapseAll();
    settle();

    click(gui, runs[0]);
    Menu menu = rightClick(gui, runs[0]);
    EXPECT_EQ(menu.entries, (QStringList{"Revert to this design...", "-", "Edit comments...", "View all comments...",
                                         "-", "Delete..."}));
    click(gui, runs[1], Qt::ControlModifier);
    ASSERT_EQ(tree(gui).selectionModel()->selectedRows().size(), 2);
    menu = rightClick(gui, runs[1]);
    EXPECT_EQ(menu.entries, (QStringList{"[Revert to this design...]", "-", "Edit comments...", "View all comments...",
                                         "-", "Delete..."}));
    EXPECT_EQ(menu.defaultEntry, "Edit comments...");
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// A double click on a sub-analysis performs its default: an expanded one collapses (the rows below
// keep their own state), a collapsed one expands with everything below it. The menu's default
// follows.
TEST_F(ResultsMenus, ADoubleClickOnASubAnalysisCollapsesOrExpandsEverythingBelow)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndex sub;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "SubAnalysis" && tree(gui).model()->rowCount(row) > 0)
            sub = row;
    ASSERT_TRUE(sub.isValid());
    QModelIndexList below = allRows(tree(gui).model(), sub);
    below.erase(std::remove_if(below.begin(), below.end(),
                               [&](const QModelIndex& r) { return tree(gui).model()->rowCount(r) == 0; }),
                below.end());
    ASSERT_FALSE(below.empty());
    const auto expandedBelow = [&] {
        int n = 0;
        for (const QModelIndex& r : below)
            n += tree(gui).isExpanded(r);
        return n;
    };
    ASSERT_TRUE(tree(gui).isExpanded(sub));
    ASSERT_EQ(expandedBelow(), below.size());

    click(gui, sub);
    EXPECT_EQ(rightClick(gui, sub).defaultEntry, "Collapse below");
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, sub));
    settle();
    EXPECT_FALSE(tree(gui).isExpanded(sub));
    EXPECT_EQ(expandedBelow(), below.size()) << "collapsing touches the sub-analysis alone";

    // Everything below collapsed by hand, then the double click expands it all again.
    for (const QModelIndex& r : below)
        tree(gui).collapse(r);
    settle();
    EXPECT_EQ(rightClick(gui, sub).defaultEntry, "Expand below");
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, sub));
    settle();
    EXPECT_TRUE(tree(gui).isExpanded(sub));
    EXPECT_EQ(expandedBelow(), below.size());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Each row names its kind in words and tells in its tool tip what a click does; the two rows whose
// tip promises a double click keep the promise: the run's geometry opens as a drawing, a pattern
// frequency as a plot of its cuts.
TEST_F(ResultsMenus, RowsReadAsTheirKindAndADoubleClickOpensWhatTheirTipPromises)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    const QMap<QString, QString> words = {
        {"Cuts", "Pattern Cuts"},
        {"Return_Loss", "Return Loss"},
        {"Efficiency", "Aperture Efficiency"},
        {"On_Axis_Directivity", "On-axis Directivity"},
        {"Max_CXP_Level", "Maximum cx-polar Level"},
        {"Max_CXP_Direction", "Direction of Maximum cx-polar Level"},
        {"Beam_Widths", "Half Beam Widths"},
        {"Phase_Centers", "Best-Fit Phase Centers"},
        {"Ohmic_Loss", "Ohmic Loss"},
        {"S11_EH", "Reflection Coefficient at Throat"},
        {"Reflection_Coefficient_Throat", "Reflection Coefficient at Throat"},
        {"Transmission_Coefficients", "Transmission Coefficient from Aperture"},
        {"Aperture_Modal_Spectra", "Aperture Modal Spectra"},
        {"Aperture_Fields", "Aperture Fields"},
        {"Grid", "uv-grid"},
        {"Surface_Currents", "3D-view"},
        {"Radiation_Pattern_3D", "3D-view"},
        {"Field_Inside_Horn", "Field Inside Horn"},
        {"Additional_Data", "Additional Data"},
        {"B_Beam_Parameters_Frequency", "Beam Parameters vs. Frequency"},
        {"B_Horn_Data_Frequency", "Horn Data vs. Frequency"},
        {"B_Horn_Data_Modules", "Horn Data vs. Horn Modules Analysed"},
        {"B_Radiation_Patterns", "Radiation Patterns"},
        {"B_Surface_Currents", "Surface Currents"},
        {"Geometry", "Geometry"},
    };
    const QAbstractItemModel* model = tree(gui).model();
    QStringList faults;
    QModelIndex geometry, pattern;
    for (const QModelIndex& row : allRows(model)) {
        const QDomElement e = analysis::DomModel::nodeFromIndex(row).toElement();
        const QString tag = e.tagName();
        QString shown;
        if (tag == "Analysis" || tag == "SubAnalysis")
            shown = e.attribute("name");
        else if (tag == "frequency")
            shown = e.attribute("f");
        else if (words.contains(tag))
            shown = words.value(tag);
        else
            faults << tag + ": a kind this test does not know";
        const QString tip = tag == "frequency"  ? "Double-click for pattern"
                            : tag == "Geometry" ? "Double-click for plot of geometry"
                                                : "Right-click for more options";
        if (model->data(row).toString() != shown || model->data(row, Qt::ToolTipRole).toString() != tip)
            faults << tag + ": " + model->data(row).toString() + " / " + model->data(row, Qt::ToolTipRole).toString();
        if (tag == "Geometry")
            geometry = row;
        if (tag == "frequency" && e.parentNode().nodeName() == "Cuts" && !pattern.isValid())
            pattern = row;
    }
    EXPECT_TRUE(faults.empty()) << text(faults);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
    ASSERT_TRUE(geometry.isValid());
    ASSERT_TRUE(pattern.isValid());

    const auto titles = [&] {
        QStringList list;
        for (QMdiSubWindow* s : tree(gui).analysisViewer()->subWindowList())
            list << s->windowTitle();
        return list;
    };
    ASSERT_TRUE(titles().isEmpty()) << text(titles());
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, geometry));
    settle();
    ASSERT_EQ(titles().size(), 1) << text(titles());
    EXPECT_TRUE(titles()[0].contains("Horn geometry - Analysis_0001")) << text(titles());

    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, pattern));
    settle();
    ASSERT_EQ(titles().size(), 2) << text(titles());
    QMdiSubWindow* plot = tree(gui).analysisViewer()->subWindowList().last();
    EXPECT_TRUE(qobject_cast<plot::PlotWidget*>(plot->widget())) << text(titles());
    EXPECT_TRUE(plot->windowTitle().contains("Analysis_0001")) << text(titles());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// "Recalculate cuts..." on the run's pattern cuts: the dialog shows the sampling the launcher gave
// the cut (θ from 0 to 180 in 361 points, φ from 0 to 90 in 3 for a linear polarisation); Cancel
// leaves the run's files as they were; OK with five φ planes lets zoral-analysis evaluate the cut
// again into the run's file, which then holds five planes, and the run's object file keeps the new
// sampling, so that a second opening shows it.
TEST_F(ResultsMenus, RecalculateCutsFromTheCutsRowResamplesTheRunsPatternFile)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndex cuts;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "Cuts")
            cuts = row;
    ASSERT_TRUE(cuts.isValid());
    const QDir run(tree(gui).setup()->projectSubDir("Analysis_0001"));
    const QString sub = analysis::DomModel::nodeFromIndex(cuts).parentNode().toElement().attribute("name");
    ASSERT_FALSE(sub.isEmpty());
    const QString cutFile = run.filePath(sub + "/cut.edi"), objects = run.filePath("geometry.kob");
    ASSERT_EQ(patternSizes(cutFile), (std::vector<int>{3, 361, 3, 2}));
    const QByteArray storedObjects = contentsOf(objects);
    ASSERT_FALSE(storedObjects.isEmpty());

    struct Shown {
        QString title;
        QStringList labels;
        double thetaStart = -1, thetaEnd = -1, phiStart = -1, phiEnd = -1;
        int thetaN = -1, phiN = -1, thetaMax = -1;
    };
    const auto choose = [&](std::function<void(analysis::CalculateCuts&)> answer) {
        Shown shown;
        ModalAnswers answers;
        answers.once<analysis::CalculateCuts>([&, answer](analysis::CalculateCuts& dialog) {
            shown.title = dialog.windowTitle();
            for (const char* name : {"label_39", "label_37", "label_34", "label_36", "label_38", "label_35"})
                shown.labels << dialog.findChild<QLabel*>(name)->text();
            shown.thetaStart = dialog.findChild<QDoubleSpinBox*>("thetaStart")->value();
            shown.thetaEnd = dialog.findChild<QDoubleSpinBox*>("thetaEnd")->value();
            shown.thetaN = dialog.findChild<QSpinBox*>("thetaN")->value();
            shown.thetaMax = dialog.findChild<QSpinBox*>("thetaN")->maximum();
            shown.phiStart = dialog.findChild<QDoubleSpinBox*>("phiStart")->value();
            shown.phiEnd = dialog.findChild<QDoubleSpinBox*>("phiEnd")->value();
            shown.phiN = dialog.findChild<QSpinBox*>("phiN")->value();
            answer(dialog);
        });
        bool ended = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (ended || (!ok->isEnabled() && !progress.failed()))
                return;
            ended = true;
            (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        click(gui, cuts);
        const Menu menu = rightClick(gui, cuts);
        EXPECT_TRUE(menu.entries.contains("Recalculate cuts...")) << text(menu.entries);
        // The menu is built again for the same row, as the right click left it, and its entry chosen.
        QAction* entry = nullptr;
        for (QAction* a : tree(gui).contextMenu().actions())
            if (a->text() == "Recalculate cuts...")
                entry = a;
        if (entry)
            entry->trigger();
        settle();
        return shown;
    };

    Shown shown = choose([](analysis::CalculateCuts& dialog) {
        dialog.findChild<QSpinBox*>("phiN")->setValue(7);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(shown.title, "Recalculate cuts");
    EXPECT_EQ(shown.labels, (QStringList{"Start θ", "End θ", "Number", "Start φ", "End φ", "Number"}));
    EXPECT_EQ(shown.thetaStart, 0.0);
    EXPECT_EQ(shown.thetaEnd, 180.0);
    EXPECT_EQ(shown.thetaN, 361);
    EXPECT_EQ(shown.thetaMax, 2147483647);  // the most points a cut takes, as zoral-analysis counts them
    EXPECT_EQ(shown.phiStart, 0.0);
    EXPECT_EQ(shown.phiEnd, 90.0);
    EXPECT_EQ(shown.phiN, 3);
    EXPECT_EQ(contentsOf(objects), storedObjects) << "Cancel keeps the run's objects";
    EXPECT_EQ(patternSizes(cutFile), (std::vector<int>{3, 361, 3, 2}));

    // Typed entries the fields cannot hold are refused whole in the dialog's refusal line with the
    // field's limits, and the fields keep their values.
    QStringList seen, expected;
    choose([&](analysis::CalculateCuts& dialog) {
        struct Row {
            const char* field;
            QString typed, told;
        };
        const QString phiEnd = ": End φ takes any number.",
                      phiN = ": Number of φ values takes a whole number not below 1.";
        const Row rows[] = {
            {"phiEnd", "1e400", "1e400 is too large a number" + phiEnd},
            {"phiEnd", "1e-320", "1e-320 is too small a number to be held" + phiEnd},
            {"phiEnd", "1,5", "\"1,5\" is not a number" + phiEnd},
            {"phiEnd", "12abc", "\"12abc\" is not a number" + phiEnd},
            {"phiEnd", "", "An empty entry is not a number" + phiEnd},
            {"phiEnd", "0.125",
             "0.125 has more decimals than the field keeps: End φ takes any number with at most 2 decimals."},
            {"phiN", "2147483648", "2147483648 is outside the limits" + phiN},
            {"phiN", "1e300", "1e300 is outside the limits" + phiN},
            {"phiN", "1e-320", "\"1e-320\" is not a whole number" + phiN},
            {"phiN", "1,5", "\"1,5\" is not a number" + phiN},
            {"phiN", "12abc", "\"12abc\" is not a number" + phiN},
            {"phiN", "", "An empty entry is not a number" + phiN},
            {"phiN", "-0", "-0 is outside the limits" + phiN},
            {"phiN", "4", ""},
        };
        for (const Row& row : rows) {
            auto* box = dialog.findChild<QAbstractSpinBox*>(row.field);
            const QString before = box->text();
            app_test::typeInto(box, row.typed, Qt::Key_Tab);
            settle();
            auto* label = dialog.findChild<QLabel*>("labelRefusal");
            const QString told = label && label->isVisible() ? label->text() : QString();
            seen << QString("%1 %2 -> %3; keeps %4").arg(row.field, row.typed, told, box->text());
            expected << QString("%1 %2 -> %3; keeps %4")
                            .arg(row.field, row.typed, row.told, row.told.isEmpty() ? "4" : before);
        }
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(text(seen), text(expected));
    EXPECT_EQ(patternSizes(cutFile), (std::vector<int>{3, 361, 3, 2}));

    shown = choose([](analysis::CalculateCuts& dialog) {
        dialog.findChild<QSpinBox*>("phiN")->setValue(5);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(shown.phiN, 3);
    EXPECT_EQ(patternSizes(cutFile), (std::vector<int>{3, 361, 5, 2})) << "five φ planes from 0 to 90 degrees";
    EXPECT_NE(contentsOf(objects), storedObjects);
    EXPECT_FALSE(contentsOf(objects).contains("CalculateCuts1234__"));

    // Opened again, the dialog starts from the stored five planes; Cancel.
    shown = choose([](analysis::CalculateCuts& dialog) {
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(shown.phiN, 5);
    EXPECT_EQ(shown.thetaN, 361);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// "Specify plot patterns..." on the run's pattern cuts shows the pattern selector on the run's cut
// file; its "Recalculate Cuts" button hides it, opens the recalculation for the same run and
// sub-analysis and, once zoral-analysis has evaluated the cut again, shows the selector again on
// the same file.
TEST_F(ResultsMenus, ThePatternSelectorsRecalculateButtonResamplesItsRunAndComesBack)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndex cuts;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "Cuts")
            cuts = row;
    ASSERT_TRUE(cuts.isValid());
    const QString sub = analysis::DomModel::nodeFromIndex(cuts).parentNode().toElement().attribute("name");
    const QString cutFile = tree(gui).setup()->projectSubDir("Analysis_0001").filePath(sub + "/cut.edi");
    click(gui, cuts);
    ASSERT_TRUE(rightClick(gui, cuts).entries.contains("Specify plot patterns..."));
    QAction* specify = nullptr;
    for (QAction* a : tree(gui).contextMenu().actions())
        if (a->text() == "Specify plot patterns...")
            specify = a;
    ASSERT_TRUE(specify);
    specify->trigger();
    settle();
    analysis::EDIQuadSelector* selector = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<analysis::EDIQuadSelector*>(w); s && s->isVisible())
            selector = s;
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->fileName(), "Analysis_0001/" + sub + "/cut.edi");
    EXPECT_EQ(selector->titlePrefixes(), (QStringList{"Analysis_0001", sub}));
    QPushButton* recalculate = nullptr;
    for (QPushButton* b : selector->findChildren<QPushButton*>())
        if (b->text() == "Recalculate Cuts")
            recalculate = b;
    ASSERT_TRUE(recalculate);
    ASSERT_TRUE(recalculate->isVisible());

    QString analysisShown;
    bool selectorHidden = false, ended = false;
    ModalAnswers answers;
    answers.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
        selectorHidden = !selector->isVisible();
        analysisShown = dialog.selectedAnalysis();
        dialog.findChild<QSpinBox*>("phiN")->setValue(4);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (ended || (!ok->isEnabled() && !progress.failed()))
            return;
        ended = true;
        (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
    });
    QTest::mouseClick(recalculate, Qt::LeftButton);
    settle();
    EXPECT_TRUE(selectorHidden);
    EXPECT_EQ(analysisShown, "CalculateCuts1234__" + sub);
    EXPECT_TRUE(ended);
    EXPECT_EQ(patternSizes(cutFile), (std::vector<int>{3, 361, 4, 2}));
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->fileName(), "Analysis_0001/" + sub + "/cut.edi");
    EXPECT_EQ(selector->titlePrefixes(), (QStringList{"Analysis_0001", sub}));
    selector->hide();
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Two frequencies of the run's u-v grid chosen with Ctrl-click and "Plot selected pattern in
// uv-Grid": the run did not compute the grid, so zoral-analysis evaluates it into the sub-analysis's
// folder first (101 by 101 points of u and v), then each chosen frequency opens one spectrogram
// window per field component. "Plot selected aperture fields" likewise computes the aperture field
// (199 radii in 2 phi planes) and plots it in one window.
TEST_F(ResultsMenus, GridAndApertureResultsAreComputedOnFirstUseAndPlotted)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndexList gridFrequencies, apertureFrequencies;
    for (const QModelIndex& row : allRows(tree(gui).model())) {
        if (tagOf(row) == "frequency" && parentTagOf(row) == "Grid")
            gridFrequencies << row;
        if (tagOf(row) == "frequency" && parentTagOf(row) == "Aperture_Fields")
            apertureFrequencies << row;
    }
    ASSERT_GE(gridFrequencies.size(), 2);
    ASSERT_FALSE(apertureFrequencies.empty());
    const QString sub = subAnalysisOf(gridFrequencies[0]);
    ASSERT_FALSE(sub.isEmpty());
    const QDir run(tree(gui).setup()->projectSubDir("Analysis_0001"));
    const QString gridFile = run.filePath(sub + "/grid.edi"), apertureFile = run.filePath(sub + "/aperture.edi");
    ASSERT_FALSE(QFile::exists(gridFile)) << "the run itself computes no grid";

    FirstUseRuns computed;
    const int& runs = computed.runs;
    const auto windows = [&] { return this->windows(gui); };
    const auto choose = [&](const QModelIndex& row, const QString& entry) { this->choose(gui, row, entry); };

    click(gui, gridFrequencies[0]);
    click(gui, gridFrequencies[1], Qt::ControlModifier);
    choose(gridFrequencies[1], "Plot selected pattern in uv-Grid");
    EXPECT_EQ(runs, 1);
    const std::vector<int> grid = patternSizes(gridFile);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0], 3);  // every frequency of the run
    EXPECT_EQ(grid[1], 101);
    EXPECT_EQ(grid[2], 101);
    ASSERT_GE(grid[3], 1);
    EXPECT_EQ(windows(), 2 * grid[3]);
    for (QMdiSubWindow* s : tree(gui).analysisViewer()->subWindowList())
        EXPECT_TRUE(s->windowTitle().contains("Analysis_0001")) << s->windowTitle().toStdString();

    // The grid is there now: choosing again computes nothing and opens the windows again.
    choose(gridFrequencies[1], "Plot selected pattern in uv-Grid");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(windows(), 4 * grid[3]);

    const int before = windows();
    const bool apertureThere = QFile::exists(apertureFile);
    click(gui, apertureFrequencies[0]);
    choose(apertureFrequencies[0], "Plot selected aperture fields");
    EXPECT_EQ(runs, apertureThere ? 1 : 2);
    ASSERT_TRUE(QFile::exists(apertureFile));
    const QString aperture = QString::fromUtf8(contentsOf(apertureFile).left(8000));
    EXPECT_TRUE(aperture.contains("<Sizes> 199</Sizes>")) << aperture.toStdString();
    EXPECT_EQ(windows(), before + 1);
    auto* plot = qobject_cast<plot::PlotWidget*>(tree(gui).analysisViewer()->subWindowList().last()->widget());
    ASSERT_TRUE(plot);
    EXPECT_FALSE(plot->curves().empty());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// A double click on a frequency of the aperture modal spectra opens a TE and a TM window, each
// with the propagating modes in green and the others in red. In the 25 mm aperture of the example
// horn the TE1m modes propagate while the zeros of J1' lie below k a, the TM1m modes while those of
// J1 do.
TEST_F(ResultsMenus, ModalSpectraShowThePropagatingModesOfTheAperture)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndexList frequencies;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "frequency" && parentTagOf(row) == "Aperture_Modal_Spectra")
            frequencies << row;
    ASSERT_EQ(frequencies.size(), 3);
    const QModelIndex last = frequencies[2];  // 16 GHz
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, last));
    settle();
    const QList<QMdiSubWindow*> windows = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    const double ka = 2 * M_PI * 16e9 / 299792458.0 * 0.025;
    const double j1Prime[] = {1.8412, 5.3314, 8.5363, 11.7060, 14.8636};
    const double j1[] = {3.8317, 7.0156, 10.1735, 13.3237, 16.4706};
    int propagatingTE = 0, propagatingTM = 0;
    for (double x : j1Prime)
        propagatingTE += x < ka;
    for (double x : j1)
        propagatingTM += x < ka;
    QStringList seen;
    QList<int> greens;
    for (QMdiSubWindow* window : windows) {
        auto* plot = qobject_cast<plot::PlotWidget*>(window->widget());
        ASSERT_TRUE(plot);
        int green = 0, red = 0;
        for (plot::PlotCurve* curve : plot->curves()) {
            if (curve->pen().color() == QColor(Qt::green))
                green += static_cast<int>(curve->dataSize());
            else if (curve->pen().color() == QColor(Qt::red))
                red += static_cast<int>(curve->dataSize());
        }
        seen << window->windowTitle() + QString(": %1 green, %2 red").arg(green).arg(red);
        EXPECT_TRUE(window->windowTitle().contains("Analysis_0001 - horn1 - ")) << text(seen);
        EXPECT_GT(red, 0) << text(seen);
        greens << green;
    }
    // The TE window first, then the TM window.
    EXPECT_EQ(greens, (QList<int>{propagatingTE, propagatingTM})) << text(seen);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Two runs' comments edited in one opening of the comment viewer: switching between the runs keeps
// each edit, Cancel drops both, and Save after editing both is one step of the Edit menu's Undo,
// which gives both runs back their comments.
TEST_F(ResultsMenus, TwoRunsCommentsAreEditedTogetherAndUndoneInOneStep)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);
    QModelIndexList runs;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "Analysis")
            runs << row;
    ASSERT_EQ(runs.size(), 2);
    const QString first = tree(gui).model()->data(runs[0]).toString();
    const QString second = tree(gui).model()->data(runs[1]).toString();
    analysis::ProjectSetup& setup = *tree(gui).setup();
    analysis::CommentViewer* viewer = tree(gui).commentViewer();

    const auto editBoth = [&] {
        tree(gui).collapseAll();
        settle();
        click(gui, runs[0]);
        rightClick(gui, runs[0]);
        for (QAction* a : tree(gui).contextMenu().actions())
            if (a->text() == "Edit comments...")
                a->trigger();
        settle();
        ASSERT_TRUE(viewer->isVisible());
        ASSERT_EQ(viewer->runList()->currentText(), first);
        viewer->browser()->setFocus();
        viewer->browser()->selectAll();
        QTest::keyClicks(viewer->browser(), "first run");
        viewer->runList()->setCurrentIndex(viewer->runList()->findText(second));
        settle();
        EXPECT_EQ(viewer->browser()->toPlainText(), "");
        viewer->browser()->setFocus();
        QTest::keyClicks(viewer->browser(), "second run");
        viewer->runList()->setCurrentIndex(viewer->runList()->findText(first));
        settle();
        EXPECT_EQ(viewer->browser()->toPlainText(), "first run");
    };

    ASSERT_NO_FATAL_FAILURE(editBoth());
    viewer->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    settle();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(setup.comment(first), "");
    EXPECT_EQ(setup.comment(second), "");

    QUndoStack& stack = *gui.project()->undoStack();
    const int before = stack.count();
    ASSERT_NO_FATAL_FAILURE(editBoth());
    viewer->buttonBox()->button(QDialogButtonBox::Save)->click();
    settle();
    EXPECT_EQ(setup.comment(first), "first run");
    EXPECT_EQ(setup.comment(second), "second run");
    EXPECT_EQ(stack.count(), before + 1);
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo && undo->isEnabled());
    undo->trigger();
    settle();
    EXPECT_EQ(setup.comment(first), "");
    EXPECT_EQ(setup.comment(second), "");
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// Two runs chosen with Ctrl-click and deleted from their menu: the question (default No) names no
// window, No keeps both, Yes removes both runs with their folders and the saved project no longer
// lists them.
TEST_F(ResultsMenus, TwoRunsSelectedTogetherAreDeletedTogether)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);
    const QDir data(tree(gui).setup()->projectDirectory());
    ASSERT_TRUE(data.exists("Analysis_0001") && data.exists("Analysis_0002"));

    const auto deleteBoth = [&](QMessageBox::StandardButton answer) {
        QModelIndexList runs;
        for (const QModelIndex& row : allRows(tree(gui).model()))
            if (tagOf(row) == "Analysis")
                runs << row;
        tree(gui).collapseAll();
        settle();
        click(gui, runs[0]);
        click(gui, runs[1], Qt::ControlModifier);
        rightClick(gui, runs[1]);
        QString asked;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            defaultButton = box.standardButton(box.defaultButton());
            box.button(answer)->click();
        });
        for (QAction* a : tree(gui).contextMenu().actions())
            if (a->text() == "Delete...")
                a->trigger();
        settle();
        EXPECT_EQ(defaultButton, QMessageBox::No);
        return asked;
    };
    EXPECT_EQ(deleteBoth(QMessageBox::No),
              "ZORAL: Are you sure?\n\nThis will delete all files and directories created for the selected analyses "
              "from disk!");
    EXPECT_EQ(tree(gui).setup()->analysisNames(), (QStringList{"Analysis_0001", "Analysis_0002"}));
    EXPECT_TRUE(data.exists("Analysis_0001") && data.exists("Analysis_0002"));

    deleteBoth(QMessageBox::Yes);
    EXPECT_TRUE(tree(gui).setup()->analysisNames().isEmpty());
    EXPECT_EQ(tree(gui).model()->rowCount(), 0);
    EXPECT_FALSE(data.exists("Analysis_0001"));
    EXPECT_FALSE(data.exists("Analysis_0002"));
    QFile saved(gui.project()->fileName());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("Analysis_000")) << "the deletion saved the project";
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// The run's pattern file damaged after the run, one value block at a time (a number deleted from a
// data line, a word, nan, an infinity or a hexadecimal number in place of a number, a value too
// many): a double click on a pattern frequency opens no window, so no curve shows values the file
// does not hold, and one message names the file, the line of the damage, the variable and what was
// wrong. The file as the run wrote it then plots again.
TEST_F(ResultsMenus, APatternFileWithADamagedValueBlockIsRefusedWithItsLineAndVariable)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);

    QModelIndex pattern;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (tagOf(row) == "frequency" && parentTagOf(row) == "Cuts" && !pattern.isValid())
            pattern = row;
    ASSERT_TRUE(pattern.isValid());
    const QDir run(tree(gui).setup()->projectSubDir("Analysis_0001"));
    const QString sub =
        analysis::DomModel::nodeFromIndex(pattern).parentNode().parentNode().toElement().attribute("name");
    const QString file = QFileInfo(run.filePath(sub + "/cut.edi")).canonicalFilePath();
    ASSERT_FALSE(file.isEmpty()) << sub.toStdString();
    const QByteArray stored = contentsOf(file);
    // The radiation pattern's values: 2 x 3 x 361 data lines of 3 dcomplex values (one per frequency).
    const QList<QByteArray> lines = stored.split('\n');
    int values = -1;
    for (int i = 0; i < lines.size() && values < 0; ++i)
        if (lines[i] == "        <Value>" && i > 0 && lines[i - 1].contains("Type=\"dcomplex\""))
            values = i + 1;  // the index of the first data line
    ASSERT_GT(values, 0);
    const QByteArray variable = [&] {
        const int at = stored.indexOf("Field:RadiationPattern");
        const int start = stored.lastIndexOf("<Variable Name=\"", at) + 16;
        return stored.mid(start, stored.indexOf('"', start) - start);
    }();
    ASSERT_FALSE(variable.isEmpty());

    const auto titles = [&] {
        QStringList list;
        for (QMdiSubWindow* s : tree(gui).analysisViewer()->subWindowList())
            list << s->windowTitle();
        return list;
    };
    struct Row {
        const char* what;
        int line;  // the data line damaged, from 0
        std::function<QByteArray(const QByteArray&)> damage;
        int column;  // of the fault, from 1
        QString reason;
    };
    const QString name = QString::fromUtf8(variable);
    const std::vector<Row> rows = {
        {"a number deleted", 1000,
         [](const QByteArray& line) {
             const int second = line.indexOf(' ', 1);
             return line.left(second) + line.mid(line.indexOf(' ', second + 1));
         },
         2,
         "variable " + name +
             ": 6497 values and a real part where its sizes (2 3 361 3) declare 6498; this is the one line of them "
             "that does not hold 3 values"},
        {"a word in place of a number", 200,
         [](const QByteArray& line) { return " abc" + line.mid(line.indexOf(' ', 1)); }, 2,
         "variable " + name + ": abc is no dcomplex value"},
        // A number is written in decimal: nan, an infinity and a hexadecimal number are no values.
        {"nan in place of a number", 300,
         [](const QByteArray& line) { return " nan" + line.mid(line.indexOf(' ', 1)); }, 2,
         "variable " + name + ": nan is no dcomplex value"},
        {"an infinity in place of a number", 400,
         [](const QByteArray& line) { return " inf" + line.mid(line.indexOf(' ', 1)); }, 2,
         "variable " + name + ": inf is no dcomplex value"},
        {"a hexadecimal number in place of a number", 500,
         [](const QByteArray& line) { return " 0x1p3" + line.mid(line.indexOf(' ', 1)); }, 2,
         "variable " + name + ": 0x1p3 is no dcomplex value"},
        {"a value too many", 1500, [](const QByteArray& line) { return line + " 0 0"; }, 2,
         "variable " + name +
             ": more values than the 6498 its sizes (2 3 361 3) declare; this is the one line of them that does "
             "not hold 3 values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QList<QByteArray> damaged = lines;
        damaged[values + row.line] = row.damage(damaged[values + row.line]);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged.join('\n'));
        out.close();
        gui_test::userMessages().clear();
        QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, pattern));
        settle();
        EXPECT_TRUE(titles().isEmpty()) << text(titles());
        EXPECT_EQ(gui_test::userMessages().size(), 1u) << text(messageTexts());
        if (gui_test::userMessages().empty())
            continue;
        EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL EDI access");
        EXPECT_EQ(
            gui_test::userMessages()[0].text.toStdString(),
            ("Could not open file:\n\n" + file +
             "\n\nEDI description:\nI/O format or XML parsing specific error.\nXML I/O error at line " +
             QString::number(values + row.line + 1) + ", column " + QString::number(row.column) + ": " + row.reason)
                .toStdString());
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(stored);
    out.close();
    gui_test::userMessages().clear();
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, pattern));
    settle();
    EXPECT_EQ(titles().size(), 1) << text(titles());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// A project whose run's pattern file is a fifo that nobody writes to: File > Open opens it without
// waiting for a writer, and a double click on a pattern frequency in the results tree opens no
// window and gives one message that names the file and its kind; the window goes on, and once the
// file is back it plots again. A read that would wait for the fifo's writer for ever is let go by
// the fifo's watch, and the test fails.
TEST_F(ResultsMenus, APatternFileThatIsAFifoIsRefusedUnreadWithItsKind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    gui.form().action(ActionId::Save)->trigger();
    const QString project = gui.project()->fileName();
    const auto patternRow = [&] {
        showOnResults(gui);
        for (const QModelIndex& row : allRows(tree(gui).model()))
            if (tagOf(row) == "frequency" && parentTagOf(row) == "Cuts")
                return row;
        return QModelIndex();
    };
    QModelIndex pattern = patternRow();
    ASSERT_TRUE(pattern.isValid());
    const QDir run(tree(gui).setup()->projectSubDir("Analysis_0001"));
    const QString sub =
        analysis::DomModel::nodeFromIndex(pattern).parentNode().parentNode().toElement().attribute("name");
    const QString file = QFileInfo(run.filePath(sub + "/cut.edi")).canonicalFilePath();
    ASSERT_FALSE(file.isEmpty()) << sub.toStdString();
    const QByteArray stored = contentsOf(file);
    ASSERT_FALSE(stored.isEmpty());
    const auto titles = [&] {
        QStringList list;
        for (QMdiSubWindow* s : tree(gui).analysisViewer()->subWindowList())
            list << s->windowTitle();
        return list;
    };
    {
        ASSERT_TRUE(QFile::remove(file));
        UnwrittenFifo fifo(file);
        user.questions.clear();
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_EQ(gui.project()->fileName(), project) << user.texts().join("\n").toStdString();
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        pattern = patternRow();
        ASSERT_TRUE(pattern.isValid());
        gui_test::userMessages().clear();
        QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, pattern));
        settle();
        EXPECT_FALSE(fifo.opened()) << "the fifo was opened, to wait for its writer";
        EXPECT_TRUE(titles().isEmpty()) << text(titles());
        EXPECT_EQ(text(messageTexts()), ("ZORAL EDI access: Could not open file:\n\n" + file +
                                         "\n\nEDI description:\nThe file was not found.\ncannot open " + file +
                                         ": a FIFO, not a regular file")
                                            .toStdString());
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(stored);
    out.close();
    gui_test::userMessages().clear();
    QTest::mouseDClick(tree(gui).viewport(), Qt::LeftButton, {}, pointOf(gui, pattern));
    settle();
    EXPECT_EQ(titles().size(), 1) << text(titles());
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// The run's binary results file damaged after the run, cut short or with one count changed (the
// exterior current rows set to 0): "Plot selected pattern in uv-Grid" on a frequency of its u-v grid
// has zoral-analysis refuse the file, the message names the file, the record and what disagrees, no
// grid.edi is written and no window opens, at the first choice and at the second; the project saved
// then keeps no grid window. With the file as the run wrote it the grid is computed and plotted.
TEST_F(ResultsMenus, ADamagedResultsFileIsRefusedOnTheUvGridAndNoGridIsWritten)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    showOnResults(gui);
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    showOnResults(gui);
    QModelIndex gridFrequency;
    for (const QModelIndex& row : allRows(tree(gui).model()))
        if (!gridFrequency.isValid() && tagOf(row) == "frequency" && parentTagOf(row) == "Grid")
            gridFrequency = row;
    ASSERT_TRUE(gridFrequency.isValid());
    const QString sub = subAnalysisOf(gridFrequency);
    ASSERT_FALSE(sub.isEmpty());
    const QDir run(tree(gui).setup()->projectSubDir("Analysis_0001"));
    const QString gridFile = run.filePath(sub + "/grid.edi"), bin = run.filePath(sub + "/reflections.dat");
    const QByteArray good = contentsOf(bin);
    ASSERT_GT(good.size(), 216);
    // The counts of the header: aperture rows, exterior current rows and frequencies.
    std::int32_t counts[3];
    std::memcpy(counts, good.constData() + 136, sizeof counts);
    const qint64 rows = counts[0], frequencies = counts[2];
    ASSERT_GT(counts[1], 0) << "the example horn is analysed with its outside";
    const qint64 withoutExterior = 216 + 144 * rows * frequencies + 48 * rows + 24 * frequencies;
    QByteArray noExterior = good;
    const std::int32_t zero = 0;
    noExterior.replace(140, sizeof zero, reinterpret_cast<const char*>(&zero), sizeof zero);
    const QString name = sub + "/reflections.dat";
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
    } damages[] = {
        {"cut short", good.left(1000),
         "Binary file " + name + " is truncated in its aperture record: it holds 1000 bytes, the record ends at byte " +
             QString::number(216 + 144 * rows * frequencies + 48 * rows)},
        {"the exterior current rows set to 0", noExterior,
         "Binary file " + name + " holds " + QString::number(good.size()) + " bytes where its counts give " +
             QString::number(withoutExterior) + ": " + QString::number(good.size() - withoutExterior) +
             " bytes follow its frequency record"},
    };

    FirstUseRuns computed;
    const auto choose = [&] {
        click(gui, gridFrequency);
        this->choose(gui, gridFrequency, "Plot selected pattern in uv-Grid");
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        QFile out(bin);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damage.bytes);
        out.close();
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time == 1 ? "the first choice" : "the second choice");
            computed.clear();
            gui_test::userMessages().clear();
            choose();
            EXPECT_EQ(computed.runs, 1);
            EXPECT_EQ(computed.failures, 1);
            // The program's report, then the field computation's, as the channel joins them.
            const QString whole =
                "ERROR: " + damage.message + "  ERROR: Error in subroutine called from FIELD_STORAGE_MESSAGE  ";
            EXPECT_EQ(computed.failure.toStdString(), whole.toStdString());
            ASSERT_EQ(gui_test::userMessages().size(), 1u) << text(messageTexts());
            EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
            EXPECT_EQ(gui_test::userMessages()[0].text.toStdString(), whole.toStdString());
            EXPECT_FALSE(QFile::exists(gridFile));
            EXPECT_EQ(windows(gui), 0);
        }
    }
    gui.form().action(ActionId::Save)->trigger();
    settle();
    const QString saved = QString::fromUtf8(contentsOf(gui.project()->fileName()));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_FALSE(saved.contains("SpectrogramData")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("<EDIFile name=\"Analysis_0001/" + sub + "/grid.edi\"")) << saved.toStdString();

    QFile out(bin);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(good);
    out.close();
    computed.clear();
    gui_test::userMessages().clear();
    choose();
    EXPECT_EQ(computed.runs, 1);
    EXPECT_EQ(computed.failures, 0);
    EXPECT_TRUE(QFile::exists(gridFile));
    EXPECT_GT(windows(gui), 0);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

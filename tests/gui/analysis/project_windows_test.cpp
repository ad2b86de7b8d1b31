// project_windows_test.cpp — the result windows kept with the project, in zoral against the real
// zoral-analysis on a copy of the example project with a run of the example horn: a pattern, a
// return-loss, a spectrogram and a 3D window opened from the results tree are saved by File > Save,
// and File > Open after a quit brings the same windows back (titles, curve values, axes, raster,
// 3D plot) under the load progress window; opening and closing a window marks the project
// modified. The window titles keep their number after a spectrogram is filled and after a paste,
// and a failed export from a plot window says which file failed and why.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CurrentPlotDialog.h"
#include "CurrentPlotWidget.h"
#include "DomModel.h"
#include "EDIDualRange.h"
#include "ExportSVG.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "ProgressReport.h"
#include "SaveBitmap.h"
#include "SmallDialogs.h"
#include "SpectrogramWidget.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app/app_example_fixture.h"
#include "gui_test_support.h"
#include "result3d_support.h"

#include <qwt_scale_engine.h>
#include <QAction>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace zoral::plot;
using namespace zoral::geometry;

// Texts in failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << '"' << list.join("|").toStdString() << '"'; }
QT_END_NAMESPACE

using namespace zoral::app;
using namespace zoral::analysis;

namespace {

const QString kRun = "Analysis_0001";
const QStringList kFrequencies = {"14 GHz", "15 GHz", "16 GHz"};
const QRegularExpression kNumber("^Plot \\[\\d+\\] - ");

// What a reopened window must show again: its title without the number, and per kind its curves
// (every value), its axes, its raster or its 3D plot.
struct AxisState {
    bool enabled = false, inverted = false;
    double lower = 0, upper = 0;
    QString title;
    bool operator==(const AxisState& o) const
    {
        return enabled == o.enabled && inverted == o.inverted && lower == o.lower && upper == o.upper &&
               title == o.title;
    }
};

struct WindowState {
    QString kind, title;
    std::vector<QString> curveTitles;
    std::vector<std::vector<QPointF>> curves;
    std::vector<AxisState> axes;
    QVector<QVector<double>> raster;
    int plot3dKind = -1, plot3dFrequency = -1;
    size_t plot3dRecords = 0;
};

WindowState stateOf(QWidget* window)
{
    WindowState s;
    s.title = window->windowTitle();
    if (auto* plot = qobject_cast<PlotWidget*>(window)) {
        s.kind = plot->plotType();
        s.title.remove(kNumber);
        for (const PlotCurve* c : plot->curves()) {
            s.curveTitles.push_back(c->title().text());
            std::vector<QPointF> points;
            for (size_t i = 0; i < c->dataSize(); ++i)
                points.push_back(c->sample(i));
            s.curves.push_back(points);
        }
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
            AxisState a;
            a.enabled = plot->axisEnabled(axis);
            a.inverted = plot->axisScaleEngine(axis)->testAttribute(QwtScaleEngine::Inverted);
            a.lower = plot->axisScaleDiv(axis).lowerBound();
            a.upper = plot->axisScaleDiv(axis).upperBound();
            a.title = plot->axisTitle(axis).text();
            s.axes.push_back(a);
        }
        if (auto* spectrogram = qobject_cast<SpectrogramWidget*>(window))
            if (const PlotSpectrogram* item = spectrogram->spectrogram())
                s.raster = item->raster().values();
    } else if (auto* dialog = qobject_cast<CurrentPlotDialog*>(window)) {
        s.kind = "3D";
        s.plot3dKind = dialog->plotWidget()->kind();
        s.plot3dFrequency = dialog->plotWidget()->frequencyIndex();
        s.plot3dRecords = dialog->plotWidget()->opaqueRecords().size();
    }
    return s;
}

class ProjectWindows : public app_test::ExampleOpen {
protected:
    static bool skipped()
    {
#ifdef ZORAL_WINDOWS_UNDER_XVFB
        return qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST");
#else
        return false;
#endif
    }
    static void SetUpTestSuite()
    {
        s_run = new QTemporaryDir;
        if (skipped())
            return;
        s_status = result3d::runExampleHorn(s_run->path(), kRun);
    }
    static void TearDownTestSuite() { delete s_run; }

    void SetUp() override
    {
        if (skipped())
            GTEST_SKIP() << "runs under Xvfb as gui_project_windows_xvfb";
        ASSERT_EQ(s_status, 0) << "zoral-analysis did not run the example";
        gui_test::userMessages().clear();
        project = app_test::copyExampleProject(dir.path());
        // The run's folder as a run leaves it: its objects and its result files.
        const QDir data(project + "_data");
        ASSERT_TRUE(data.mkpath(kRun));
        QDirIterator files(QDir(s_run->path()).filePath(kRun), QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            ASSERT_TRUE(QFile::copy(file, data.filePath(kRun + "/" + QFileInfo(file).fileName())));
        }
    }

    // The example project opened in a shown zoral, with the run's results in the tree as a run
    // of the analysis horn1 registers them.
    void openWithRun(ZoralGUI& gui)
    {
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(project);
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_TRUE(gui.project()->horn());
        AnalysisManager* tree = gui.results().resultsTree();
        const QDir run(project + "_data/" + kRun);
        tree->setup()->addAnalysis(kRun);
        tree->setup()->addSubAnalysis(kRun, "horn1");
        tree->setup()->registerGeometry(kRun, run.filePath("geometry.kob"), run.filePath("geometry.svg"));
        const QStringList sub = {kRun, "horn1"};
        tree->setup()->registerReturnLoss(sub, run.filePath("horn1.edi"));
        tree->setup()->registerCuts(sub, run.filePath("pattern.edi"), kFrequencies);
        tree->setup()->registerAdditionalData(sub, run.filePath("horn1.edi"));
        tree->setup()->registerSurfaceCurrents(sub, kFrequencies);
        tree->setup()->registerGrid(sub, run.filePath("horn1/grid.edi"), kFrequencies);
        // After a run the analysis program works in the project's data folder.
        gui.proxy()->customizeDirectory(QDir(project + "_data").absolutePath().toStdString());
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

    static QModelIndex row(AnalysisManager* tree, const QString& parentTag, const QString& tag, const QString& i = {})
    {
        return findRow(tree->model(), QModelIndex(), parentTag, tag, i);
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

    // The far field on the u-v grid at 15 GHz as a spectrogram: computed by zoral-analysis from
    // the run's objects when first asked for (its progress window closed once done), then chosen
    // in the selection dialog.
    static void openSpectrogram(AnalysisManager* tree)
    {
        app_test::ModalAnswers answers;
        answers.every<ProgressReport>([](ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (ok->isEnabled())
                ok->click();
        });
        runEntry(tree, row(tree, "B_Radiation_Patterns", "Grid"));
        EDIDualRange* selector = tree->spectrogramSelector();
        ASSERT_TRUE(selector && selector->isVisible());
        auto* frequencies = selector->findChild<QListWidget*>("listWidget_Parameter_P0");
        ASSERT_TRUE(frequencies);
        ASSERT_EQ(frequencies->count(), 3);
        frequencies->setCurrentRow(1);
        selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        app_test::settleEvents();
    }

    static QList<QWidget*> windows(ZoralGUI& gui)
    {
        QList<QWidget*> list;
        for (QMdiSubWindow* s : gui.results().resultsTree()->analysisViewer()->subWindowList())
            list << s->widget();
        return list;
    }

    // The Window menu's entry of a window.
    static QString menuEntry(ZoralGUI& gui, QWidget* window)
    {
        for (QAction* a : gui.form().menuWindow->actions())
            if (a->parent() == window)
                return a->text();
        return "(no entry)";
    }

    static QTemporaryDir* s_run;
    static int s_status;
    QString project;
};

QTemporaryDir* ProjectWindows::s_run = nullptr;
int ProjectWindows::s_status = -1;

// An element as indented lines, its attributes sorted by name and the times of result files left
// out, so that two writings of the same windows compare equal. A curve's font is the platform's
// default where nobody chose one (offscreen, Xvfb and the sanitizer tree give different ones), so it
// is only required to be there, and so are the share of a side legend, which follows that font, and
// a window's size.
QString fixedForm(const QDomElement& element, int depth = 0)
{
    const auto shown = [&element](const QString& name) {
        if (name == "time")
            return QString("*");
        if (element.tagName() == "Font" && name == "data")
            return element.attribute(name).isEmpty() ? QString() : QString("*");
        // A legend at the side takes the share its entries need in the platform's font when the
        // window opens: only required to be a share of the width.
        if (element.tagName() == "Legend" && name == "ratio" && element.attribute("position").toInt() <= 1) {
            bool ok = false;
            const double ratio = element.attribute(name).toDouble(&ok);
            return ok && ratio > 0 && ratio <= 1 ? QString("*") : element.attribute(name);
        }
        // A window's size in the window area follows the platform's fonts and frames: only required
        // to be a size.
        if (element.tagName() == "Window" && (name == "width" || name == "height"))
            return element.attribute(name).toInt() > 0 ? QString("*") : element.attribute(name);
        // An axis fitted to computed data ends at a computed value, written to 17 digits; the last
        // few follow the BLAS kernels of the machine, so the fixed form keeps 12.
        if (element.tagName() == "Axis" && (name == "maximum" || name == "minimum")) {
            const double value = element.attribute(name).toDouble();
            const QString twelve = QString::number(value, 'g', 12);
            if (twelve.toDouble() != value)
                return twelve;
        }
        return element.attribute(name);
    };
    QStringList names;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).toAttr().name();
    names.sort();
    QString line = QString(depth, ' ') + element.tagName();
    for (const QString& name : names)
        line += " " + name + "=\"" + shown(name) + "\"";
    QString text = line + "\n";
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        text += fixedForm(e, depth + 1);
    return text;
}

}  // namespace

TEST_F(ProjectWindows, SavedWindowsComeBackWhenTheProjectIsOpenedAgain)
{
    std::vector<WindowState> before;
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        openWithRun(gui);
        if (HasFatalFailure())
            return;
        AnalysisManager* tree = gui.results().resultsTree();
        EXPECT_TRUE(gui.project()->isClean());
        runEntry(tree, row(tree, "Cuts", "frequency", "1"));  // "Plot all selected patterns"
        // Opening a window is a change of the project.
        EXPECT_FALSE(gui.project()->isClean());
        runEntry(tree, row(tree, {}, "Return_Loss"));
        openSpectrogram(tree);
        runEntry(tree, row(tree, "Surface_Currents", "frequency", "1"), "performPlotSurfaceCurrents");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(windows(gui).size(), 4);
        for (QWidget* w : windows(gui))
            before.push_back(stateOf(w));
        EXPECT_EQ(before[0].kind, "Field:RadiationPattern");
        EXPECT_EQ(before[0].curves.size(), 6u);
        EXPECT_EQ(before[1].kind, "ReturnLoss");
        EXPECT_TRUE(before[1].axes[QwtPlot::yLeft].inverted);  // the return loss axis runs downwards
        EXPECT_EQ(before[2].kind, "Spectrogram");
        EXPECT_FALSE(before[2].raster.isEmpty());
        EXPECT_EQ(before[3].kind, "3D");
        EXPECT_GT(before[3].plot3dRecords, 100u);
        EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();

        gui.form().action(ActionId::Save)->trigger();
        EXPECT_TRUE(gui.project()->isClean());
        // What File > Quit does before the program ends (its end would also end this test's event
        // loops): nothing is asked, the windows close.
        EXPECT_TRUE(gui.requestQuit());
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        EXPECT_TRUE(windows(gui).isEmpty());
    }
    // The file holds the four windows, in their order, as the last part of the set-up document.
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QDomDocument setup;
    ASSERT_TRUE(setup.setContent(text.mid(text.indexOf("<!DOCTYPE"))));
    const QDomElement list = setup.documentElement().lastChildElement();
    ASSERT_EQ(list.tagName(), "AnalysisWindows");
    QStringList saved;
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        saved << e.tagName() + ":" + e.attribute("type");
    EXPECT_EQ(saved, QStringList({"PlotWidget:Field:RadiationPattern", "PlotWidget:ReturnLoss",
                                  "PlotWidget:Spectrogram", "Plot3d:surfacecurrents"}));
    // The window list is written as it always was: element names and their order, attribute names
    // and values with the form of their numbers. The expected text is the list an earlier build
    // wrote, in a fixed form: attributes by name (Qt's own order follows its hash seed, which
    // changes from run to run) and the times of the result files left out. The written list and
    // its fixed form are left in the build folder to compare by hand.
    const int from = text.indexOf("<AnalysisWindows");
    const QString end = "</AnalysisWindows>";
    const int to = text.indexOf(end);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    const QString written = text.mid(from, to + end.size() - from);
    const QString fixed = fixedForm(list);
    QFile copy(ZORAL_BIN_DIR "/analysis_windows_saved.xml");
    if (copy.open(QIODevice::WriteOnly))
        copy.write(written.toUtf8());
    QFile fixedCopy(ZORAL_BIN_DIR "/analysis_windows_saved_fixed.txt");
    if (fixedCopy.open(QIODevice::WriteOnly))
        fixedCopy.write(fixed.toUtf8());
    QFile expected(ZORAL_SOURCE_DIR "/tests/gui/analysis/data/analysis_windows_saved.txt");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(fixed.toStdString(), QString::fromUtf8(expected.readAll()).toStdString());

    ZoralGUI gui(ZORAL_BIN_DIR);
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    // The load progress window counts the saved windows as they open and is gone at the end.
    LoadProgress* progress = gui.results().loadProgress();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isWindow());
    std::vector<std::pair<int, bool>> steps;  // value, shown
    QObject::connect(progress->progressBarLoad, &QProgressBar::valueChanged, [&](int v) {
        steps.push_back({v, progress->isVisible()});
    });
    user.files.push_back(project);
    gui.form().action(ActionId::Load)->trigger();
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(progress->progressBarLoad->maximum(), 4);
    EXPECT_EQ(progress->progressBarLoad->value(), 4);
    EXPECT_FALSE(progress->isVisible());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, 4);
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_TRUE(steps[i].second) << "hidden before the last window, at " << steps[i].first;

    const QList<QWidget*> reopened = windows(gui);
    ASSERT_EQ(reopened.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(before[static_cast<size_t>(i)].kind.toStdString());
        const WindowState now = stateOf(reopened[i]);
        const WindowState& was = before[static_cast<size_t>(i)];
        EXPECT_EQ(now.kind, was.kind);
        EXPECT_EQ(now.title, was.title);
        EXPECT_EQ(now.curveTitles, was.curveTitles);
        ASSERT_EQ(now.curves.size(), was.curves.size());
        for (size_t c = 0; c < was.curves.size(); ++c)
            EXPECT_EQ(now.curves[c], was.curves[c]) << "curve " << c;
        ASSERT_EQ(now.axes.size(), was.axes.size());
        // The file keeps axis bounds to six significant digits.
        for (size_t a = 0; a < was.axes.size(); ++a) {
            EXPECT_EQ(now.axes[a].title, was.axes[a].title) << "axis " << a;
            EXPECT_EQ(now.axes[a].inverted, was.axes[a].inverted) << "axis " << a;
            EXPECT_EQ(now.axes[a].enabled, was.axes[a].enabled) << "axis " << a;
            EXPECT_NEAR(now.axes[a].lower, was.axes[a].lower, 1e-5 * std::max(1.0, std::abs(was.axes[a].lower)))
                << "axis " << a;
            EXPECT_NEAR(now.axes[a].upper, was.axes[a].upper, 1e-5 * std::max(1.0, std::abs(was.axes[a].upper)))
                << "axis " << a;
        }
        EXPECT_EQ(now.raster, was.raster);
        EXPECT_EQ(now.plot3dKind, was.plot3dKind);
        EXPECT_EQ(now.plot3dFrequency, was.plot3dFrequency);
        EXPECT_EQ(now.plot3dRecords, was.plot3dRecords);
        // Curve and spectrogram windows are numbered again, and the Window menu lists each one.
        if (qobject_cast<PlotWidget*>(reopened[i]))
            EXPECT_TRUE(reopened[i]->windowTitle().contains(kNumber)) << reopened[i]->windowTitle().toStdString();
        EXPECT_EQ(menuEntry(gui, reopened[i]), reopened[i]->windowTitle());
    }
    // Reopening is no change; closing a window is one.
    EXPECT_TRUE(gui.project()->isClean());
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();

    gui.tabWidget()->setCurrentIndex(kTabResults);
    AnalysisViewer* area = gui.results().resultsTree()->analysisViewer();
    area->tileSubWindows();
    app_test::settleEvents();
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/project_windows_reopened.png"));

    area->subWindowList().first()->close();
    app_test::settleEvents();
    EXPECT_EQ(windows(gui).size(), 3);
    EXPECT_FALSE(gui.project()->isClean());
}

TEST_F(ProjectWindows, TitlesKeepTheirNumber)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openWithRun(gui);
    if (HasFatalFailure())
        return;
    AnalysisManager* tree = gui.results().resultsTree();
    struct Row {
        const char* what;
        std::function<QWidget*()> open;
    };
    const Row rows[] = {
        {"spectrogram filled from its item",
         [&]() -> QWidget* {
             openSpectrogram(tree);
             return windows(gui).value(windows(gui).size() - 1);
         }},
        {"return loss curves pasted into a window (Ctrl+V)",
         [&]() -> QWidget* {
             runEntry(tree, row(tree, {}, "Return_Loss"));
             runEntry(tree, row(tree, {}, "Return_Loss"));
             const QList<QWidget*> all = windows(gui);
             auto* from = qobject_cast<PlotWidget*>(all.value(all.size() - 2));
             auto* into = qobject_cast<PlotWidget*>(all.value(all.size() - 1));
             if (!from || !into)
                 return nullptr;
             gui.results().resultsTree()->plotHandler()->copyCurves(from->curves());
             const int count = into->curves().size();
             into->setFocus();
             QTest::keyClick(into, Qt::Key_V, Qt::ControlModifier);
             app_test::settleEvents();
             EXPECT_EQ(into->curves().size(), 2 * count);
             return into;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* window = row.open();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->windowTitle().contains(kNumber)) << window->windowTitle().toStdString();
        EXPECT_EQ(menuEntry(gui, window), window->windowTitle());
    }
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
}

TEST_F(ProjectWindows, FailedExportNamesTheFileAndTheReason)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openWithRun(gui);
    if (HasFatalFailure())
        return;
    AnalysisManager* tree = gui.results().resultsTree();
    runEntry(tree, row(tree, {}, "Return_Loss"));
    auto* plot = qobject_cast<PlotWidget*>(windows(gui).value(0));
    ASSERT_TRUE(plot);
    const QString missing = dir.filePath("no such folder");
    struct Row {
        const char* entry;
        QString file;
    };
    const Row rows[] = {{"Save Bitmap ...", missing + "/plot.png"}, {"Export SVG ...", missing + "/plot.svg"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        gui_test::userMessages().clear();
        app_test::ModalAnswers answers;
        bool stayedOpen = false;
        auto answer = [&](ExportSizeDialog& dialog) {
            dialog.askName = [&](const QString&, const QString&, const QString&, const QString&) { return row.file; };
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
            stayedOpen = dialog.isVisible();  // another file can be chosen
            dialog.reject();
        };
        if (QString(row.entry).startsWith("Save"))
            answers.once<SaveBitmap>([&](SaveBitmap& d) { answer(d); });
        else
            answers.once<ExportSVG>([&](ExportSVG& d) { answer(d); });
        // The entry of the plot's own context menu.
        QAction* entry = plot->action(row.entry);
        ASSERT_TRUE(entry);
        entry->trigger();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        const auto& message = gui_test::userMessages()[0];
        EXPECT_EQ(message.title, "ZORAL");
        EXPECT_EQ(message.text, "Cannot open file " + row.file + ": No such file or directory")
            << message.text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(row.file));
    }
}

// app_project_paths_test.cpp — where the project's files are, through the real main window and the
// real zoral-analysis: a project named by a relative path (the command line's form, or a name typed
// into the chooser) is analysed, saved and opened again with its run and its windows; the Save As
// copy of an analysed project opens with every window and every curve, its values equal to the
// original's; and a table of the project's smaller duties: New closes the 3D window, the copy's
// project file has the mode new files get, a failed Save As is told in a warning box.
#include "AnalysisManager.h"
#include "AnalysisSetupController.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AnalysisValues.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "ResultsPageController.h"
#include "TabStates.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUndoCommand>

#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_raster_data.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

// What each plot window of the results area shows: its title, then per curve its title and every
// point, per colour raster its values on a grid over its area. Equal pictures of the
// same results give equal lists; an empty window gives its title alone.
std::map<QString, QStringList> windowContents(analysis::AnalysisViewer& area)
{
    std::map<QString, QStringList> windows;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        auto* plot = dynamic_cast<plot::PlotWidget*>(sub->widget());
        // "Plot [n] - " counts the windows the program made so far; the rest names what is shown.
        QString title = sub->windowTitle();
        title.remove(QRegularExpression("^Plot \\[\\d+\\] - "));
        QStringList& lines = windows[title];
        if (!plot)
            continue;
        for (QwtPlotItem* item : plot->itemList()) {
            if (auto* curve = dynamic_cast<QwtPlotCurve*>(item)) {
                QString points;
                for (size_t i = 0; i < curve->dataSize(); ++i)
                    points +=
                        QString(" %1,%2").arg(curve->sample(i).x(), 0, 'g', 10).arg(curve->sample(i).y(), 0, 'g', 10);
                if (curve->dataSize() > 0)
                    lines << curve->title().text() + ":" + points;
            } else if (auto* raster = dynamic_cast<QwtPlotSpectrogram*>(item)) {
                const QwtRasterData* data = raster->data();
                if (!data)
                    continue;
                const QwtInterval x = data->interval(Qt::XAxis), y = data->interval(Qt::YAxis);
                QString values;
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 8; ++j)
                        values += " " + QString::number(data->value(x.minValue() + x.width() * i / 8,
                                                                    y.minValue() + y.width() * j / 8),
                                                        'g', 10);
                if (x.width() > 0 && y.width() > 0)
                    lines << "raster:" + values;
            }
        }
    }
    return windows;
}

QStringList titlesOf(const std::map<QString, QStringList>& windows)
{
    QStringList titles;
    for (const auto& [title, lines] : windows)
        titles << title;
    return titles;
}

using gui_test::messageTexts;

struct ProjectPaths : ::testing::Test {
    ProjectPaths() : workingFolder(QDir::currentPath())
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    ~ProjectPaths() override { QDir::setCurrent(workingFolder); }
    // Analysis > Analyse Horn, OK in the launcher, OK in the progress dialog at the run's end.
    void analyse(ZoralGUI& gui)
    {
        app_test::ModalAnswers answers;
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
    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }
    analysis::AnalysisViewer& area(ZoralGUI& gui) { return *tree(gui).analysisViewer(); }

    QString workingFolder;
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

// Named relatively, as `zoral horn.zoral` in the project's folder names it (the program hands its
// argument to openProject) or as a name typed into the chooser: the run is analysed, saved with its
// window, and the project comes back with both from the recent list in another working folder.
TEST_F(ProjectPaths, ARelativelyNamedProjectIsAnalysedSavedAndOpenedAgainWithItsRunAndWindows)
{
    struct Row {
        const char* name;
        bool byChooser;  // else as the command line's argument
    };
    const Row rows[] = {{"the command line's argument", false}, {"a name typed into File > Open", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir work;
        const QString absolute = app_test::copyExampleProject(work.path());
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        user.questions.clear();
        gui_test::userMessages().clear();
        {
            ZoralGUI gui(ZORAL_BIN_DIR);
            ASSERT_TRUE(gui.isConnected());
            if (row.byChooser) {
                user.files = {"horn.zoral"};
                gui.form().action(ActionId::Load)->trigger();
            } else {
                gui.openProject("horn.zoral");
            }
            settle();
            ASSERT_TRUE(user.questions.empty()) << text(user.texts());
            EXPECT_EQ(gui.project()->fileName().toStdString(), absolute.toStdString());
            EXPECT_EQ(gui.mainWindow()->windowTitle().toStdString(), (absolute + kTitleSuffix).toStdString());
            ASSERT_TRUE(gui.project()->hasValidHorn());

            ASSERT_NO_FATAL_FAILURE(analyse(gui));
            ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Return_Loss", {}, "Plot selected return loss"));
            ASSERT_EQ(area(gui).subWindowList().size(), 1);
            gui.form().action(ActionId::Save)->trigger();
            settle();
            EXPECT_TRUE(user.questions.empty()) << text(user.texts());
            EXPECT_TRUE(gui.project()->isClean());
            const QString saved = QString::fromUtf8(bytesOf(absolute));
            EXPECT_TRUE(saved.contains(QRegularExpression("<Analysis [^>]*name=\"Analysis_0001\"")))
                << saved.toStdString();
            EXPECT_FALSE(saved.contains("<AnalysisWindows/>")) << saved.toStdString();
            EXPECT_TRUE(QFile::exists(dataFolderOf(absolute) + "/Analysis_0001/horn1/reflections.edi"));
            // The save offered on Exit writes too.
            gui.project()->pushCommand(new QUndoCommand("edit"));
            user.answers = {QMessageBox::Save};
            EXPECT_TRUE(gui.requestQuit());
            EXPECT_EQ(user.questions.size(), 1u) << text(user.texts());
            EXPECT_EQ(QSettings().value(key::recentFileList).toStringList().value(0).toStdString(),
                      absolute.toStdString());
        }
        EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());

        // Opened again from another working folder, by the File menu's recent entry.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        user.questions.clear();
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        ASSERT_FALSE(gui.recentActions().isEmpty());
        QAction* recent = gui.recentActions()[0];
        // The first row's project of the same name is still on the list: the second shows its folder.
        const QString folder = &row == &rows[0] ? QString() : " (" + QFileInfo(absolute).absolutePath() + ")";
        EXPECT_EQ(recent->text().toStdString(), ("&1 horn.zoral" + folder).toStdString());
        EXPECT_EQ(recent->toolTip().toStdString(), absolute.toStdString());
        {
            // A project that cannot be opened offers the start dialog; opening a result file shows
            // its own status dialog, which must stay.
            app_test::ModalCloser closer({"Indexing status ..."});
            recent->trigger();
            settle();
            EXPECT_TRUE(closer.closedTitles().isEmpty()) << text(closer.closedTitles());
        }
        EXPECT_TRUE(user.questions.empty()) << text(user.texts());
        EXPECT_EQ(gui.project()->fileName().toStdString(), absolute.toStdString());
        EXPECT_TRUE(findRow(tree(gui).model(), {}, "Analysis").isValid());
        const auto windows = windowContents(area(gui));
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.begin()->second.size(), 1) << text(windows.begin()->second);
        EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());
    }
}

// The copy of an analysed project with five kinds of window: opened again, every window comes back
// with every curve and the original's values, and no curve is reported.
TEST_F(ProjectPaths, SaveAsCopyOfAnAnalysedProjectReopensWithEveryWindowAndCurve)
{
    const QString original = app_test::copyExampleProject(dir.path());
    const QString copy = dir.filePath("copy/horn copy.zoral");
    QDir().mkpath(dir.filePath("copy"));
    std::map<QString, QStringList> before;
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(original);
        ASSERT_TRUE(user.questions.empty()) << text(user.texts());
        // The detailed analysis data (per module, uv-grid) are asked for on the analysis page.
        gui.tabWidget()->setCurrentIndex(kTabAnalysis);
        auto* detailed = gui.analysisSetup().analysisTab()->findChild<QCheckBox*>("checkBoxDetailedAnalysis");
        ASSERT_TRUE(detailed);
        if (!detailed->isChecked())
            detailed->click();
        ASSERT_EQ(analysis::itemAt(gui.project()->firstAnalysis(), "detailed_analysis_data"), "on");
        ASSERT_NO_FATAL_FAILURE(analyse(gui));
        gui.tabWidget()->setCurrentIndex(kTabResults);
        analysis::AnalysisManager& results = tree(gui);
        ASSERT_NO_FATAL_FAILURE(pickFromTree(results, "Return_Loss", {}, "Plot selected return loss"));
        ASSERT_NO_FATAL_FAILURE(pickFromTree(results, "On_Axis_Directivity", {}, "Plot selected on axis directivity"));
        ASSERT_NO_FATAL_FAILURE(pickFromTree(results, "Cuts", "frequency", "Plot all selected patterns"));
        ASSERT_NO_FATAL_FAILURE(pickFromTree(results, "Reflection_Coefficient_Throat", "frequency",
                                             "Plot selected reflection coefficients at throat"));
        {
            // The uv-grid is calculated first, in a progress dialog closed by its OK at the end.
            app_test::ModalAnswers answers;
            answers.every<analysis::ProgressReport>([](analysis::ProgressReport& progress) {
                QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
                if (ok->isEnabled())
                    ok->click();
            });
            ASSERT_NO_FATAL_FAILURE(pickFromTree(results, "Grid", "frequency", "Plot selected pattern in uv-Grid"));
        }
        before = windowContents(area(gui));
        // The uv-grid's two components each get a window.
        ASSERT_EQ(
            text(titlesOf(before)),
            text({"Analysis_0001 - horn1 - On-axis Directivity", "Analysis_0001 - horn1 - Radiation Pattern",
                  "Analysis_0001 - horn1 - Reflection Coefficient", "Analysis_0001 - horn1 - Return Loss",
                  "Analysis_0001 - horn1 - uv-Grid, x1 @ 14.0 GHz", "Analysis_0001 - horn1 - uv-Grid, x2 @ 14.0 GHz"}));
        for (const auto& [title, lines] : before)
            EXPECT_FALSE(lines.isEmpty()) << "window " << title.toStdString() << " shows nothing";
        ASSERT_TRUE(messageTexts().isEmpty()) << text(messageTexts());

        // The copy is made a few seconds after the run: times the copy gave anew would differ.
        QTest::qWait(12000);
        user.files = {copy};
        gui.form().action(ActionId::SaveAs)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << text(user.texts());
        ASSERT_EQ(gui.project()->fileName().toStdString(), copy.toStdString());
        user.answers = {QMessageBox::Discard};
        EXPECT_TRUE(gui.requestQuit());
    }

    // The copy's windows read the copy's files: the original's are out of the way.
    ASSERT_TRUE(QDir().rename(dataFolderOf(original), dir.filePath("original results")));
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {copy};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << text(user.texts());
    ASSERT_EQ(gui.project()->fileName().toStdString(), copy.toStdString());
    EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());
    const auto after = windowContents(area(gui));
    EXPECT_EQ(text(titlesOf(after)), text(titlesOf(before)));
    for (const auto& [title, lines] : before) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_EQ(after.count(title), 1u);
        EXPECT_EQ(text(after.at(title)), text(lines));
    }
    if (!qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST")) {
        gui.tabWidget()->setCurrentIndex(kTabResults);
        gui.mainWindow()->resize(1400, 900);
        area(gui).tileSubWindows();
        settle();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/save_as_copy_reopened.png"));
    }

    // Saved windows that cannot be shown whole say which curve and why: a curve of a type its
    // window does not take, a colour raster of a class its file does not hold.
    QString saved = QString::fromUtf8(bytesOf(copy));
    ASSERT_EQ(saved.count("<PlotCurve type=\"ReturnLoss\">"), 1);
    saved.replace("<PlotCurve type=\"ReturnLoss\">", "<PlotCurve type=\"BeamWidth\">");
    const QRegularExpressionMatch raster = QRegularExpression("<Variable className=\"([^\"]+)\"/>").match(saved);
    ASSERT_TRUE(raster.hasMatch());
    saved.replace(raster.capturedStart(1), raster.capturedLength(1), "NoSuchClass");
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved.toUtf8());
    }
    gui_test::userMessages().clear();
    user.answers = {QMessageBox::Discard};
    user.files = {copy};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    EXPECT_EQ(text(messageTexts()),
              text({"ZORAL Analysis: On analysis plot: Analysis_0001 - horn1 - Return Loss\n\n"
                    "Failed to load data for the following curves: \n\n"
                    "\"Return Loss\"\t In file:   Analysis_0001/horn1/reflections.edi    \n\n"
                    "Due to: A plot of type \"ReturnLoss\" cannot show curves of type \"BeamWidth\"."}));
    // The unknown class is told in the plot handler's error box, whose repeats the user can stop.
    const QErrorMessage* box = tree(gui).plotHandler()->errorDialog();
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->windowTitle() + ": " + box->findChild<QTextEdit*>()->toPlainText(),
              "ZORAL Plot Error: Could not find class: 'NoSuchClass' In file: Analysis_0001/horn1/grid.edi");
}

// The project's smaller duties, each through the menu entry the user takes.
TEST_F(ProjectPaths, NewClosesTheThreeDWindowAndSaveAsKeepsTheFileModeAndWarnsOfFailures)
{
    const QString original = app_test::copyExampleProject(dir.path());
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(original);
    ASSERT_TRUE(user.questions.empty()) << text(user.texts());

    {
        SCOPED_TRACE("File > New closes the 3D window of the old project");
        gui.form().action(ActionId::View3D)->trigger();
        settle();
        ASSERT_TRUE(gui.geometry().view3DDialog()->isVisible());
        app_test::ModalCloser closer;  // New offers the start dialog
        gui.form().action(ActionId::New)->trigger();
        settle();
        EXPECT_FALSE(gui.geometry().view3DDialog()->isVisible());
        gui.openProject(original);
    }
    {
        SCOPED_TRACE("Save As gives the project file the mode new files get");
        for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
            const mode_t earlier = ::umask(mask);
            const QString copy = dir.filePath(QString("mode%1.zoral").arg(mask, 3, 8, QChar('0')));
            user.files = {copy};
            gui.form().action(ActionId::SaveAs)->trigger();
            ::umask(earlier);
            ASSERT_TRUE(user.questions.empty()) << text(user.texts());
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        }
        // Over an existing project, the file keeps the mode it had.
        const QString copy = dir.filePath("mode022.zoral");
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0640), 0);
        user.files = {copy};
        gui.form().action(ActionId::SaveAs)->trigger();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    {
        SCOPED_TRACE("a failed Save As is told in a warning box");
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        user.questions.clear();
        user.files = {dir.filePath("blocker/inside.zoral")};  // its folder is a file
        gui.form().action(ActionId::SaveAs)->trigger();
        ASSERT_EQ(user.questions.size(), 1u) << text(user.texts());
        EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);
        EXPECT_EQ(user.questions[0].title.toStdString(), "Save as");
        EXPECT_EQ(user.questions[0].text.toStdString(),
                  ("Could not create destination directory \"" + dir.filePath("blocker/inside.zoral_data") +
                   "\"\nNot a directory")
                      .toStdString());
    }
}

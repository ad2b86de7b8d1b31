// app_kept_results_test.cpp — what a Save keeps of the user's results, through the main window
// with the real zoral-analysis: plot windows whose result file cannot be read when the project is
// opened again keep every saved curve (and say so), and the curves come back once the file is
// mended.
#include "AnalysisViewer.h"
#include "FancyTabWidget.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "ProjectFile.h"
#include "TabStates.h"
#include "app_example_fixture.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QDateTime>
#include <QFile>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string joined(const QStringList& lines) { return lines.join("\n---\n").toStdString(); }

QStringList messageTexts()
{
    QStringList texts;
    for (const gui_test::UserMessage& m : gui_test::userMessages())
        texts << m.title + ": " + m.text;
    return texts;
}

// Every "PlotCurve" element of a saved project file, as its bytes stand there.
QStringList curveElements(const QByteArray& project)
{
    QStringList elements;
    const QString text = QString::fromUtf8(project);
    static const QRegularExpression element("<PlotCurve\\b.*?</PlotCurve>",
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = element.globalMatch(text); it.hasNext();)
        elements << it.next().captured(0);
    return elements;
}

struct KeptResults : ExampleOpen {
    KeptResults() { gui_test::userMessages().clear(); }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }
    QList<plot::PlotWidget*> plotWindows(ZoralGUI& gui)
    {
        QList<plot::PlotWidget*> windows;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            if (auto* plot = qobject_cast<plot::PlotWidget*>(sub->widget()))
                windows << plot;
        return windows;
    }
    // File > Save, as the user picks it; nothing asked.
    void save(ZoralGUI& gui)
    {
        user.questions.clear();
        gui.form().action(ActionId::Save)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << user.asked();
        ASSERT_TRUE(gui.project()->isClean());
    }
    // File > Open of the project, as the user picks it (the project open is clean: nothing asked).
    void reopen(ZoralGUI& gui, const QString& file)
    {
        gui_test::userMessages().clear();
        user.questions.clear();
        user.files = {file};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_TRUE(user.questions.empty()) << user.asked();
        ASSERT_EQ(gui.project()->fileName(), file);
    }
    // A picture of the results page with its windows tiled, kept under the build tree when the test
    // runs on the X server.
    void picture(ZoralGUI& gui, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
            return;
        gui.tabWidget()->setCurrentIndex(kTabResults);
        gui.mainWindow()->resize(1400, 900);
        gui.mainWindow()->show();
        tree(gui).analysisViewer()->tileSubWindows();
        settle();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/" + name + ".png"));
    }
};

}  // namespace

// Three windows of a run's patterns are saved; its pattern file is then damaged (a size that no
// longer matches its values), cut short as by a run being redone, or missing. Opened again, each
// window says that the data of its six curves could not be read, and Save writes every curve back
// as it was: the project file is the one saved before, byte for byte. The file mended (its bytes
// and time as the run left them), the project opens with every curve drawn again.
TEST_F(KeptResults, PlotWindowsOfAnUnreadableResultFileKeepTheirCurvesThroughASave)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString file = gui.project()->fileName();
    bool failed = false;
    analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.tabWidget()->setCurrentIndex(kTabResults);
    analysis::AnalysisManager& results = tree(gui);
    results.expandAll();
    const QModelIndex cuts = findRow(results.model(), {}, "Cuts");
    ASSERT_TRUE(cuts.isValid());
    ASSERT_EQ(results.model()->rowCount(cuts), 3);
    for (int f = 0; f < 3; ++f) {
        QAction* plotPatterns = rowMenuEntry(results, results.model()->index(f, 0, cuts), "Plot all selected patterns");
        ASSERT_TRUE(plotPatterns);
        plotPatterns->trigger();
        settle();
    }
    ASSERT_EQ(plotWindows(gui).size(), 3);
    for (plot::PlotWidget* window : plotWindows(gui))
        ASSERT_EQ(window->curves().size(), 6) << window->windowTitle().toStdString();
    ASSERT_NO_FATAL_FAILURE(save(gui));
    ASSERT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    const QByteArray saved = bytesOf(file);
    const QStringList savedCurves = curveElements(saved);
    ASSERT_EQ(savedCurves.size(), 18);
    ASSERT_EQ(QString::fromUtf8(saved).count("<PlotWidget "), 3);

    const QString pattern = dataFolderOf(file) + "/Analysis_0001/horn1/cut.edi";
    const QByteArray intact = bytesOf(pattern);
    const QDateTime written = QFileInfo(pattern).lastModified();
    const QString refusal = "ZORAL EDI access: Could not open file:\n\n" + pattern + "\n\nEDI description:\n";
    struct Damage {
        const char* name;
        std::function<void()> apply;
        QString reason;  // the kept curves' report gives it
        int refusals;    // the reader's refusals of the file told, one per window
    };
    const Damage damages[] = {
        {"a size one less than the values",
         [&] {
             QString damaged = QString::fromUtf8(intact);
             const QRegularExpression sizes("<Sizes> (\\d+) (\\d+) 361 (\\d+)</Sizes>");
             ASSERT_TRUE(sizes.match(damaged).hasMatch());
             damaged.replace(sizes, "<Sizes> \\1 \\2 360 \\3</Sizes>");
             writeBytes(pattern, damaged.toUtf8());
         },
         "Data file\\(s\\) that could not be read.", 3},
        {"cut short half-way", [&] { writeBytes(pattern, intact.left(intact.size() / 2)); },
         "Data file\\(s\\) that could not be read.", 3},
        {"missing", [&] { ASSERT_TRUE(QFile::remove(pattern)); }, "Missing \\(or renamed\\) data file\\(s\\).", 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ASSERT_NO_FATAL_FAILURE(damage.apply());
        ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
        const QList<plot::PlotWidget*> windows = plotWindows(gui);
        ASSERT_EQ(windows.size(), 3);
        QStringList titles;
        for (plot::PlotWidget* window : windows) {
            EXPECT_TRUE(window->curves().isEmpty());
            QString title = window->parentWidget()->windowTitle();
            titles << title.remove(QRegularExpression("^Plot \\[\\d+\\] - "));
        }
        EXPECT_EQ(titles.join("\n").toStdString(),
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]\n"
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]\n"
                  "Analysis_0001 - horn1 - Radiation Pattern [data of 6 curves not read]");
        // The reader's refusal of the file (its reason is the reader's), then what each window keeps.
        QStringList kept;
        for (const QString& text : messageTexts())
            if (!text.startsWith(refusal))
                kept << text;
        EXPECT_EQ(messageTexts().size() - kept.size(), damage.refusals) << joined(messageTexts());
        EXPECT_EQ(kept.size(), 3) << joined(messageTexts());
        const QRegularExpression report(
            "^ZORAL Analysis: On analysis plot: Analysis_0001 - horn1 - Radiation Pattern\n\n"
            "Failed to load data for the following curves: \n\n"
            "(\"[^\"\n]+\"\t In file:   Analysis_0001/horn1/cut.edi    \n){6}\n"
            "Due to: " +
            damage.reason +
            "\n\nThe window keeps these curves as they were saved: the project is saved with them, and they are "
            "shown when it is opened again with their data readable.$");
        for (const QString& text : kept)
            EXPECT_TRUE(report.match(text).hasMatch()) << text.toStdString();
        if (&damage == &damages[0])
            picture(gui, "kept_curves_unread");

        ASSERT_NO_FATAL_FAILURE(save(gui));
        const QByteArray again = bytesOf(file);
        EXPECT_EQ(curveElements(again).join("\n").toStdString(), savedCurves.join("\n").toStdString());
        EXPECT_EQ(QString::fromUtf8(again).toStdString(), QString::fromUtf8(saved).toStdString());

        // Mended: the run's bytes and time again. Every curve is drawn, nothing is told.
        writeBytes(pattern, intact);
        {
            QFile mended(pattern);
            ASSERT_TRUE(mended.open(QIODevice::ReadWrite));
            ASSERT_TRUE(mended.setFileTime(written, QFileDevice::FileModificationTime));
        }
        ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
        EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
        ASSERT_EQ(plotWindows(gui).size(), 3);
        for (plot::PlotWidget* window : plotWindows(gui)) {
            EXPECT_EQ(window->curves().size(), 6);
            EXPECT_FALSE(window->windowTitle().contains("not read")) << window->windowTitle().toStdString();
            for (plot::PlotCurve* c : window->curves())
                EXPECT_EQ(c->dataSize(), 361u);
        }
        if (&damage == &damages[0])
            picture(gui, "kept_curves_mended");
        ASSERT_NO_FATAL_FAILURE(save(gui));
        EXPECT_EQ(curveElements(bytesOf(file)).join("\n").toStdString(), savedCurves.join("\n").toStdString());
    }
}

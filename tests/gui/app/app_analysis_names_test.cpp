// app_analysis_names_test.cpp — the names the GUI makes of an analysis's name, through the main
// window with the real zoral-analysis (offscreen): a long analysis name is either taken, and then
// every run of it writes its result files under their whole names, its u-v grid and aperture field
// are computed on first use and Delete removes the run whole, or it is refused at once, at the
// Analysis page's Add and at Analyse Horn before anything is saved, with its length and the name it
// would make.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AnalysisViewer.h"
#include "FancyTabWidget.h"
#include "FilterInputDialog.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

QString joined(const QStringList& lines) { return lines.join("\n"); }

struct AnalysisNames : ExampleOpen {
    AnalysisNames() { gui_test::userMessages().clear(); }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }

    // Every message and question since the last call, "title: text", and the record cleared.
    QString told()
    {
        QStringList all;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            all << m.title + ": " + m.text;
        for (const Question& q : user.questions)
            all << q.title + ": " + q.text;
        gui_test::userMessages().clear();
        user.questions.clear();
        return all.join(" | ");
    }

    // The files below folder, relative to it, sorted.
    static QStringList filesBelow(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The Analysis page's Add button, the name typed into its dialog and Ok pressed.
    void add(ZoralGUI& gui, const QString& name)
    {
        gui.tabWidget()->setCurrentIndex(kTabAnalysis);
        settle();
        analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
        ModalAnswers answers;
        answers.once<widgets::FilterInputDialog>([&](widgets::FilterInputDialog& dialog) {
            QLineEdit* line = dialog.comboBox()->lineEdit();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, name);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(tab->findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
        settle();
    }

    // Analysis > Analyse Horn, OK in the launcher, the progress dialog closed at the run's end;
    // whether a run ended well.
    bool analyse(ZoralGUI& gui)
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
        return closed && !failed;
    }

    // The entry of the menu of the first row of tag (with childTag, its first such child) picked
    // with the mouse, every progress dialog it opens closed at its end; the number of runs.
    int pick(ZoralGUI& gui, const QString& tag, const QString& childTag, const QString& entry)
    {
        int runs = 0;
        ModalAnswers answers;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (!progress.isVisible() || (!ok->isEnabled() && !progress.failed()))
                return;
            ++runs;
            (progress.failed() ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.tabWidget()->setCurrentIndex(kTabResults);
        analysis::AnalysisManager& results = tree(gui);
        results.expandAll();
        settle();
        const QModelIndex row = findRow(results.model(), {}, tag, childTag);
        EXPECT_TRUE(row.isValid()) << tag.toStdString() << "/" << childTag.toStdString();
        if (!row.isValid())
            return 0;
        QAction* action = clickedRowEntry(results, row, entry);
        EXPECT_TRUE(action) << entry.toStdString();
        if (action)
            action->trigger();
        settle();
        return runs;
    }
};

}  // namespace

// One row per length of the analysis name, each on a copy of the example whose analysis bears it.
// The longest a name may be follows from the names a run makes: "<name>/reflections.edi", held by
// zoral-analysis in 132 characters, leaves 116. A name the GUI takes is one every step runs: the run
// writes its results under their whole names, the u-v grid and the aperture field (computed from
// the run's stored objects under a prefix) land in the analysis's folder, and Delete leaves no trace
// of the run. A longer name is refused as it is typed into Add and at Analyse Horn, before the save
// and the launcher, the project on disk as it was.
TEST_F(AnalysisNames, ALongNameIsTakenWithEveryFileOfItsRunsOrRefusedAtOnce)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    EXPECT_EQ(analysis::longestAnalysisName(), 116);
    QStringList seen, expected;
    for (const int length : {100, 108, 116, 117, 128, 129, 132}) {
        const QString name = "a" + QString(length - 1, QChar('x'));
        const QString typed = "b" + QString(length - 1, QChar('y'));
        const QString folder = dir.filePath(QString::number(length));
        QDir().mkpath(folder);
        const QString project = copyExampleProject(folder);
        replaceInObjectFile(project, "horn1  corrugated_horn_mode_matching", name + "  corrugated_horn_mode_matching");
        const QString data = project + "_data";
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_EQ(gui.project()->fileName(), project);
        ASSERT_EQ(gui.project()->analysisList()->names(), QStringList{name});
        told();
        // The names stand as <N> and <T> in what is seen.
        const auto shown = [&](QString text) { return text.replace(name, "<N>").replace(typed, "<T>"); };

        // Add with a name as long, typed: taken (and saved, so that the run computes both), or
        // refused with nothing added.
        add(gui, typed);
        const QStringList names = gui.project()->analysisList()->names();
        const QString said = told();
        seen << shown(QString("%1: add %2 [%3]")
                          .arg(length)
                          .arg(names == QStringList{name, typed} ? "taken"
                               : names == QStringList{name}      ? "refused"
                                                                 : "left " + names.join(", "))
                          .arg(said));
        if (names.size() == 2) {
            gui.form().action(ActionId::Save)->trigger();
            settle();
            ASSERT_TRUE(gui.project()->isClean());
        }
        told();

        // Analysis > Analyse Horn.
        const auto before = snapshot(data);
        const bool ran = analyse(gui);
        const QString run = data + "/Analysis_0001";
        QString outcome;
        if (ran) {
            outcome = QString("ran, writing %1").arg(shown(filesBelow(run).join(" ")));
        } else {
            const std::string changed = changes(before, snapshot(data));
            outcome =
                QString("not run, %1")
                    .arg(changed.empty() ? "the project as it was" : "changed:\n" + QString::fromStdString(changed));
        }
        seen << shown(QString("%1: analyse %2 [%3]").arg(length).arg(outcome, told()));
        if (!ran)
            continue;

        // The u-v grid and the aperture field, computed on their first use.
        const int gridRuns = pick(gui, "Grid", "frequency", "Plot selected pattern in uv-Grid");
        const int apertureRuns = pick(gui, "Aperture_Fields", "frequency", "Plot selected aperture fields");
        seen << shown(QString("%1: grid %2, aperture %3, writing %4 [%5]")
                          .arg(length)
                          .arg(gridRuns)
                          .arg(apertureRuns)
                          .arg(filesBelow(run).join(" "), told()));

        // Delete... of the run, Yes to close its windows too: the run's folder is gone, the rest of
        // the data folder as it was before the run.
        ModalAnswers yes;
        yes.once<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        const int deleteRuns = pick(gui, "Analysis", {}, "Delete...");
        const std::string left = changes(before, snapshot(data));
        seen << shown(QString("%1: delete %2%3")
                          .arg(length)
                          .arg(deleteRuns == 0 && !QFileInfo::exists(run) ? "whole" : "not whole")
                          .arg(left.empty() ? QString() : ", left:\n" + QString::fromStdString(left)));
        told();
    }
    const QString files =
        "<N>/cut.edi <N>/reflections.dat <N>/reflections.edi <T>/cut.edi <T>/reflections.dat "
        "<T>/reflections.edi geometry.kmd geometry.kob geometry.svg";
    // The first analysis's grid and aperture field: the rows picked are the first of their kinds.
    const QString computed =
        "<N>/aperture.edi <N>/cut.edi <N>/grid.edi <N>/reflections.dat <N>/reflections.edi "
        "<T>/cut.edi <T>/reflections.dat <T>/reflections.edi geometry.kmd geometry.kob "
        "geometry.svg";
    const auto refusal = [](int length, const QString& who) {
        return QString(
                   "The analysis name %1 has %2 characters: the GUI would name its results file "
                   "%1/reflections.edi, %3 characters, more than the 132 characters zoral-analysis holds of it. "
                   "An analysis name may have at most 116 characters.")
            .arg(who)
            .arg(length)
            .arg(length + 16);
    };
    for (const int length : {100, 108, 116})
        expected << QString("%1: add taken []").arg(length)
                 << QString("%1: analyse ran, writing %2 []").arg(length).arg(files)
                 << QString("%1: grid 1, aperture 1, writing %2 []").arg(length).arg(computed)
                 << QString("%1: delete whole").arg(length);
    for (const int length : {117, 128, 129, 132})
        expected << QString("%1: add refused [ZORAL: Failed to create analysis.. \n%2]")
                        .arg(length)
                        .arg(refusal(length, "<T>"))
                 << QString(
                        "%1: analyse not run, the project as it was [ZORAL: %2\n\nNo run was started. Delete the "
                        "analysis on the Analysis page and add it again under a shorter name.]")
                        .arg(length)
                        .arg(refusal(length, "<N>"));
    EXPECT_EQ(joined(seen).toStdString(), joined(expected).toStdString());
}

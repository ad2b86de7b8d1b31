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
#include "CalculateCuts.h"
#include "EditingDialogs.h"
#include "ExportSwe.h"
#include "FancyTabWidget.h"
#include "FilterInputDialog.h"
#include "GeometryImporter.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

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
    EXPECT_EQ(joined(seen), joined(expected));
}

// Analysis > Analyse Tolerances: under each table header of the study's progress log stand the
// frequencies' return losses in dB, one line each; the first table is the nominal horn's, whose
// figures the statistics file names too, and the samples' figures give the statistics' mean, spread
// and worst value that zoral-analysis wrote.
TEST_F(AnalysisNames, TheToleranceStudysLogShowsTheRowsOfItsTables)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        typeInto(dialog.samplesEdit()->lineEdit(), "2", Qt::Key_Tab);
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QString log;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (!ok->isEnabled())
            return;
        log = progress.log()->toPlainText();
        ok->click();
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();
    settle();
    ASSERT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    // Each table: its header and what follows it up to the next blank line.
    const QStringList lines = log.split('\n');
    QList<QStringList> tables;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("Frequency                Module         Return loss"))
            continue;
        QStringList rows;
        for (int j = i + 1; j < lines.size() && !lines[j].trimmed().isEmpty(); ++j)
            rows << lines[j].simplified();
        tables << rows;
    }
    ASSERT_EQ(tables.size(), 3) << log.toStdString();  // the nominal horn and two samples
    // A sample's perturbed radii keep apart modules the nominal horn merges, so that a sample may
    // have more modules than the nominal horn's 72.
    static const QRegularExpression row("^#([123])/3 (1[456])\\.000 GHz (\\d+)/\\3 (\\d+\\.\\d\\d) dB$");
    for (const QStringList& table : tables) {
        ASSERT_EQ(table.size(), 3) << log.toStdString();
        for (int k = 0; k < 3; ++k) {
            const QRegularExpressionMatch m = row.match(table[k]);
            ASSERT_TRUE(m.hasMatch()) << table[k].toStdString();
            EXPECT_EQ(m.captured(1).toInt(), k + 1);
            EXPECT_EQ(m.captured(2).toInt(), 14 + k);
        }
    }
    // The nominal column of the statistics' return loss table, rounded as the log rounds.
    QFile file(dir.filePath("horn.zoral_data/Tolerance_0001/tolerance_statistics.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList statistics = QString::fromUtf8(file.readAll()).split('\n');
    const int at = statistics.indexOf(QRegularExpression("^Return loss performance"));
    ASSERT_GE(at, 0);
    // The samples' rows against the statistics zoral-analysis wrote of them: their mean, spread
    // and worst (least) return loss, each within what the log's two decimals leave.
    const auto loss = [&](int table, int k) { return row.match(tables[table][k]).captured(4).toDouble(); };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(tables[0][k].toStdString() + " / " + statistics.value(at + 3 + k).toStdString());
        const QStringList words = statistics.value(at + 3 + k).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 6);
        EXPECT_EQ(row.match(tables[0][k]).captured(3), "72");
        EXPECT_EQ(row.match(tables[0][k]).captured(4), QString::number(words[2].toDouble(), 'f', 2));
        const double a = loss(1, k), b = loss(2, k);
        EXPECT_NEAR((a + b) / 2, words[3].toDouble(), 0.0051) << "mean";
        EXPECT_NEAR(std::abs(a - b) / 2, words[4].toDouble(), 0.0051) << "standard deviation";
        EXPECT_NEAR(std::min(a, b), words[5].toDouble(), 0.0051) << "worst";
        // Return losses of a matched horn, in dB: not a reflection's magnitude.
        for (int table = 0; table < 3; ++table)
            EXPECT_GT(loss(table, k), 10.0) << tables[table][k].toStdString();
    }
}

// File > Import > Horn Geometry of a project whose objects begin, in another letter case, with the
// prefix the import would take: names are the same whatever their case, so that prefix is not
// free and the next one is taken; the file's sections are read and offered. With the usual prefix
// ("imported1_" beside "Imported1_feed") and with the shortened one that long names need ("i1_"
// beside "I1_feed", the file's flare named by 125 characters).
TEST_F(AnalysisNames, APrefixIsFreeOnlyWhenNoNameBeginsWithItInAnyCase)
{
    struct Case {
        QString renamed;  // the target project's feed renamed so
        int flareLength;  // the imported file's flare named by as many characters (0: as it is)
        QString prefix;   // the prefix the import reads under
    };
    const Case cases[] = {{"Imported1_feed", 0, "imported2_"}, {"I1_feed", 125, "i2_"}};
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    QStringList seen, expected;
    for (const Case& c : cases) {
        const QString folder = dir.filePath(c.renamed);
        QDir().mkpath(folder + "/target");
        QDir().mkpath(folder + "/source");
        const QString target = copyExampleProject(folder + "/target");
        replaceInObjectFile(target, "feed  circular", c.renamed + "  circular");
        replaceInObjectFile(target, "ref(feed)", "ref(" + c.renamed + ")");
        const QString source = copyExampleProject(folder + "/source");
        QString flare = "flare";
        if (c.flareLength > 0) {
            flare = "flare" + QString(c.flareLength - 5, QChar('x'));
            replaceInObjectFile(source, "flare  single", flare + "  single");
            replaceInObjectFile(source, "ref(flare)", "ref(" + flare + ")");
        }
        user.files = {target};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_EQ(gui.project()->fileName(), target);
        told();
        QStringList shown;
        QString prefix;
        const DialogRunner previous = setEditingDialogRunner([&](QDialog& dialog) {
            auto* items = dialog.findChild<QTreeWidget*>("treeWidget");
            for (QTreeWidgetItemIterator it(items); *it; ++it)
                shown << (*it)->text(0);
            if (auto* importer = qobject_cast<editing::ZoralGeometryImporter*>(&dialog))
                prefix = importer->prefix();
            return int(QDialog::Rejected);
        });
        user.files = {source};
        gui.form().action(ActionId::Import_geometry)->trigger();
        settle();
        setEditingDialogRunner(previous);
        seen << QString("%1: read under %2, offering %3 [%4]")
                    .arg(c.renamed, prefix, shown.join(" "), told())
                    .replace(flare, "<flare>");
        expected << QString("%1: read under %2, offering horn feed converter <flare> []").arg(c.renamed, c.prefix);
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

// Results > Pattern Cuts > Recalculate cuts...: the dialog takes what the run's cut takes and
// zoral-analysis computes (any angle, an end not below its start, no more points than a field
// holds) and refuses the rest in the dialog with the reason, before anything is sent: OK then keeps
// the dialog open and the cut file as it was. Angles beyond the ±9999.99 the boxes once cut them to
// are computed as typed.
TEST_F(AnalysisNames, RecalculateCutsTakesTheAnglesTheCutTakesAndRefusesTheRest)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_TRUE(analyse(gui)) << joined(messageTexts());
    const QString cutFile = dir.filePath("horn.zoral_data/Analysis_0001/horn1/cut.edi");
    const QString theta(QChar(0x03B8)), phi(QChar(0x03C6));
    struct Case {
        QString thetaStart, thetaEnd, thetaN, phiStart, phiEnd, phiN;
        QString refusal;  // empty: taken and computed
    };
    const Case cases[] = {
        // The angles told as typed, not in the boxes' fixed form.
        {"100", "50", "361", "0", "90", "3",
         "End " + theta + " 50 is less than Start " + theta +
             " 100: the end of a cut's range must not lie below its start."},
        {"0", "180", "361", "90", "0", "3",
         "End " + phi + " 0 is less than Start " + phi + " 90: the end of a cut's range must not lie below its start."},
        {"0", "180", "100000", "0", "90", "100000",
         "The cut would have 10000000000 points (100000 " + theta + " values times 100000 " + phi +
             " values), more than the 2147483647 a field can hold."},
        {"-20000", "20000", "5", "-10000.5", "10000.5", "2", ""},
    };
    QStringList seen, expected;
    for (const Case& c : cases) {
        const QByteArray before = bytesOf(cutFile);
        QString refusal;
        bool stayed = false;
        {
            ModalAnswers answers;
            answers.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
                const auto field = [&](const char* name) { return dialog.findChild<QAbstractSpinBox*>(name); };
                for (const auto& [name, text] :
                     {std::pair{"thetaStart", c.thetaStart}, std::pair{"thetaEnd", c.thetaEnd},
                      std::pair{"thetaN", c.thetaN}, std::pair{"phiStart", c.phiStart}, std::pair{"phiEnd", c.phiEnd},
                      std::pair{"phiN", c.phiN}})
                    typeInto(field(name), text, Qt::Key_Tab);
                dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
                settle();
                refusal = shownRefusal(dialog, "labelRefusal");
                stayed = dialog.isVisible();
                if (stayed)
                    dialog.reject();
            });
            finishRuns(answers, nullptr, nullptr);
            gui.tabWidget()->setCurrentIndex(kTabResults);
            settle();
            QAction* recalculate =
                clickedRowEntry(tree(gui), findRow(tree(gui).model(), {}, "Cuts"), "Recalculate cuts...");
            ASSERT_TRUE(recalculate);
            recalculate->trigger();
            settle();
        }
        const QByteArray after = bytesOf(cutFile);
        seen << QString("%1..%2 x %3, %4..%5 x %6: %7, %8, %9 [%10]")
                    .arg(c.thetaStart, c.thetaEnd, c.thetaN, c.phiStart, c.phiEnd, c.phiN)
                    .arg(stayed ? "open" : "closed", after == before ? "the file as it was" : "the file written",
                         refusal, told());
        expected << QString("%1..%2 x %3, %4..%5 x %6: %7, %8, %9 []")
                        .arg(c.thetaStart, c.thetaEnd, c.thetaN, c.phiStart, c.phiEnd, c.phiN)
                        .arg(c.refusal.isEmpty() ? "closed" : "open",
                             c.refusal.isEmpty() ? "the file written" : "the file as it was", c.refusal);
        if (c.refusal.isEmpty()) {
            // The angles as typed, in the cut the run's object file keeps.
            const QString kob = QString::fromUtf8(bytesOf(dir.filePath("horn.zoral_data/Analysis_0001/geometry.kob")));
            EXPECT_TRUE(kob.contains("theta_range      : struct(start: -20000.0, end: 20000.0, np: 5.0)"))
                << kob.toStdString();
            EXPECT_TRUE(kob.contains("phi_range        : struct(start: -10000.5, end: 10000.5, np: 2.0)"))
                << kob.toStdString();
        }
    }
    EXPECT_EQ(joined(seen), joined(expected));
}

// File > Export > Export SWE, an offset typed, OK, and Cancel in the file chooser: the dialog is
// there again with the offset typed; OK and a file chosen then exports.
TEST_F(AnalysisNames, CancelInTheSweExportsChooserGoesBackToTheDialog)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_TRUE(analyse(gui)) << joined(messageTexts());
    told();
    QString afterCancel;
    bool openAfterCancel = false;
    ModalAnswers answers;
    answers.once<ExportSwe>([&](ExportSwe& dialog) {
        typeInto(dialog.tUnitLineEdit->lineEdit(), "-0.02", Qt::Key_Tab);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();  // the chooser: Cancel
        settle();
        openAfterCancel = dialog.isVisible();
        afterCancel = dialog.tUnitLineEdit->lineEdit()->text();
        if (openAfterCancel)
            dialog.buttonBox->button(QDialogButtonBox::Ok)->click();  // the chooser: a file
    });
    int runs = 0;
    finishRuns(answers, &runs, nullptr);
    const QString file = dir.filePath("offset.sph");
    user.files = {QString(), file};
    gui.form().action(ActionId::Export_SWE)->trigger();
    settle();
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(afterCancel, "-0.02");
    EXPECT_EQ(user.fileCaptions.size(), 2u);
    EXPECT_GT(QFileInfo(file).size(), 100);
    EXPECT_EQ(told(), "");
}

// tolerance_test.cpp — the tolerance study's set-up dialog offscreen with the real zoral-analysis:
// the example project's analysis perturbed in a small study started from the main window's action,
// whose statistics file must appear with the dialog's values; the name check's answers; a project
// the user declines to save starts nothing.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisSelector.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "FancyTabWidget.h"
#include "GeneratedObject.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "class/horn_section/tolerance_limits.h"
#include "gui_test_support.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QErrorMessage>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace zoral::link;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;

namespace {

struct Tolerance : ::testing::Test {
    Tolerance()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    void open(ZoralGUI& gui)
    {
        gui.openProject(app_test::copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_EQ(gui.project()->analysisCount(), 1);
    }
    QString textOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

void type(QLineEdit* line, const QString& text)
{
    line->setText(text);
    emit line->editingFinished();
}

}  // namespace

TEST_F(Tolerance, StudyFromTheMenuWritesItsStatisticsWithTheDialogsValues)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    open(gui);
    const ClassBasePtr horn1 = gui.project()->analysisList()->objectAt(0);
    const QString exteriorBefore = horn1->valueText(parseAttributePath("exterior_analysis"));

    app_test::ModalAnswers answers;
    QString objectName, initialName, initialTolerance;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        objectName = QString::fromStdString(dialog.toleranceObject()->name());
        initialName = dialog.nameEdit()->text();
        initialTolerance = dialog.toleranceObject()->valueText(parseAttributePath("radial_tolerance"));
        app_test::typeValue(dialog.longitudinalEdit(), "0.05");
        type(dialog.samplesEdit()->lineEdit(), "2");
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

    EXPECT_EQ(objectName, "horn1_tolerance");
    EXPECT_EQ(initialName, "Tolerance_0001");
    EXPECT_EQ(initialTolerance, "0.1 mm");
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    const QDir run(dir.filePath("horn.zoral_data/Tolerance_0001"));
    const QString statistics = textOf(run.filePath("tolerance_statistics.txt"));
    ASSERT_FALSE(statistics.isEmpty()) << log.toStdString();
    // The dialog's values reached the analysis program's object: the statistics say so.
    for (const char* line : {"Influence of tolerances - statistic analysis",
                             "Longitudinal tolerance:", "Number of samplings:                  2",
                             "Return loss performance", "On Axis Directivity"})
        EXPECT_TRUE(statistics.contains(line)) << line << "\n" << statistics.toStdString();
    const QStringList lines = statistics.split('\n');
    // "<label>: <number> <unit>"
    const auto figure = [&](const char* label) {
        const QStringList words = lines.filter(label).value(0).section(':', 1).split(' ', Qt::SkipEmptyParts);
        return std::pair{words.value(0).toDouble(), words.value(1)};
    };
    EXPECT_EQ(figure("Longitudinal tolerance:"), std::pair(0.05, QString("mm")));
    EXPECT_EQ(figure("Radial tolerance:"), std::pair(0.1, QString("mm")));
    // Per frequency, for return loss, cross-polar level and directivity: nominal, mean, standard
    // deviation and worst figure. Of two samples the worst is one, the mean lies halfway, so the mean
    // is one standard deviation from the worst.
    const QStringList rows = lines.filter(QRegExp("^1[456]\\.0000 GHz "));
    ASSERT_EQ(rows.size(), 9) << statistics.toStdString();
    for (const QString& row : rows) {
        const QStringList words = row.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(words.size(), 6) << row.toStdString();
        const double mean = words[3].toDouble(), deviation = words[4].toDouble(), worst = words[5].toDouble();
        EXPECT_NEAR(std::fabs(mean - worst), deviation, 1e-4 * std::max(1.0, std::fabs(mean))) << row.toStdString();
    }

    // The run's files repeat it, and the study object in them holds what was typed.
    const QString kmd = textOf(run.filePath("geometry.kmd"));
    EXPECT_TRUE(kmd.startsWith("files read all geometry.kob\n")) << kmd.toStdString();
    EXPECT_TRUE(kmd.contains("get_influence")) << kmd.toStdString();
    const QString kob = textOf(run.filePath("geometry.kob"));
    EXPECT_TRUE(kob.contains(QRegExp("horn1_tolerance\\s+horn_tolerance"))) << kob.toStdString();
    EXPECT_TRUE(kob.contains(QRegExp("no_of_samples\\s*:\\s*2"))) << kob.toStdString();
    EXPECT_TRUE(kob.contains(QRegExp("source\\s*:\\s*ref\\(horn1\\)"))) << kob.toStdString();
    EXPECT_TRUE(kob.contains(QRegExp("exterior_analysis\\s*:\\s*off"))) << kob.toStdString();

    // The analysis keeps its exterior setting and its own result files (the study's copy in the
    // run folder writes none); the study's instances are gone; the run is listed.
    EXPECT_EQ(horn1->valueText(parseAttributePath("exterior_analysis")), exteriorBefore);
    EXPECT_TRUE(kob.contains(QRegExp("output_file_name\\s*:\\s*\" \""))) << kob.toStdString();
    EXPECT_EQ(std::dynamic_pointer_cast<GeneratedObject>(horn1)->member("output_file_name")->text.text(), "horn1.edi");
    EXPECT_EQ(std::dynamic_pointer_cast<GeneratedObject>(horn1)->member("coef_file_name")->text.text(), "horn1.bin");
    EXPECT_TRUE(gui.proxy()->channel()->browseFunctions().empty());
    EXPECT_EQ(gui.tabWidget()->currentIndex(), kTabResults);
    const QString project = textOf(dir.filePath("horn.zoral"));
    EXPECT_TRUE(project.contains("tolerance_statistics=\"tolerance_statistics.txt\"")) << project.toStdString();
}

TEST_F(Tolerance, NameCheckAndDeclinedSave)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    open(gui);
    analysis::AnalysisManager* tree = gui.results().resultsTree();
    tree->setup()->addTolerance("Tolerance_0003");
    analysis::ToleranceDialog dialog(tree, gui.mainWindow(), nullptr, gui.project(), gui.proxy());
    EXPECT_EQ(dialog.nameEdit()->text(), "Tolerance_0004");
    EXPECT_EQ(dialog.windowTitle(), "ZORAL - Tolerance Analysis Setup");
    ASSERT_TRUE(dialog.toleranceObject());
    EXPECT_EQ(dialog.toleranceObject()->valueText(parseAttributePath("no_of_samples")), "10");

    std::vector<std::pair<QString, QString>> asked;
    bool answer = false;
    dialog.setNameQuestion([&](QWidget*, const QString& title, const QString& text) {
        asked.emplace_back(title, text);
        return answer;
    });
    QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    struct Case {
        QString typed;
        bool answer;
        QString question;  // empty: no question
        QString kept;
        bool okEnabled;
    };
    const Case cases[] = {
        {"Study_A", false, "", "Study_A", true},
        {"Tolerance_0003", true,
         "The selected tolerance name is not unique.\nSelect 'Ok' to use 'Tolerance_0004', or 'No' to edit some "
         "more...",
         "Tolerance_0004", true},
        {"", false,
         "The selected tolerance name is empty.\nSelect 'Ok' to use 'Tolerance_0004', or 'No' to edit some more...", "",
         false},
        {"../outside", false,
         "The selected tolerance name cannot be a folder name: it holds a \"/\", which separates folders.\nSelect "
         "'Ok' to use 'Tolerance_0004', or 'No' to edit some more...",
         "../outside", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        asked.clear();
        answer = c.answer;
        type(dialog.nameEdit(), c.typed);
        if (c.question.isEmpty()) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].first, "Tolerance Settings");
            EXPECT_EQ(asked[0].second, c.question);
        }
        EXPECT_EQ(dialog.nameEdit()->text(), c.kept);
        EXPECT_EQ(ok->isEnabled(), c.okEnabled);
    }

    // Unsaved changes the user will not save: the dialog stays open and no run is made.
    type(dialog.nameEdit(), "Study_B");
    gui.project()->undoStack()->push(new QUndoCommand("an edit"));
    int saves = 0;
    dialog.setSaveQuestion([](QWidget*, const QString& title, const QString& text) {
        EXPECT_EQ(title, "ZORAL");
        EXPECT_EQ(text, "The project must be saved before starting the tolerance analysis.\nSave project now?");
        return false;
    });
    dialog.setProjectSaver([&] { return ++saves > 0; });
    dialog.open();
    ASSERT_TRUE(dialog.selector()->selectedAnalysis());
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data/Study_B")).exists());
    EXPECT_FALSE(tree->setup()->document().toString().contains("Study_B"));
    dialog.reject();
}

// The dialog's limits and the analysis program's refusal are one rule's: for the example horn
// (narrowest wall radius 9.5 mm, the feed's; teeth 0.666667 mm wide, a fifth of the 3.33 mm pitch of
// both the converter and the flare, which bound no length: a tooth drawn away joins two slots) the
// fields take what the rule takes, and a study given the rule's bound all the same is refused by
// zoral-analysis with the rule's text before its first analysis: no result, and the run's folder
// goes again.
TEST_F(Tolerance, TheDialogsLimitsAndTheStudysRefusalAreOneRule)
{
    const double tooth = 0.2 * 0.100 / 30;
    HornExtent example;  // a wall with the example's narrowest radius and shortest piece
    for (const auto& [z, rho] : std::vector<std::pair<double, double>>{{-0.140, 0.0095},
                                                                       {-0.120, 0.0095},
                                                                       {-0.120, 0.0185},
                                                                       {-0.120 + tooth, 0.0185},
                                                                       {-0.120 + tooth, 0.0105},
                                                                       {0.0, 0.0105}})
        example.add(z, rho);
    const ToleranceLimits limits = tolerance_limits(example);
    ASSERT_NEAR(limits.radial.value, 0.0095, 1e-12);
    ASSERT_GT(limits.longitudinal.value, 1e98);  // only the longest length a sample may have
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    open(gui);

    app_test::ModalAnswers answers;
    double radial = 0, longitudinal = 0;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        radial = dialog.radialEdit()->maximumValue();
        longitudinal = dialog.longitudinalEdit()->maximumValue();
        // The field refuses the bound; the study's object is given it past the field. zoral-analysis
        // takes it, as it would from a file, and refuses the study when it starts.
        dialog.toleranceObject()->setValueByPath("radial_tolerance",
                                                 QVariant::fromValue(kavro::Unit("mm", limits.radial.value * 1000)));
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QString log;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        // A failed run leaves the dialog open with its Close button.
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        QPushButton* close = progress.buttonBox()->button(QDialogButtonBox::Cancel);
        QPushButton* done = ok->isEnabled() ? ok : close->isEnabled() && close->text() == "Close" ? close : nullptr;
        if (!done)
            return;
        log = progress.log()->toPlainText();
        done->click();
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();

    EXPECT_NEAR(radial, limits.radial.value, 1e-12);
    // No step of the horn bounds a length: only the longest length of a sample, far past any horn.
    EXPECT_GT(longitudinal, 1e98);
    const std::optional<std::string> refusal =
        tolerance_refusal(limits, {1e-4, 0.1, "mm"}, {limits.radial.value, limits.radial.value * 1000, "mm"});
    ASSERT_TRUE(refusal);
    // The refusal is told, its lines as one text.
    QStringList told;
    for (const auto& message : gui_test::userMessages())
        told << message.text.simplified();
    told << log.simplified();
    EXPECT_TRUE(told.join("\n").contains(QString::fromStdString(*refusal))) << told.join("\n").toStdString();
    EXPECT_FALSE(log.contains("Return loss")) << log.toStdString();
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data/Tolerance_0001")).exists());
}

// A study of a horn whose feed is below cut-off at every frequency (the example's 9.5 mm feed, whose
// TE11 cut-off is 9.25 GHz, analysed from 8 to 9 GHz): the warning is told once for the study,
// however many of its analyses find it.
TEST_F(Tolerance, AFeedBelowCutOffIsToldOncePerStudy)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const QString project = app_test::copyExampleProject(dir.path());
    app_test::replaceInObjectFile(project, "start_frequency: 14.0 GHz, end_frequency: 16.0 GHz",
                                  "start_frequency: 8.0 GHz, end_frequency: 9.0 GHz");
    gui.openProject(project);
    ASSERT_EQ(gui.project()->analysisCount(), 1);

    app_test::ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        type(dialog.samplesEdit()->lineEdit(), "4");
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QStringList warnings;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (!ok->isEnabled())
            return;
        // Every warning the run told, one box after the other as the user clicks them away.
        for (QErrorMessage* box : progress.findChildren<QErrorMessage*>())
            for (int shown = 0; box->isVisible() && shown < 50; ++shown) {
                warnings << box->findChild<QTextEdit*>()->toPlainText();
                QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
                ASSERT_FALSE(buttons.isEmpty());
                buttons.front()->click();
            }
        ok->click();
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();

    ASSERT_TRUE(QFile::exists(dir.filePath("horn.zoral_data/Tolerance_0001/tolerance_statistics.txt")));
    ASSERT_EQ(warnings.size(), 1) << warnings.join("\n----\n").toStdString();
    EXPECT_TRUE(warnings[0].contains("The feeding waveguide is BELOW cut-off")) << warnings[0].toStdString();
}

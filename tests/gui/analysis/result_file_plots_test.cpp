// result_file_plots_test.cpp — "Plot &Return Loss From File..." and "Plot &Pattern Cut From File...":
// refused with a message until the project is saved, otherwise the chosen EDI file opens in the
// data selection dialog under its name relative to the project data folder, and the folder is
// remembered; in zoral both entries sit in the Analysis menu and ask through the shell's file
// dialog.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "EdiStatusWindows.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "PlotWidget.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "edi_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace zoral::analysis;
using namespace zoral::plot;
using namespace zoral::geometry;

namespace {

const char* kDocument = R"(<!DOCTYPE Project>
<Project application="ZORAL" version="2.1.0">
 <Analysis name="A" path="A">
  <SubAnalysis name="s1" subpath="s1">
   <Return_Loss path="s1/rl.edi"/>
  </SubAnalysis>
 </Analysis>
</Project>)";

// A return-loss file and a pattern-cut file in folder.
void writeResultFiles(const QDir& folder)
{
    ASSERT_TRUE(folder.mkpath("."));
    ASSERT_TRUE(edi_fixture::writeReturnLoss(folder.filePath("rl.edi").toStdString()));
    ASSERT_TRUE(edi_fixture::writeCircularCut(folder.filePath("cut.edi").toStdString()));
}

struct Entry {
    const char* slot;
    const char* caption;
    const char* file;
    PlotSetupList (*setup)();
    QString dialogTitle() const { return setup().last().caption; }
};
const Entry kEntries[] = {
    {"plotReturnLossFromFile", "Open return loss file", "rl.edi", returnLossPlotSetup},
    {"plotRadiationPatternFromFile", "Open pattern cut file", "cut.edi", fieldCutPlotSetup},
};

class PlotFromFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_test::userMessages().clear();
        QSettings().remove("MainWindow/CurrentPath");
        data = QDir(dir.filePath("horn.zoral_data"));
        ASSERT_TRUE(data.mkpath("."));
        received = QDir(dir.filePath("received"));
        writeResultFiles(received);
        handler.setDataFolder(data);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        tree.setFileChooser([this](const QString& caption, const QString& start, const QString& filter) {
            asked.push_back({caption, start, filter});
            return answer;
        });
    }
    EDIQuadSelector* visibleSelector() const { return gui_test::visibleChild<EDIQuadSelector>(tree); }

    QTemporaryDir dir;
    QDir data, received;
    QString answer;
    std::vector<QStringList> asked;
    AnalysisViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

}  // namespace

TEST_F(PlotFromFile, UnsavedProjectGetsTheMessageAndNoFileDialog)
{
    // An unsaved project's data folder is the working folder.
    tree.setup()->setProjectDirectory(QDir());
    answer = received.filePath("rl.edi");
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.slot);
        gui_test::userMessages().clear();
        QAction* action = tree.findAction(e.slot);
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Information);
        EXPECT_EQ(gui_test::userMessages()[0].title, e.dialogTitle());
        EXPECT_EQ(gui_test::userMessages()[0].text,
                  "Please create and save a new project\nprior to opening the data file.");
        EXPECT_EQ(visibleSelector(), nullptr);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(PlotFromFile, ChosenFileOpensUnderItsNameRelativeToTheDataFolder)
{
    tree.setup()->setProjectDirectory(data);
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.slot);
        asked.clear();
        QSettings().remove("MainWindow/CurrentPath");
        answer = received.filePath(e.file);
        tree.findAction(e.slot)->trigger();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QStringList({e.caption, QDir::homePath(), "EDI file (*.edi)"}));
        EDIQuadSelector* selector = visibleSelector();
        ASSERT_TRUE(selector) << (gui_test::userMessages().empty() ? ""
                                                                   : gui_test::userMessages()[0].text.toStdString());
        EXPECT_EQ(selector->windowTitle(), e.dialogTitle());
        EXPECT_EQ(selector->fileName(), QString("../received/") + e.file);
        // The folder of the chosen file is where the next dialog starts.
        EXPECT_EQ(QSettings().value("MainWindow/CurrentPath").toString(), received.absolutePath());
        selector->reject();
        tree.findAction(e.slot)->trigger();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1][1], received.absolutePath());
        visibleSelector()->reject();
    }
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(PlotFromFile, CancelledOrVanishedChoiceOpensNothing)
{
    tree.setup()->setProjectDirectory(data);
    QSettings().setValue("MainWindow/CurrentPath", "/somewhere/else");
    for (const QString& choice : {QString(), received.filePath("gone.edi")})
        for (const Entry& e : kEntries) {
            SCOPED_TRACE(e.slot);
            answer = choice;
            tree.findAction(e.slot)->trigger();
            EXPECT_EQ(visibleSelector(), nullptr);
            EXPECT_EQ(QSettings().value("MainWindow/CurrentPath").toString(), "/somewhere/else");
        }
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(PlotFromFile, FilesPlotWithoutTheRunNamesOfAnEarlierTreePlot)
{
    writeResultFiles(QDir(data.filePath("A/s1")));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString(kDocument)));
    tree.setup()->setProjectDirectory(data);
    tree.setup()->setDocument(doc);
    // First the run's own return loss through the tree: its plots carry "A - s1 - ".
    const QModelIndex sub = tree.model()->index(0, 0, tree.model()->index(0, 0));
    const QModelIndex returnLoss = tree.model()->index(0, 0, sub);
    ASSERT_EQ(DomModel::nodeFromIndex(returnLoss).nodeName(), "Return_Loss");
    tree.selectionModel()->setCurrentIndex(returnLoss, QItemSelectionModel::ClearAndSelect);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.buildContextMenu();
    tree.findAction("actionPerformPlotGenericSpecified")->trigger();
    ASSERT_TRUE(visibleSelector());
    EXPECT_EQ(visibleSelector()->titlePrefixes(), QStringList({"A", "s1"}));
    visibleSelector()->reject();

    // Then a file from outside the runs: its window is named after the result alone.
    answer = received.filePath("rl.edi");
    tree.findAction("plotReturnLossFromFile")->trigger();
    EDIQuadSelector* selector = visibleSelector();
    ASSERT_TRUE(selector);
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(viewer.subWindowList().size(), 1);
    auto* window = qobject_cast<PlotWidget*>(viewer.subWindowList()[0]->widget());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title().text().toStdString(), "Return Loss");
    ASSERT_EQ(window->curves().size(), 1);
    EXPECT_EQ(window->curves()[0]->fileName(), "../received/rl.edi");
    EXPECT_EQ(window->curves()[0]->sample(1), QPointF(1.1e10, -25));
}

// The same entries in zoral's Analysis menu, through the shell's file dialog, on the Results page.
TEST(PlotFromFileMenu, AnalysisMenuEntriesAskForTheFileOnceTheProjectIsSaved)
{
    QSettings().clear();
    QSettings().setValue(zoral::app::key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    gui_test::userMessages().clear();
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    writeResultFiles(QDir(dir.filePath("received")));

    zoral::app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    auto* menu = gui.mainWindow()->findChild<QMenu*>("menuAnalysis");
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_TRUE(actions[actions.size() - 3]->isSeparator());
    QAction* returnLoss = actions[actions.size() - 2];
    QAction* pattern = actions.last();
    EXPECT_EQ(returnLoss, gui.results().resultsTree()->findAction("plotReturnLossFromFile"));
    EXPECT_EQ(pattern, gui.results().resultsTree()->findAction("plotRadiationPatternFromFile"));
    EXPECT_EQ(returnLoss->text(), "Plot &Return Loss From File...");
    EXPECT_EQ(pattern->text(), "Plot &Pattern Cut From File...");

    gui.tabWidget()->setCurrentIndex(zoral::app::kTabResults);
    ASSERT_TRUE(returnLoss->isEnabled());
    returnLoss->trigger();  // the untitled project: only the message
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "Please create and save a new project\nprior to opening the data file.");
    EXPECT_TRUE(user.fileCaptions.empty());

    gui.openProject(app_test::copyExampleProject(dir.path()));
    gui.tabWidget()->setCurrentIndex(zoral::app::kTabResults);
    user.files.push_back(dir.filePath("received/cut.edi"));
    gui_test::userMessages().clear();
    ASSERT_TRUE(pattern->isEnabled());
    pattern->trigger();
    EXPECT_EQ(user.fileCaptions, std::vector<QString>{"Open pattern cut file"});
    EDIQuadSelector* shown = gui_test::visibleChild<EDIQuadSelector>(*gui.results().resultsTree());
    ASSERT_TRUE(shown) << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
    EXPECT_EQ(shown->fileName(), "../received/cut.edi");
    shown->reject();
}

// While the chosen file is read, its status window goes with the reader's answer alone: asked to go
// in every other way meanwhile, it stays, and the file then opens in the data selection dialog with
// nothing told. Once such a request ended the wait before the answer: the sound file was reported
// as one that could not be opened, and the selection dialog never came.
TEST(PlotFromFileMenu, TheReadingWindowStaysUntilTheFileIsRead)
{
    QSettings().clear();
    QSettings().setValue(zoral::app::key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    gui_test::userMessages().clear();
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    writeResultFiles(QDir(dir.filePath("received")));
    zoral::app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    gui.tabWidget()->setCurrentIndex(zoral::app::kTabResults);
    AnalysisManager* tree = gui.results().resultsTree();
    PlotHandler* handler = tree->plotHandler();
    ASSERT_TRUE(handler);
    QAction* returnLoss = nullptr;
    for (QAction* a : gui.mainWindow()->findChild<QMenu*>("menuAnalysis")->actions())
        if (a->text() == "Plot &Return Loss From File...")
            returnLoss = a;
    ASSERT_TRUE(returnLoss);

    // The requests come as the first event of the wait, right after the file was asked for; when
    // the reader answers before that, the file is read again until one comes in time.
    QStringList seen;
    bool asked = false;
    QObject hook;
    QObject::connect(
        handler, &PlotHandler::openFile, &hook,
        [&] {
            QMetaObject::invokeMethod(
                &hook,
                [&] {
                    EDIIndexStatus* status = nullptr;
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* s = qobject_cast<EDIIndexStatus*>(w); s && s->isVisible())
                            status = s;
                    if (!status || asked)
                        return;
                    asked = true;
                    const std::pair<const char*, std::function<void()>> requests[] = {
                        {"Escape", [status] { QTest::keyClick(status, Qt::Key_Escape); }},
                        {"close", [status] { status->close(); }},
                        {"reject", [status] { status->reject(); }},
                        {"accept", [status] { status->accept(); }},
                        {"done", [status] { status->done(QDialog::Rejected); }},
                        {"hide", [status] { status->hide(); }},
                    };
                    for (const auto& [name, request] : requests) {
                        request();
                        seen << QString(name) + (status->isVisible() ? " leaves it up" : " takes it away");
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    for (int attempt = 0; attempt < 20 && !asked; ++attempt) {
        SCOPED_TRACE(attempt);
        handler->releaseAllEdiFiles();
        user.files.push_back(dir.filePath("received/rl.edi"));
        returnLoss->trigger();
        EDIQuadSelector* shown = gui_test::visibleChild<EDIQuadSelector>(*tree);
        ASSERT_TRUE(shown) << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
        EXPECT_EQ(shown->fileName(), "../received/rl.edi");
        shown->reject();
    }
    ASSERT_TRUE(asked);
    EXPECT_EQ(seen.join("\n").toStdString(),
              QStringList({"Escape leaves it up", "close leaves it up", "reject leaves it up", "accept leaves it up",
                           "done leaves it up", "hide leaves it up"})
                  .join("\n")
                  .toStdString());
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
}

// The results tree shows the set-up of the project that is open: the runs registered with the
// project appear in it, and File > New leaves it on the new, empty project's set-up.
TEST(ResultsTreeOfTheProject, TreeFollowsTheOpenProjectsSetUp)
{
    QSettings().clear();
    QSettings().setValue(zoral::app::key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    gui_test::userMessages().clear();
    app_test::ScriptedUser user;
    QTemporaryDir dir;

    zoral::app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(gui.project());
    AnalysisManager* tree = gui.results().resultsTree();
    ProjectSetup* setup = gui.project()->setup();
    EXPECT_EQ(tree->setup(), setup);
    EXPECT_EQ(tree->model(), setup->domModel());
    const int rows = tree->model()->rowCount();
    setup->addAnalysis(setup->uniqueName("Analysis_0001"));
    EXPECT_EQ(tree->model()->rowCount(), rows + 1);
    // The project's document is the one the shell saves.
    EXPECT_EQ(gui.setupDocument().toString(), setup->document().toString());

    const std::weak_ptr<zoral::app::HornProject> old = gui.project();
    app_test::ModalCloser closer;  // New offers the start dialog
    QAction* fileNew = gui.form().action(zoral::app::ActionId::New);
    ASSERT_TRUE(fileNew);
    fileNew->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(old.expired());
    ASSERT_TRUE(gui.project());
    EXPECT_EQ(tree->setup(), gui.project()->setup());
    EXPECT_EQ(tree->model(), gui.project()->setup()->domModel());
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

// launch_wire_test.cpp — the launch of an optimisation run against the recording fake analysis
// program: the exact commands of the run in order, the repeatable command file, the progress range
// and text, the variable table's lock for the time of the run, the results-tree element with its
// files after a run that ended well, and a cancelled run that leaves nothing and can be repeated.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisProject.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "OptimStart.h"
#include "ProgressOptimisation.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::analysis;
using namespace zoral::geometry;
using gui_test::dbl;
using gui_test::frame;
using gui_test::record;

namespace {

// A horn, an analysis Tx and the optimisation manager "optimiser" with a return-loss goal on Tx and
// a radiation-pattern goal on an object that is no analysis, all made in the fake.
class OptimisationProject : public AnalysisProject {
public:
    OptimisationProject()
    {
        m_horn = createMirror("combined_horn_section", "horn", 0);
        tx = createMirror("corrugated_horn_mode_matching", "Tx", 0);
        setReferenceAt(tx, "horn", m_horn);
        setTextAt(tx, "output_file_name", "Tx.edi");
        m_list.insertAnalysis(-1, tx);
        manager = createMirror("optimisation_manager", "optimiser", 0);
        const ClassBasePtr returnLoss = createMirror("goals_source_return_loss", "rl", 0);
        setReferenceAt(returnLoss, "source", tx);
        const ClassBasePtr pattern = createMirror("optimisation_goals_radiation_pattern", "pattern", 0);
        setReferenceAt(pattern, "source", m_horn);
        setReferencesAt(manager, "goals", {returnLoss, pattern});
    }
    AnalysisListModel* analysisList() const override { return &m_list; }
    QUndoStack* undoStack() override { return &stack; }
    void pushCommand(QUndoCommand* command) override { stack.push(command); }
    void notifyChanged() override {}
    kavro::Unit designFrequency() const override { return kavro::Unit("GHz", 10); }
    ClassBasePtr hornObject() const override { return m_horn; }
    std::shared_ptr<Horn> horn() const override { return nullptr; }
    ClassBasePtr optimisationManager() const override { return manager; }
    bool hasValidGeometry() const override { return true; }
    void updateAnalysisModule(ZoralProxy& proxy) override { proxy.writeObjects({m_horn, tx, manager}); }

    ClassBasePtr tx, manager;
    QUndoStack stack;

private:
    ClassBasePtr m_horn;
    mutable AnalysisListModel m_list;
};

std::string functionList(const std::vector<std::string>& names)
{
    std::string list = record("functions") + dbl(static_cast<double>(names.size()));
    for (const std::string& n : names)
        list += record(n) + record("get_optimum");
    return frame(list);
}

// The run's own commands, data-mode traffic and listings left out, records trimmed.
std::vector<std::string> runCommands(const std::vector<std::string>& messages)
{
    std::vector<std::string> kept;
    for (std::string m : messages) {
        if (m.size() == 132)
            m.erase(m.find_last_not_of(' ') + 1);
        for (const char* prefix : {"browse functions", "customize", "command function", "files", "compute"})
            if (m.rfind(prefix, 0) == 0) {
                kept.push_back(m);
                break;
            }
    }
    return kept;
}

// What the progress dialog showed when it came up; then answered by the button given.
struct ProgressSeen {
    int maximum = -1;
    QString status;
    bool locked = false;
};

// Notes what the progress dialog shows when it comes up (before any reply of the run can change
// it), then presses button once it is enabled (Ok waits for the run's final reply).
class ProgressAnswer : public QObject {
public:
    ProgressAnswer(QDialogButtonBox::StandardButton button, ProgressSeen& seen, const bool& lock)
        : m_button(button), m_seen(seen), m_lock(lock)
    {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* progress = qobject_cast<ProgressOptimisation*>(QApplication::activeModalWidget());
            QPushButton* b = progress ? progress->buttonBox()->button(m_button) : nullptr;
            if (b && b->isEnabled()) {
                m_timer.stop();
                b->click();
            }
        });
        m_timer.start(50);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_seen.maximum < 0)
            if (auto* progress = qobject_cast<ProgressOptimisation*>(watched)) {
                m_seen.maximum = progress->progressBar()->maximum();
                m_seen.status = progress->findChild<QLabel*>("labelProgressBar")->text();
                m_seen.locked = m_lock;
            }
        return false;
    }

private:
    QDialogButtonBox::StandardButton m_button;
    ProgressSeen& m_seen;
    const bool& m_lock;
    QTimer m_timer;
};

struct LaunchWire : ::testing::Test {
    LaunchWire()
    {
        gui_test::userMessages().clear();
        installMirrorFactory();
        QDir().mkpath(data);
    }
    ~LaunchWire() override { ZoralProxy::destroy(); }
    void connect() { ZoralProxy::create(fake.channel()); }
    gui_test::FakeAnalysis fake;
    QTemporaryDir dir;
    const QString data = dir.filePath("p.zoral_data");
    QWidget window;
};

}  // namespace

TEST_F(LaunchWire, RunSendsItsCommandsInOrderAndTakesTheResultsOver)
{
    fake.script(record("browse functions all"), functionList({"c_00003"}));  // left from earlier runs
    fake.script(record("browse functions all"), functionList({}));
    fake.script(record("browse functions all"), functionList({"c_00000"}));
    fake.script("compute", frame(record("ok")));
    connect();
    auto project = std::make_shared<OptimisationProject>();
    setIntegerAt(project->manager, "ga_population_size", 50);
    setIntegerAt(project->manager, "ga_generations", 10);
    project->stack.setClean();
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(data));
    bool lock = false;
    std::vector<bool> lockChanges;
    QStringList svgs;
    ProgressSeen seen;
    {
        optimisation::OptimStart launcher(&window, &tree, project);
        launcher.setEvaluationLock([&](bool on) {
            lock = on;
            lockChanges.push_back(on);
        });
        int saves = 0;
        launcher.setSaveProject([&] { return ++saves, true; });
        QObject::connect(&launcher, &optimisation::OptimStart::exportSvg, [&](const QString& f) { svgs << f; });
        launcher.algorithmBox()->setCurrentText("genetic_algorithm");
        project->stack.setClean();
        launcher.commentEdit()->setPlainText("flare only");
        launcher.show();
        ProgressAnswer answer(QDialogButtonBox::Ok, seen, lock);
        launcher.accept();
        EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
        EXPECT_EQ(launcher.result(), QDialog::Accepted);
        EXPECT_EQ(launcher.nameEdit()->text(), "Optimise_0002");
        EXPECT_EQ(saves, 1);
    }
    EXPECT_EQ(seen.maximum, 500);
    EXPECT_EQ(seen.status, "Calculations completed:");
    EXPECT_TRUE(seen.locked);
    EXPECT_EQ(lockChanges, (std::vector<bool>{true, false}));

    const std::string run = data.toStdString() + "/Optimise_0001";
    const std::vector<std::string> expected = {
        "browse functions all",
        "command function c_00003 delete",
        "customize directory " + run,
        "files write all geometry_orig.kob",
        "browse functions all",
        "command function c_00000 create get_optimum optimiser",
        "command function c_00000 set ()",
        "command function c_00000 activate",
        "browse functions all",
        "files write kmd \"" + run + "/geometry.kmd\" \"" + run + "/geometry.kmd\" c_00000 ",
        "compute",
        "files write all geometry.kob",
        "customize directory " + data.toStdString(),
    };
    std::vector<std::string> sent = runCommands(fake.messages());
    const auto start = std::find(sent.begin(), sent.end(), "browse functions all");
    ASSERT_NE(start, sent.end());
    sent.erase(sent.begin(), start);
    EXPECT_EQ(sent, expected);

    // The fake wrote no command file: the run's holds the two lines that make it repeatable.
    QFile kmd(QString::fromStdString(run) + "/geometry.kmd");
    ASSERT_TRUE(kmd.open(QIODevice::ReadOnly));
    EXPECT_EQ(kmd.readAll(), QByteArray("files read all geometry_orig.kob\nfiles write all geometry.kob\n"));
    EXPECT_EQ(svgs, QStringList({QString::fromStdString(run) + "/geometry_orig.svg",
                                 QString::fromStdString(run) + "/geometry.svg"}));

    // The element with its comment and result files.
    const QDomElement element = tree.setup()->findElement("Optimise_0001");
    EXPECT_EQ(element.tagName(), "Optimisation");
    EXPECT_EQ(element.attribute("comment"), "flare only");
    QStringList children;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    children.sort();
    EXPECT_EQ(children, QStringList({"GeometryOptim", "GeometryOrig", "OptimIteration", "OptimSummary"}));

    // Only the goals' analysis writes no files while the optimiser evaluates it (so in the run's own
    // objects); the project's analysis has its own file back after the run. The manager writes its
    // summary.
    EXPECT_EQ(zoral::values::String("Tx.edi"),
              dynamic_cast<GeneratedObject&>(*project->tx).member("output_file_name")->text);
    EXPECT_EQ(itemAt(project->manager, "summary:status"), "on");
}

TEST_F(LaunchWire, CancelledRunLeavesNothingAndTheSameNameWorksAgain)
{
    fake.script("compute", frame(record("progress") + gui_test::text("Iteration 1")));
    fake.script("break", frame(record("error") + gui_test::text("Optimisation interrupted")));
    connect();
    auto project = std::make_shared<OptimisationProject>();
    setIntegerAt(project->manager, "max_iterations", 50);
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(data));
    optimisation::OptimStart launcher(&window, &tree, project);
    std::vector<QString> questions;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    launcher.setQuestion([&](QWidget*, const QString& title, const QString& text, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) {
        questions.push_back(title + "|" + text);
        return answer;
    });
    bool saved = false;
    launcher.setSaveProject([&] {
        project->stack.setClean();
        return saved = true;
    });
    launcher.show();
    launcher.algorithmBox()->setCurrentText("least_squares");

    // Unsaved: asked first; no answer but Ok launches.
    launcher.accept();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "ZORAL|The project must be saved before starting the optimisation.\nSave project now?");
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QDir(data).exists("Optimise_0001"));
    EXPECT_EQ(runCommands(fake.messages()), std::vector<std::string>{});

    answer = QMessageBox::Ok;
    bool lock = false;
    launcher.setEvaluationLock([&](bool on) { lock = on; });
    ProgressSeen seen;
    {
        ProgressAnswer cancel(QDialogButtonBox::Cancel, seen, lock);
        launcher.accept();
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(seen.maximum, 50);
    EXPECT_EQ(seen.status, "Iterations completed:");
    EXPECT_TRUE(seen.locked);
    EXPECT_FALSE(lock);
    // Still open, nothing kept, the analysis program back in the data folder.
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_FALSE(QDir(data).exists("Optimise_0001"));
    EXPECT_EQ(tree.setup()->domModel()->rowCount(), 0);
    EXPECT_EQ(launcher.nameEdit()->text(), "Optimise_0001");
    std::vector<std::string> sent = runCommands(fake.messages());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.back(), "customize directory " + data.toStdString());

    // A second Ok with the same name runs again.
    fake.script("compute", frame(record("ok")));
    seen = {};
    ProgressAnswer ok(QDialogButtonBox::Ok, seen, lock);
    launcher.accept();
    EXPECT_EQ(launcher.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(data).exists("Optimise_0001/geometry.kmd"));
    EXPECT_EQ(tree.setup()->findElement("Optimise_0001").tagName(), "Optimisation");
}

// app_hostile_xml_test.cpp — documents from outside that the main window reads as XML, through the
// real main window and the real zoral-analysis: a project whose set-up is nested 50 000 levels deep,
// opened as the program's argument and by File > Open, is refused with its file and reason while the
// open project and both files stay as they were, and the program zoral started with it stays up; the
// automatic version check at start refuses
// replies of a local server that are too deep or too large; the iteration data file of a run and the
// clipboard's geometry and curves are refused the same way; and the analysis launcher says why Ok
// stays disabled for more frequency steps than a run takes.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AppInfo.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotHandler.h"
#include "ProjectSetup.h"
#include "TabStates.h"
#include "VersionCheck.h"
#include "ZoralGUI.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace zoral::app;
using namespace zoral::analysis;

using namespace app_test;

namespace {

// A document of `levels` nested elements on one line: the root, then "<a>" down to the bottom.
QByteArray nested(const QByteArray& root, int levels)
{
    return "<" + root + ">" + QByteArray("<a>").repeated(levels - 1) + QByteArray("</a>").repeated(levels - 1) + "</" +
           root + ">";
}

// Where the reader stands after the first element past the bound of 256 levels in nested(root, n).
int columnPastTheBound(const QByteArray& root) { return root.size() + 2 + 256 * 3; }

QString deepReason(const QByteArray& root)
{
    return QString("XML nested deeper than 256 levels (line 1, column %1)").arg(columnPastTheBound(root));
}

const QByteArray kProjectHead =
    "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
    "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n";

struct HostileXml : ::testing::Test {
    HostileXml()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace

// The project of 50 000 nested set-up elements: as the program's argument (main() opens it as soon
// as the window stands) and by File > Open over a project with unsaved changes. Each time one
// message with the file and the reason, no question about the changes, the open project as it was
// and no file touched.
TEST_F(HostileXml, ADeeplyNestedProjectSetUpIsRefusedAndTheOpenProjectKept)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("example"));
    const QString example = app_test::copyExampleProject(dir.filePath("example"));
    const QString deep = dir.filePath("h.zoral");
    writeBytes(deep, kProjectHead + nested("Project", 50000));
    const QString expected = "The project " + deep + " cannot be opened: its project setup is " +
                             deepReason("Project") + ". The file is left as it is.";
    const auto before = snapshot(dir.path());
    {
        ZoralGUI gui(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(deep);
        settle();
        ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
        EXPECT_EQ(user.questions[0].text, expected);
        EXPECT_NE(gui.project()->fileName(), deep);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
    user.questions.clear();

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    user.files = {example};
    gui.form().action(ActionId::Load)->trigger();
    ASSERT_EQ(gui.project()->fileName(), example) << user.texts().join("\n").toStdString();
    ASSERT_TRUE(gui.project()->hasValidHorn());
    const std::shared_ptr<HornProject> opened = gui.project();
    const int modules = opened->horn()->moduleCount();
    opened->pushCommand(new QUndoCommand("edit"));
    user.questions.clear();
    const auto opening = snapshot(dir.path());

    user.files = {deep};
    gui.form().action(ActionId::Load)->trigger();
    settle();
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].text, expected);
    EXPECT_EQ(gui.project(), opened);
    EXPECT_EQ(gui.project()->fileName(), example);
    EXPECT_FALSE(gui.project()->isClean());
    EXPECT_EQ(gui.project()->horn()->moduleCount(), modules);
    EXPECT_EQ(snapshot(dir.path()), opening);
}

namespace {

// The analysis programs now running (they run on their own, detached from the GUI that started
// them), by the command lines that hold text.
std::set<pid_t> analysisProgramsWith(const std::string& text)
{
    std::set<pid_t> found;
    for (const pid_t pid : zoral_test::process_ids())
        if (const std::string cmdline = zoral_test::process_file(pid, "cmdline");
            cmdline.find("zoral-analysis") != std::string::npos && cmdline.find(text) != std::string::npos)
            found.insert(pid);
    return found;
}

// Waits up to seconds for pid to end; its wait status, or -1 while it still runs.
int waitFor(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

}  // namespace

// The program itself, started with that project as its argument as a user starts it: well after its
// analysis program has come it still runs, showing its message on a screen nobody reads, until it
// is ended here; the project file is as it was.
TEST_F(HostileXml, TheProgramStartedWithTheDeepProjectStaysUp)
{
    const QString deep = dir.filePath("h.zoral");
    writeBytes(deep, kProjectHead + nested("Project", 50000));
    const auto before = snapshot(dir.path());
    QSettings().sync();  // the program reads the same store

    // The program's analysis programs write their out files below the temporary folder of this test
    // process: those that were not there before the start are the program's.
    const std::string temporary = qEnvironmentVariable("TMPDIR", "/tmp").toStdString();
    const std::set<pid_t> earlier = analysisProgramsWith(temporary);
    const std::string output = dir.filePath("zoral.output").toStdString();
    std::vector<std::string> args = {std::string(ZORAL_BIN_DIR) + "/zoral", deep.toStdString()};
    // The channel's trace lines, silent by default, say when the analysis program has connected.
    std::vector<std::string> env =
        zoral_test::child_environment({"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=zoral.link.debug=true"});
    std::vector<char*> argv = zoral_test::c_pointers(args), envp = zoral_test::c_pointers(env);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    // The program says when its analysis program has connected; the project is read at once after.
    bool connected = false;
    for (int i = 0; i < 300 && !connected && waitFor(pid, 0) == -1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connected = zoral_test::read_text(output).find("Finished initializing analysis...") != std::string::npos;
    }
    EXPECT_TRUE(connected) << zoral_test::read_text(output);
    const int early = waitFor(pid, 5);
    EXPECT_EQ(early, -1) << "ended by signal " << (WIFSIGNALED(early) ? WTERMSIG(early) : 0) << ", status "
                         << (WIFEXITED(early) ? WEXITSTATUS(early) : -1);
    if (early == -1) {
        ::kill(pid, SIGTERM);
        const int status = waitFor(pid, 20);
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Its analysis program ends with the channel (within a minute: under the sanitizers on a busy
    // machine its end takes seconds); one that did not is ended here.
    std::set<pid_t> left;
    for (int i = 0; i < 600; ++i) {
        left.clear();
        for (pid_t p : analysisProgramsWith(temporary))
            if (!earlier.count(p))
                left.insert(p);
        if (left.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(left.empty()) << "an analysis program of the program still runs";
    for (pid_t p : left)
        ::kill(p, SIGKILL);
    std::filesystem::remove(output);
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The automatic version check at start, against a server on a loopback port that answers one
// request and is gone after the row: a reply too large or too deep is refused with the address and
// the reason, a reply just at the bound is read.
TEST_F(HostileXml, VersionCheckRefusesRepliesTooDeepOrTooLarge)
{
    const QByteArray entry = VersionCheck::entryName().toUtf8();
    const QByteArray newer = "<versions><software name=\"" + entry + "\" version=\"3.0\"/>";
    auto padded = [&](int size) {
        const QByteArray tail = "</versions>";
        return newer + QByteArray(size - newer.size() - tail.size(), ' ') + tail;
    };
    struct Row {
        const char* name;
        QByteArray body;
        bool announceLength;
        QString error;  // the message's last line; empty: the newer version is shown
    };
    const std::vector<Row> rows = {
        {"100 000 nested elements, 700 KB", nested("versions", 100000), true,
         "Error: The reply from %1 is larger than 65536 bytes."},
        {"300 nested elements, 2 KB", nested("versions", 300), true,
         "Error: The reply from %1 is " + deepReason("versions") + "."},
        {"one byte past the bound, its length announced", padded(65537), true,
         "Error: The reply from %1 is larger than 65536 bytes."},
        {"a megabyte, its length not announced", padded(1 << 20), false,
         "Error: The reply from %1 is larger than 65536 bytes."},
        {"just at the bound", padded(65536), true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTcpServer server;
        server.setMaxPendingConnections(1);
        ASSERT_TRUE(server.listen(QHostAddress("127.0.0.1")));
        int requests = 0;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            ++requests;
            server.close();  // one request per row
            auto* request = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
            QObject::connect(socket, &QTcpSocket::readyRead, [socket, request, &row] {
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n"))
                    return;
                QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n";
                if (row.announceLength)
                    head += "Content-Length: " + QByteArray::number(row.body.size()) + "\r\n";
                socket->write(head + "\r\n" + row.body);
                socket->disconnectFromHost();
            });
        });
        const QString url = QString("http://127.0.0.1:%1/software.xml").arg(server.serverPort());
        QSettings().setValue(key::updateServer, QString("127.0.0.1:%1").arg(server.serverPort()));
        QSettings().setValue(key::automaticVersionCheck(), true);
        QSettings().remove(key::latestVersionCheck());

        QStringList shown;
        app_test::ModalAnswers answers;
        answers.every<CheckMessageBox>([&](CheckMessageBox& box) {
            shown << box.textLabel->text();
            box.accept();
        });
        // The row is bounded in time: a check still waiting after 20 s is cancelled.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* check = qobject_cast<VersionCheck*>(w); check && check->isVisible())
                    check->reject();
        });
        deadline.start(20000);
        {
            ZoralGUI gui(ZORAL_BIN_DIR);  // the check runs at the end of the window's construction
            ASSERT_TRUE(gui.isConnected());
        }
        EXPECT_TRUE(deadline.isActive()) << "the check did not end by itself";
        EXPECT_EQ(requests, 1);
        ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
        const QString failed =
            "Failed to check for updates.\nPlease check the ZORAL support site for the newest version of ZORAL.\n";
        if (row.error.isEmpty())
            EXPECT_EQ(shown[0],
                      "A newer version is available!\nYou are currently using version 2.1.0\nVersion 3.0 "
                      "is available from the ZORAL support site");
        else
            EXPECT_EQ(shown[0], failed + row.error.arg(url));
    }
}

// The other XML the main window reads from outside: an optimisation run's iteration data file shown
// from the results tree, and the clipboard's geometry and curves pasted. Each refused with its
// source and reason; nothing is pasted or shown.
TEST_F(HostileXml, IterationFileAndClipboardsRefuseDeepOrLargeDocuments)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settle();
    const QDir data(dir.filePath("horn.zoral_data"));
    AnalysisManager* tree = gui.results().resultsTree();
    QUndoStack* stack = gui.project()->undoStack();

    auto showIterations = [&](const QByteArray& bytes) {
        writeBytes(data.filePath("O/optim_iteration.opd"), bytes);
        if (tree->setup()->analysisAndOptimisationNames().isEmpty()) {
            tree->setup()->addOptimisation("O");
            QDomElement iteration = tree->setup()->document().createElement("OptimIteration");
            iteration.setAttribute("path", "optim_iteration.opd");
            tree->setup()->findElement("O").appendChild(iteration);
            tree->setup()->domModel()->refresh();
        }
        gui.tabWidget()->setCurrentIndex(kTabResults);
        tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        tree->findAction("showOptimisationIterationPlots")->trigger();
    };
    auto pasteGeometry = [&](const QByteArray& bytes) {
        auto* mime = new QMimeData;
        mime->setData("KAVRO/zoral_serialized", bytes);
        QApplication::clipboard()->setMimeData(mime);
        gui.tabWidget()->setCurrentIndex(kTabGeometry);
        settle();
        gui.form().action(ActionId::Paste)->trigger();
    };
    auto pasteCurves = [&](const QByteArray& bytes) {
        auto* mime = new QMimeData;
        mime->setData("KAVRO/serialized-curves", bytes);
        QApplication::clipboard()->setMimeData(mime);
        // What a plot window's Paste takes from the clipboard.
        EXPECT_TRUE(tree->plotHandler()->pastedCurveElements().isEmpty());
    };
    const QString iterationFile = data.filePath("O/optim_iteration.opd");
    struct Row {
        const char* name;
        std::function<void(const QByteArray&)> act;
        QByteArray bytes;
        QString message;
    };
    const std::vector<Row> rows = {
        {"iteration file, 50 000 levels", showIterations, nested("OptimisationPlots", 50000),
         "The iteration data file " + iterationFile + " cannot be shown: it is " + deepReason("OptimisationPlots") +
             "."},
        {"iteration file, past 128 MiB", showIterations, QByteArray((128 << 20) + 1, ' '),
         "The iteration data file " + iterationFile + " cannot be shown: it is larger than 134217728 bytes."},
        {"geometry, 50 000 levels", pasteGeometry, nested("serialized_zoral", 50000),
         "Nothing was pasted: the clipboard's geometry (KAVRO/zoral_serialized) is " + deepReason("serialized_zoral") +
             "."},
        {"geometry, past 16 MiB", pasteGeometry, QByteArray((16 << 20) + 1, ' '),
         "Nothing was pasted: the clipboard's geometry (KAVRO/zoral_serialized) is larger than 16777216 bytes."},
        {"curves, 50 000 levels", pasteCurves, nested("CurveList", 50000),
         "No curves were pasted: the clipboard's curve list (KAVRO/serialized-curves) is " + deepReason("CurveList") +
             "."},
        {"curves, past 16 MiB", pasteCurves, QByteArray((16 << 20) + 1, ' '),
         "No curves were pasted: the clipboard's curve list (KAVRO/serialized-curves) is larger than 16777216 "
         "bytes."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user.questions.clear();
        gui_test::userMessages().clear();
        const int edits = stack->count();
        row.act(row.bytes);
        settle();
        QStringList told = user.texts();
        for (const auto& m : gui_test::userMessages())
            told << m.text;
        ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
        EXPECT_EQ(told[0], row.message);
        EXPECT_EQ(stack->count(), edits);
    }
}

// More frequency steps than a run takes, typed into the launcher's table as a user types them: the
// cell refuses them at once with its limits, which are the run's bound, and keeps its steps, so Ok
// stays enabled and the launcher's own refusal line stays hidden; the bound itself is taken.
TEST_F(HostileXml, LauncherSaysWhyItDoesNotStartForTooManyFrequencySteps)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const QString analysis = QString::fromStdString(gui.project()->analysisAt(0)->name());

    struct Seen {
        bool ok = false, labelShown = false;
        QString label, told;
        int steps = 0;
    };
    std::vector<Seen> seen;
    bool ran = false;
    app_test::ModalAnswers answers;
    answers.once<AnalysisStart>([&](AnalysisStart& launcher) {
        ran = true;
        launcher.show();
        auto typeSteps = [&](const QString& steps) {
            QTableView* table = launcher.table();
            table->setFocus();
            table->setCurrentIndex(launcher.model()->index(0, 1));
            QTest::keyClick(table, Qt::Key_F2);
            auto* editor = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            editor->selectAll();
            QTest::keyClicks(editor, steps);
            QTest::keyClick(editor, Qt::Key_Return);
            settle();  // the delegate commits the edit from the event loop
            QPushButton* ok = launcher.buttonBox()->button(QDialogButtonBox::Ok);
            const auto* label = launcher.findChild<QLabel*>("labelRefusal");
            QStringList told;
            for (const gui_test::UserMessage& m : gui_test::userMessages())
                told << m.text;
            gui_test::userMessages().clear();
            seen.push_back({ok->isEnabled(), label && label->isVisible(), label ? label->text() : QString(),
                            told.join("\n"), launcher.model()->index(0, 1).data(Qt::EditRole).toInt()});
        };
        typeSteps("10000000");
        typeSteps("10000");
        typeSteps("10001");
        // Steps that reach the table otherwise (an analysis stored with more) are told in the
        // launcher's line, and Ok waits.
        launcher.model()->setData(launcher.model()->index(0, 1), 10001, Qt::EditRole);
        settle();
        const auto* label = launcher.findChild<QLabel*>("labelRefusal");
        seen.push_back({launcher.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled(), label && label->isVisible(),
                        label ? label->text() : QString(), QString(), 10001});
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    ASSERT_TRUE(ran);
    ASSERT_EQ(seen.size(), 4u);
    const QString takes = ": No. Freq. Steps takes a whole number from 1 to 10000.";
    EXPECT_TRUE(seen[0].ok);
    EXPECT_FALSE(seen[0].labelShown);
    EXPECT_EQ(seen[0].told.toStdString(), ("10000000 is outside the limits" + takes).toStdString());
    EXPECT_EQ(seen[0].steps, 3);
    EXPECT_TRUE(seen[1].ok);
    EXPECT_FALSE(seen[1].labelShown);
    EXPECT_EQ(seen[1].told.toStdString(), "");
    EXPECT_EQ(seen[1].steps, 10000);
    EXPECT_TRUE(seen[2].ok);
    EXPECT_FALSE(seen[2].labelShown);
    EXPECT_EQ(seen[2].told.toStdString(), ("10001 is outside the limits" + takes).toStdString());
    EXPECT_EQ(seen[2].steps, 10000);
    EXPECT_FALSE(seen[3].ok);
    EXPECT_TRUE(seen[3].labelShown);
    EXPECT_EQ(seen[3].label, analysis + " has 10001 frequency steps: an analysis of a run takes at most 10000.");
    // Cancelled: no run was made.
    EXPECT_EQ(gui.results().resultsTree()->setup()->analysisNames(), QStringList());
}

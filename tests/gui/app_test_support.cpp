// app_test_support.cpp — scripted answers and the modal closer.
#include "app_test_support.h"

#include "ActionTable.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "MainWindowForm.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "ProgressReport.h"

#include "ChannelCom.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "PropertyEditor.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "analysis_run.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace zoral::widgets;

namespace app_test {

// Finds a row by its name within the group opened by the header row title, because the same name
// may occur in several groups. An empty title searches the rows above the first header: with rows
// x, header "General", y, an empty title finds x but not y. Returns -1 when there is no such row.
int propertyRowOf(zoral::views::DataModel* model, const QString& title, const QString& name)
{
    bool inside = title.isEmpty();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->data(model->index(r, 0), Qt::DisplayRole).toString();
        // A header switches the search on or off, so the group ends at the next header with
        // another text.
        if (model->isHeaderRow(r))
            inside = text == title;
        else if (inside && text == name)
            return r;
    }
    return -1;
}

// Clicks the middle of the cell as a user would. The mouse event goes to the viewport because that
// is the widget receiving it and visualRect() is given in its coordinates. Nothing is scrolled
// here, so the cell must already be in view.
void clickPropertyCell(zoral::views::PropertyEditor* editor, int row, int column)
{
    QTableView* table = editor->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(editor->model()->index(row, column)).center());
    settle();
}

// Makes a fifo that delivers no data and notices when somebody opens it for reading. A reader
// would block in open() until a writer came; the watching thread is that writer, and it closes
// again at once, so the reader gets an empty file instead of hanging.
UnwrittenFifo::UnwrittenFifo(const QString& path) : m_path(QFile::encodeName(path))
{
    // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor. The watch starts in either case.
    EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0) << m_path.constData() << ": " << std::strerror(errno);
    m_watch = std::thread([this] {
        // Opening for writing without waiting succeeds only while a reader has the fifo open.
        while (!m_stop) {
            // Without a reader this fails at once instead of blocking, and the loop tries again.
            // O_CLOEXEC keeps the descriptor out of programs started meanwhile; a copy held there
            // would count as a writer and keep the reader from seeing the end of the file.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Stays set from the first reader on, so a test can ask afterwards whether the
                // file was opened at all.
                m_opened = true;
                ::close(fd);  // the reader sees the end of the file
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

UnwrittenFifo::~UnwrittenFifo()
{
    // The order matters: the flag ends the loop, join() waits for the thread, and only then is the
    // path removed. Destroying a std::thread that was not joined would end the whole program.
    m_stop = true;
    m_watch.join();
    ::unlink(m_path.constData());
}

// Takes over the program's question and file dialog handlers and keeps the former ones for the
// destructor. The handlers capture this, so the object must stay in place while they are
// installed.
ScriptedUser::ScriptedUser()
{
    m_oldQuestion = zoral::app::setQuestionHandler([this](QWidget*, const zoral::app::Question& q) {
        // Recorded before an answer is chosen, so questions the script did not foresee show up in
        // the list as well.
        questions.push_back(q);
        // With no scripted answer left the question's default button is taken, or Ok when it names
        // none.
        if (answers.empty())
            return q.defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : q.defaultButton;
        // Answers are used in order, one per question, without checking that the question offers
        // that button. With {Save, Cancel} the first question gets Save, the second Cancel and a
        // third its default.
        const QMessageBox::StandardButton a = answers.front();
        answers.pop_front();
        return a;
    });
    m_oldFiles = zoral::app::setFileDialogHandler(
        [this](zoral::app::FileDialogKind, const QString& caption, const QString&, const QString&, const QString&) {
            fileCaptions.push_back(caption);
            // An empty name is what a cancelled file dialog returns, so a test that scripts no
            // file plays a user who cancels.
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        });
}

// Puts back the handlers found at construction. Nested users must therefore end in reverse order,
// or the handler of one already destroyed would be installed again.
ScriptedUser::~ScriptedUser()
{
    zoral::app::setQuestionHandler(m_oldQuestion);
    zoral::app::setFileDialogHandler(m_oldFiles);
}

QStringList ScriptedUser::texts() const
{
    QStringList t;
    for (const auto& q : questions)
        t << q.text;
    return t;
}

// Titles and texts in one string, for the message of a failed check.
std::string ScriptedUser::asked() const
{
    QStringList t;
    for (const auto& q : questions)
        t << q.title + ": " + q.text;
    return t.join("\n---\n").toStdString();
}

struct ModalCloser::Impl {
    QTimer timer;
    QStringList titles, keep;
};

// A modal dialog runs its own event loop inside the call that opened it, and the timer still fires
// there. That is how a dialog gets closed while the test itself is blocked in that call.
ModalCloser::ModalCloser(QStringList keep) : m_impl(new Impl)
{
    m_impl->keep = std::move(keep);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [this] {
        // Null when no modal widget is open or when it is not a QDialog; both are left alone.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && !m_impl->keep.contains(d->windowTitle())) {
            // The title is noted before reject(), after which the dialog may be gone. A dialog
            // that stays open is rejected and noted again on the next tick.
            m_impl->titles << d->windowTitle();
            d->reject();
        }
    });
    m_impl->timer.start(20);
}

// Deleting the Impl destroys the timer and with it the connection, so the lambda that captured
// this is not called afterwards.
ModalCloser::~ModalCloser() { delete m_impl; }

QStringList ModalCloser::closedTitles() const { return m_impl->titles; }

// Brings the project to a state ready for optimising: one variable, "a", on the output_radius of
// the flare_profile object, and one goal made by going through the wizard as a user would.
void prepareOptimisation(zoral::app::ZoralGUI& gui)
{
    zoral::app::HornProject& project = *gui.project();
    project.ensureOptimiser();
    const zoral::link::ClassBasePtr flare = gui.proxy()->findObject("flare_profile", 1);
    // On failure this returns from here only, not from the calling test, which goes on without a
    // variable or goal unless it checks for a fatal failure itself.
    ASSERT_TRUE(flare);
    project.variableModel()->createVariable("a", "output_radius", flare);
    zoral::optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    goals->actionAddGoal();
    zoral::optimisation::GoalWizard& wizard = goals->wizard();
    // Only the type is chosen; the two pages that follow are passed with the values they come up
    // with.
    wizard.typePage()->button(1)->click();
    wizard.next();
    wizard.next();
    wizard.accept();
}

// Copies the example into folder, which must exist, so tests can change it without touching the
// source tree, and returns the copied project's path.
QString copyExampleProject(const QString& folder)
{
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(ZORAL_SOURCE_DIR) / "examples", to = folder.toStdString();
    // These calls take no error code, so a failure throws, also when horn.zoral is already there:
    // one folder takes one copy.
    fs::copy(examples / "horn.zoral", to / "horn.zoral");
    // Without the recursive option the subfolders of the data folder would be left out.
    fs::copy(examples / "horn.zoral_data", to / "horn.zoral_data", fs::copy_options::recursive);
    return QString::fromStdString((to / "horn.zoral").string());
}

namespace {
// The folder name is fixed to the example's, whatever the project file is called, so this fits
// only copies made by copyExampleProject().
QString objectFileOf(const QString& project)
{
    return QFileInfo(project).absolutePath() + "/horn.zoral_data/geometry.kob";
}
}  // namespace

// Adds a reflector named dish to a copy of the example and lets the horn refer to it. Both edits
// are needed: the definition alone would not be used, and the reference alone would point to
// nothing.
QString exampleWithSplineReflector(const QString& folder, const QString& order)
{
    const QString project = copyExampleProject(folder);
    // The same three points in either column order: the middle one is "62.0  20.0" for z_rho and
    // "20.0  62.0" otherwise. Any order other than "z_rho" gets the swapped table.
    const QString nodes = order == "z_rho" ? "      60.0  0.0\n      62.0  20.0\n      68.0  40.0\n"
                                           : "      0.0  60.0\n      20.0  62.0\n      40.0  68.0\n";
    const QString dish =
        "dish  spline_circ_sym_reflector\n(\n  thickness        : 3.0 mm,\n"
        "  z_offset         : 5.0 mm,\n  length_unit      : mm,\n  coor_order       : " +
        order + ",\n  nodes            : table\n    (\n" + nodes + "    )\n)\n";
    replaceInObjectFile(project, "horn  combined_horn_section", dish + "horn  combined_horn_section");
    // The old last reference gets a comma because another attribute now follows it.
    replaceInObjectFile(project, "horn_exterior    : ref(outside)",
                        "horn_exterior    : ref(outside),\n  reflector        : ref(dish)");
    return project;
}

// Replaces every occurrence of before, not just the first, so it should be long enough to be
// unique. The text must match to the blank; when it is not found the test fails here instead of
// going on unnoticed with an unchanged file.
void replaceInObjectFile(const QString& project, const QString& before, const QString& after)
{
    const QString kob = objectFileOf(project);
    QString text = QString::fromUtf8(bytesOf(kob));
    EXPECT_TRUE(text.contains(before)) << before.toStdString();
    text.replace(before, after);
    writeBytes(kob, text.toUtf8());
}

// Finds the program by its command line, which holds the word "background" and the name of its
// output file; the latter tells it from the programs of other windows. Returns 0 when there is
// none, and callers must check that before signalling, since kill() with 0 reaches the whole
// process group of the tests.
pid_t analysisProgramWriting(const QString& outFile)
{
    for (const pid_t pid : zoral_test::process_ids()) {
        const std::string cmdline = zoral_test::process_file(pid, "cmdline");
        if (cmdline.find("background") != std::string::npos && cmdline.find(outFile.toStdString()) != std::string::npos)
            return pid;
    }
    return 0;
}

bool killAnalysisProgramAndAwaitTheNext(zoral::app::ZoralGUI& gui)
{
    // Taken before the kill: the next program writes to another file, and the changed name is the
    // sign that it has been started.
    const QString firstOut = gui.proxy()->channel()->outFile();
    const pid_t first = analysisProgramWriting(firstOut);
    if (first <= 0 || ::kill(first, SIGKILL) != 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    // The restart is driven by events of this process, so the wait has to process them; merely
    // sleeping would wait out the 20 seconds in vain.
    while (gui.proxy()->channel()->outFile() == firstOut && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // A new name alone is not enough: the channel must also be connected for the call to count as
    // successful.
    return gui.proxy()->channel()->outFile() != firstOut && gui.proxy()->channel()->isConnected();
}

namespace {

constexpr int kHoldTimeoutMs = 30000;

// Every thread of the process is stopped (the state letter of each of its tasks is "T").
bool allThreadsStopped(pid_t pid)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Stays false when the process is gone and has no tasks to list; otherwise a vanished process
    // would pass as stopped.
    bool any = false;
    for (const fs::directory_entry& task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        const std::string stat = zoral_test::process_file(pid, "task/" + task.path().filename().string() + "/stat");
        const std::size_t close = stat.rfind(')');  // the name in parentheses may hold blanks
        // In "12 (a b) T 1" the last parenthesis is followed by a blank and then the state letter,
        // hence close + 2.
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'T')
            return false;
        any = true;
    }
    return any && !error;
}

// This process's end of the channel to the program: the connected socket whose local port is the
// one the program's command line names after "background" (host:port).
int channelSocketOf(pid_t pid)
{
    namespace fs = std::filesystem;
    // The arguments in cmdline are separated by null characters, so getline() splits at those and
    // keeps blanks within an argument.
    std::istringstream in(zoral_test::process_file(pid, "cmdline"));
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    const auto background = std::find(args.begin(), args.end(), "background");
    if (background == args.end() || background + 1 == args.end())
        return -1;
    const std::string& endpoint = *(background + 1);
    const std::string port = endpoint.substr(endpoint.rfind(':') + 1);
    // Digits only and five at most, so the std::stoi() below can neither throw nor overflow.
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5)
        return -1;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are not sockets fail in getsockname() and are passed over. A listening
        // socket has the same local port as the connection accepted from it, but no peer, so
        // getpeername() picks out the connected one.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 && local.sin_family == AF_INET &&
            ntohs(local.sin_port) == std::stoi(port) &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            return fd;
    }
    return -1;
}

// The bytes a loopback TCP connection's end at localPort has written towards remotePort and the
// other end has not yet acknowledged: its send queue, which the system may hold back a while
// (a small message waits for the acknowledgement of the one before), also from a stopped
// program. -1 when there is no such connection.
long unacknowledgedBytes(int localPort, int remotePort)
{
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        // The fifth column holds the send and receive queues as two hexadecimal numbers joined by
        // a colon.
        fields >> slot >> local >> remote >> state >> queues;
        // Addresses are written in hexadecimal with the port after the colon: "0100007F:1F90"
        // gives 8080.
        const auto port = [](const std::string& address) {
            const std::size_t colon = address.find(':');
            return colon == std::string::npos ? -1 : std::stoi(address.substr(colon + 1), nullptr, 16);
        };
        // A loopback connection is listed twice, once from each end, so both ports must match in
        // this order to get the wanted end's queue. The part before the colon is the send queue:
        // "00000010:00000000" gives 16.
        if (port(local) == localPort && port(remote) == remotePort && queues.find(':') != std::string::npos)
            return std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return -1;
}

}  // namespace

// Stops the program with SIGSTOP, so a test can act while it is silent but still connected. The
// socket is looked up first, because catchUp() needs it to tell when everything sent before the
// stop has arrived.
HeldAnalysisProgram::HeldAnalysisProgram(zoral::app::ZoralGUI& gui)
{
    m_pid = analysisProgramWriting(gui.proxy()->channel()->outFile());
    m_socket = m_pid > 0 ? channelSocketOf(m_pid) : -1;
    if (m_socket < 0 || ::kill(m_pid, SIGSTOP) != 0) {
        ADD_FAILURE() << "no analysis program " << m_pid << " with a channel to this process to hold";
        return;
    }
    // Set as soon as the signal is accepted, before the wait, so the destructor lets the program
    // go on even when the wait below times out.
    m_held = true;
    const QDeadlineTimer deadline(kHoldTimeoutMs);
    // kill() returns before the threads have stopped, hence the polling. It sleeps and does not
    // process events, so messages that have already come in stay unhandled until the test calls
    // catchUp().
    while (!allThreadsStopped(m_pid) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks again instead of looking at the deadline, since the program may have stopped at the
    // last moment.
    if (!allThreadsStopped(m_pid))
        ADD_FAILURE() << "the analysis program " << m_pid << " did not stop within " << kHoldTimeoutMs << " ms";
}

HeldAnalysisProgram::~HeldAnalysisProgram()
{
    if (m_held)
        ::kill(m_pid, SIGCONT);
}

bool HeldAnalysisProgram::catchUp()
{
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // m_held is tested first, so the socket is not used when the constructor found none.
    if (!m_held || !allThreadsStopped(m_pid) ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return false;
    // Each message leaves the program in one write, so a stopped program has sent whole messages
    // only. Once the system holds none of its bytes, neither on the program's side (not yet
    // passed on) nor on ours (not yet read), the channel has read and handled them all.
    const QDeadlineTimer deadline(kHoldTimeoutMs);
    int unread = 0;
    long unsent = 0;
    do {
        // Events are processed before the first measurement, because reading in the event loop is
        // what empties our side.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (::ioctl(m_socket, FIONREAD, &unread) != 0)
            return false;
        // Seen from the program the ports swap: our peer's port is its local one. -1, for a
        // connection no longer listed, is not 0 either, so the loop then runs to its deadline and
        // the result is false.
        unsent = unacknowledgedBytes(ntohs(peer.sin_port), ntohs(local.sin_port));
    } while ((unread > 0 || unsent != 0) && !deadline.hasExpired());
    if (unread > 0 || unsent != 0)
        ADD_FAILURE() << "of the analysis program's bytes, " << unread << " unread and " << unsent
                      << " not passed on after " << kHoldTimeoutMs << " ms";
    return unread == 0 && unsent == 0;
}

// setText() does not emit editingFinished(), which normally comes with Enter or the loss of focus,
// so it is emitted by hand for the field to take over the value.
void typeValue(TUnitLineEdit* field, const QString& text)
{
    QLineEdit* line = field->findChild<QLineEdit*>();
    line->setText(text);
    emit line->editingFinished();
}

ModalAnswers::ModalAnswers()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Looked up once per tick and handed to all answers, also as null when no modal widget is
        // open, so an answer has to check what it gets.
        QWidget* modal = QApplication::activeModalWidget();
        for (std::size_t i = 0; i < m_answers.size(); ++i)
            m_answers[i](modal);
    });
    m_timer.start(100);
}

// Runs several rounds because handling one event often posts others.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        // Objects given to deleteLater() may outlast processEvents() when it is called outside the
        // loop that would delete them, so their deletion is sent explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty one in
// comparisons.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are made first, so a test can name a file in a folder that does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Keys are paths relative to folder, so snapshots of two different folders can be compared too.
// Hidden files are included, and folders get an entry of their own, so an empty folder that
// appears or vanishes is noticed.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = it.fileInfo().isDir() ? QByteArray("<folder>") : bytesOf(path);
    }
    return files;
}

// Empty when both snapshots are equal. From {a: 1, b: 2} to {b: 3, c: 4} it gives "changed b",
// "added c" and "removed a": the first pass follows the new snapshot, the second finds what is
// gone.
std::string changes(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after)
{
    QStringList changed;
    for (const auto& [path, bytes] : after)
        if (!before.count(path))
            changed << "added " + path;
        else if (before.at(path) != bytes)
            changed << "changed " + path;
    for (const auto& [path, bytes] : before)
        if (!after.count(path))
            changed << "removed " + path;
    return changed.join("\n").toStdString();
}

// Follows the texts level by level, for example {"File", "Save"}, compared without their mnemonic
// ampersands. Null when a text is missing or path is empty. A disabled entry is returned as well,
// so the caller has to check isEnabled().
QAction* menuBarEntry(zoral::app::ZoralGUI& gui, const QStringList& path)
{
    QList<QAction*> level = gui.mainWindow()->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* a : level)
            if (QString(a->text()).remove('&') == text) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        // An entry without a submenu leaves an empty level, so a path that goes on beyond it ends
        // in null.
        level = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

}  // namespace app_test

namespace app_test {

// Runs an analysis as a user does and returns its log. The answers are registered before the
// action is triggered, because the dialogs appear during trigger(). failed is written only once
// the run has ended, so it keeps the caller's value when the dialog does not get that far.
QString analyseHorn(zoral::app::ZoralGUI& gui, bool& failed, QStringList* warnings, QString* window)
{
    using zoral::analysis::AnalysisStart;
    using zoral::analysis::ProgressReport;
    ModalAnswers answers;
    answers.once<AnalysisStart>([](AnalysisStart& launcher) {
        zoral::analysis::AnalysisStartModel* model = launcher.model();
        EXPECT_GE(model->rowCount(), 1);
        // EXPECT_GE above does not stop the lambda, so the row is checked again before it is
        // written to.
        if (model->rowCount() >= 1)
            model->setData(model->index(0, 1), 3, Qt::EditRole);
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QString log;
    bool closed = false;
    answers.every<ProgressReport>([&](ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        // Called on each tick while the dialog is open: it waits until Ok is enabled or the run
        // has failed, and closed prevents a second click while the dialog is going away.
        if (closed || (!ok->isEnabled() && !progress.failed()))
            return;
        // Everything is read before the button is clicked, because the dialog's content may be
        // gone afterwards.
        log = progress.log()->toPlainText();
        failed = progress.failed();
        if (warnings)
            *warnings = progress.shownWarnings();
        if (window) {
            const auto* box = progress.findChild<QErrorMessage*>();
            const auto* text = box ? box->findChild<QTextEdit*>() : nullptr;
            *window = box && box->isVisible() && text ? text->toPlainText() : QString();
        }
        closed = true;
        (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
    });
    // As the user picks it: the entry of the menu that holds the action.
    using zoral::app::ActionId;
    QAction* action = gui.form().action(ActionId::Analyse_horn);
    auto* menu =
        gui.mainWindow()->findChild<QMenu*>(zoral::app::menuRow(zoral::app::menuOf(ActionId::Analyse_horn)).name);
    EXPECT_TRUE(menu && menu->actions().contains(action) && action->isEnabled());
    action->trigger();
    EXPECT_TRUE(closed) << "the progress dialog never showed the end of its run";
    return log;
}

}  // namespace app_test

// app_test_support.h — answering the shell's questions and file dialogs in tests, and closing
// modal windows the code under test opens.
#pragma once
#include "UserDialogs.h"

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAction;

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zoral::widgets {
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::app {
class ZoralGUI;
}  // namespace zoral::app

namespace zoral::views {
class DataModel;
class PropertyEditor;
}  // namespace zoral::views

namespace app_test {

// The property editor's row named name below the section header title (the first such row; with
// an empty title, also a row before any header); -1 when there is none.
int propertyRowOf(zoral::views::DataModel* model, const QString& title, const QString& name);

// A mouse click on the property table's cell of row in column (0 its name, 1 its value), as a
// person clicks it, and the events it brings (settle).
void clickPropertyCell(zoral::views::PropertyEditor* editor, int row, int column);

// Lets queued events and deferred deletions run (twenty rounds), as the event loop would between
// two things a person does.
void settle();

// A file's bytes, or "<missing>" when it cannot be read; writes bytes to a file, making its folder
// (a test failure when it cannot).
QByteArray bytesOf(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Every file and folder below folder (hidden ones too) with its bytes, by relative path: a folder
// left as it was compares equal.
std::map<QString, QByteArray> snapshot(const QString& folder);
// The files and folders that differ between two snapshots, "added", "changed" or "removed" and the
// relative path, one a line; empty when none does.
std::string changes(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after);

// The entry of the main window's menu bar that path names by the texts a person reads, menu and
// submenus first ({"File", "Export", "Export CAD"}); null when there is none.
QAction* menuBarEntry(zoral::app::ZoralGUI& gui, const QStringList& path);

// The example's optimisation as a person sets it up: a variable on the flare's output radius (the
// property table's binding) and a return-loss goal made with the Goals page's goal wizard.
void prepareOptimisation(zoral::app::ZoralGUI& gui);

// The example project (examples/horn.zoral with its data folder) copied into folder, so that its
// own folder stays as shipped; returns the copy's project file.
QString copyExampleProject(const QString& folder);
// The example copied with a spline subreflector "dish" of three nodes in mm, stored as order
// ("rho_z" or "z_rho"): (rho, z) = (0, 60), (20, 62), (40, 68), 3 mm thick, 5 mm in front.
QString exampleWithSplineReflector(const QString& folder, const QString& order);
// Replaces the text before by after in the object file of a copied project (a test failure when it
// is not there).
void replaceInObjectFile(const QString& project, const QString& before, const QString& after);

// The process id of the analysis program that writes outFile (its command line names the file);
// 0 when there is none.
pid_t analysisProgramWriting(const QString& outFile);

// Kills the analysis program the window works with (SIGKILL) and waits, up to 20 s, for the
// window's new one; true when a new program came and is connected.
bool killAnalysisProgramAndAwaitTheNext(zoral::app::ZoralGUI& gui);

// Holds the analysis program the window works with still (SIGSTOP) while the object lives and lets
// it go on (SIGCONT) when the object goes. On a busy machine the window may be several evaluations
// behind the program; catchUp() lets the window read and handle every message the program sent
// before it stopped, so that the window then shows where the program is, and a request sent then
// meets the program at the point shown. Both wait up to 30 s for their condition; a test fails when
// it does not come.
class HeldAnalysisProgram {
public:
    explicit HeldAnalysisProgram(zoral::app::ZoralGUI& gui);
    ~HeldAnalysisProgram();
    HeldAnalysisProgram(const HeldAnalysisProgram&) = delete;
    HeldAnalysisProgram& operator=(const HeldAnalysisProgram&) = delete;
    // Runs the window's events until everything the held program sent has been read; true when
    // it has. Not from inside the channel's own handling of a message (its read signal does not
    // come again there): from a timer or a queued call.
    bool catchUp();

private:
    pid_t m_pid = 0;
    int m_socket = -1;  // this process's end of the channel
    bool m_held = false;
};

// A fifo at path that nobody writes to, watched for the lifetime of the object: a reader that opens
// it, and would wait there for a writer for ever, is let go at once with nothing to read, and the
// watch keeps that it came. A test of a file refused unread then fails instead of hanging.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(const QString& path);  // a test failure when the fifo cannot be made
    ~UnwrittenFifo();                             // the watch ends and the fifo is removed
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;
    bool opened() const { return m_opened; }  // a reader opened it

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false}, m_opened{false};
    std::thread m_watch;
};

// Installs handlers for the lifetime of the object: questions are recorded and answered from the
// queue (the default button when it is empty); file dialogs answer from their own queue.
class ScriptedUser {
public:
    ScriptedUser();
    ~ScriptedUser();
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> files;
    std::vector<zoral::app::Question> questions;
    std::vector<QString> fileCaptions;
    QStringList texts() const;
    // Every question's title and text, "title: text", the questions apart by "\n---\n".
    std::string asked() const;

private:
    zoral::app::QuestionHandler m_oldQuestion;
    zoral::app::FileDialogHandler m_oldFiles;
};

// Rejects every modal dialog that appears until the object goes (start dialog, message boxes),
// except those whose window titles are kept.
class ModalCloser {
public:
    explicit ModalCloser(QStringList keep = {});
    ~ModalCloser();
    QStringList closedTitles() const;

private:
    struct Impl;
    Impl* m_impl;
};

// Types text into a unit field as a user would, ending the edit.
void typeValue(zoral::widgets::TUnitLineEdit* field, const QString& text);

// Analysis > Analyse Horn with the launcher's analyses as they are, three frequencies, closed by the
// progress dialog's OK (or Close when the run failed); the dialog's log at its end, and failed set
// to whether the run failed (a test failure when the dialog never showed the run's end). warnings,
// when given, receives the analysis program's warnings the dialog showed the user, each once as
// shown, and window the text its warning window shows at the run's end (empty when it is hidden).
QString analyseHorn(zoral::app::ZoralGUI& gui, bool& failed, QStringList* warnings = nullptr,
                    QString* window = nullptr);

// Acts on whichever window is the active modal one, looked at every 100 ms. A once-answer runs
// from the event loop, not from the timer's slot (so that a modal loop it starts leaves the timer
// free), and is then spent; an every-answer runs each time its window is the active one.
class ModalAnswers {
public:
    ModalAnswers();
    template <class Window>
    void once(std::function<void(Window&)> answer)
    {
        auto pending = std::make_shared<std::function<void(Window&)>>(std::move(answer));
        m_answers.push_back([pending](QWidget* modal) {
            auto* window = qobject_cast<Window*>(modal);
            if (!window || !*pending)
                return;
            auto run = std::move(*pending);
            *pending = nullptr;
            QTimer::singleShot(0, window, [run, window] { run(*window); });
        });
    }
    template <class Window>
    void every(std::function<void(Window&)> answer)
    {
        m_answers.push_back([answer](QWidget* modal) {
            if (auto* window = qobject_cast<Window*>(modal))
                answer(*window);
        });
    }

private:
    std::vector<std::function<void(QWidget*)>> m_answers;
    QTimer m_timer;
};

}  // namespace app_test

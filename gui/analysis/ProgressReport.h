// ProgressReport.h — the modal dialog that sends one asynchronous command to zoral-analysis and
// follows it to its final reply: a busy bar, the log of the progress lines the program pushes,
// warnings in a window of their own, errors in a box, Cancel as a "break" request.
#pragma once
#include <QDialog>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

namespace zoral::link {
class ChannelCom;
}  // namespace zoral::link
namespace zoral::widgets {
class AnalysisWarningBox;
}  // namespace zoral::widgets

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace zoral::analysis {

// The log of a progress dialog: a read-only, unwrapped monospace text view.
QTextEdit* makeProgressLog(QWidget* parent);
// Text that starts with a carriage return replaces the last line,
// other text is appended without a line break.
void appendProgressText(QTextEdit* log, const QString& text);
// The second kind of progress text replaces everything from anchor on; anchor moves to the end.
void replaceProgressText(QTextEdit* log, int& anchor, const QString& text);

class ProgressReport : public QDialog {
    Q_OBJECT
public:
    ProgressReport();
    ~ProgressReport() override;

    // Runs "compute"; true when the run ended with neither "break" sent nor an error reported.
    bool execute(bool closeOnOk, std::shared_ptr<link::ChannelCom> channel);
    // Runs command (its reply bytes in reply()); true when the dialog ended accepted.
    bool attachChannel(const QString& command, bool closeOnOk, std::shared_ptr<link::ChannelCom> channel);
    std::vector<char> reply() const { return m_reply; }
    // The text of the first error of the run (the program's or the link's), empty otherwise.
    QString errorText() const { return m_errorText; }
    // The run ended without its result: the dialog names the error and offers only Close.
    bool failed() const { return m_failed; }
    QLabel* statusLabel() const { return m_label; }

    QTextEdit* log() const { return m_log; }
    const QStringList& shownWarnings() const { return m_warned; }  // each warning of the run, as shown
    widgets::AnalysisWarningBox* warningWindow() const { return m_warnings; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* detailsButton() const { return m_details; }

public slots:
    void info(QString text);
    void info2(QString text);
    void error(QString text);
    void warning(QString text);
    void ok(std::vector<char> reply);
    void onButtonClicked(QAbstractButton* button);
    void reject() override;
    void detailsToggled(bool shown);
    void connectionClosed(QString text);

private:
    void finish(int code);  // ends the dialog, also before its event loop runs
    // Ends the run in the failed state (or closes at once when the caller wants no dialog left).
    void fail(const QString& text);
    void run(const QString& command, bool padded, bool closeOnOk, std::shared_ptr<link::ChannelCom> channel);

    QVBoxLayout* m_layout;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_details;
    QTextEdit* m_log;
    QDialogButtonBox* m_buttons;
    widgets::AnalysisWarningBox* m_warnings;
    QStringList m_warned;  // the warnings shown in this run, each once
    std::shared_ptr<link::ChannelCom> m_channel;
    bool m_stop = false;
    int m_anchor = -1;
    std::vector<char> m_reply;
    bool m_closeOnOk = false;
    bool m_lost = false;
    bool m_ended = false;
    bool m_breakSent = false;
    bool m_failed = false;
    QString m_errorText;
    static QRect s_layoutGeometry;  // the layout's size when the details were last hidden
};

}  // namespace zoral::analysis

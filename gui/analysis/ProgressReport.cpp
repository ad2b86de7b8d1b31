// ProgressReport.cpp — the command progress dialog.
#include "ProgressReport.h"

#include "AnalysisWarningBox.h"
#include "ChannelCom.h"
#include "UserMessage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace zoral::link;

namespace zoral::analysis {

QRect ProgressReport::s_layoutGeometry;

namespace {
const QSize kDetailsMinimum(415, 100);
}

ProgressReport::ProgressReport() : QDialog(nullptr)
{
    setObjectName("ProgressReport");
    resize(274, 289);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setWindowTitle("ZORAL - progress");
    setWindowIcon(QIcon(":/icons/Resources/analysis-progress.png"));
    setSizeGripEnabled(false);

    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName("vboxLayout");
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(9, 9, 9, 9);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_label = new QLabel("Computing...", this);
    m_label->setObjectName("label");
    m_layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setObjectName("hboxLayout");
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("progressBar");
    m_bar->setRange(0, 0);  // busy until the final reply
    m_bar->setValue(0);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_bar);
    m_details = new QPushButton("Details", this);
    m_details->setObjectName("pushButton_details");
    m_details->setCheckable(true);
    row->addWidget(m_details);
    m_layout->addLayout(row);
    m_log = makeProgressLog(this);
    m_layout->addWidget(m_log);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    m_layout->addWidget(m_buttons);
    setTabOrder(m_details, m_log);
    setTabOrder(m_log, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ProgressReport::reject);
    connect(m_details, &QPushButton::toggled, m_log, &QWidget::setVisible);

    m_warnings = new widgets::AnalysisWarningBox(this);
    m_log->setMinimumSize(kDetailsMinimum);
    m_log->hide();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_log->clear();
    connect(m_buttons, &QDialogButtonBox::clicked, this, &ProgressReport::onButtonClicked);
    connect(m_details, &QPushButton::toggled, this, &ProgressReport::detailsToggled);
    m_details->toggle();  // opens with the log shown
}

ProgressReport::~ProgressReport() = default;

bool ProgressReport::execute(bool closeOnOk, std::shared_ptr<ChannelCom> channel)
{
    run("compute", true, closeOnOk, std::move(channel));
    return !m_stop && !m_lost;
}

bool ProgressReport::attachChannel(const QString& command, bool closeOnOk, std::shared_ptr<ChannelCom> channel)
{
    run(command, false, closeOnOk, std::move(channel));
    return result() == QDialog::Accepted;
}

void ProgressReport::run(const QString& command, bool padded, bool closeOnOk, std::shared_ptr<ChannelCom> channel)
{
    m_reply.clear();
    m_channel = std::move(channel);
    m_closeOnOk = closeOnOk;
    if (!m_channel || !m_channel->isConnected()) {
        // Nothing would ever answer: end at once, as a lost connection does.
        m_lost = true;
        m_errorText = "Lost connection to analysis engine";
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", m_errorText);
        finish(QDialog::Rejected);
        return;
    }
    ChannelCom* c = m_channel.get();
    connect(c, &ChannelCom::okMessage, this, &ProgressReport::ok);
    connect(c, &ChannelCom::errorMessage, this, &ProgressReport::error);
    connect(c, &ChannelCom::warningMessage, this, &ProgressReport::warning);
    connect(c, &ChannelCom::progressMessage, this, &ProgressReport::info);
    connect(c, &ChannelCom::progressMessage2, this, &ProgressReport::info2);
    connect(c, &ChannelCom::connectionClosed, this, &ProgressReport::connectionClosed);
    if (!padded)
        m_buttons->setEnabled(false);
    c->clearBuffer();
    if (padded)
        c->appendRecord(command);
    else
        c->appendText(command);
    c->sendBufferAsync();
    if (!m_ended)  // a reply may have ended it while it was sent
        exec();
    disconnect(c, nullptr, this, nullptr);
}

QTextEdit* makeProgressLog(QWidget* parent)
{
    auto* log = new QTextEdit(parent);
    log->setObjectName("textLogger");
    QFont font("Bitstream Vera Sans Mono", 9);
    font.setKerning(false);
    font.setStyleHint(QFont::Monospace);
    log->setFont(font);
    log->setUndoRedoEnabled(false);
    log->setLineWrapMode(QTextEdit::NoWrap);
    log->setReadOnly(true);
    log->setAcceptRichText(false);
    log->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return log;
}

namespace {

// Shows the latest line while the reader has not scrolled up, without moving the view sideways:
// the log's lines are long and unwrapped, and following the end of the text would hide their
// starts. The view's own cursor stays where it is.
class FollowLatestLine {
public:
    explicit FollowLatestLine(QTextEdit* log)
        : m_bar(log->verticalScrollBar()), m_atEnd(m_bar->value() == m_bar->maximum())
    {
    }
    ~FollowLatestLine()
    {
        if (m_atEnd)
            m_bar->setValue(m_bar->maximum());
    }
    FollowLatestLine(const FollowLatestLine&) = delete;
    FollowLatestLine& operator=(const FollowLatestLine&) = delete;

private:
    QScrollBar* m_bar;
    bool m_atEnd;
};

}  // namespace

void appendProgressText(QTextEdit* log, const QString& text)
{
    const FollowLatestLine follow(log);
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!text.isEmpty() && text.at(0) == QChar(13)) {
        // The text replaces the last line: its carriage return becomes the line break.
        cursor.movePosition(QTextCursor::StartOfBlock);
        if (cursor.movePosition(QTextCursor::PreviousBlock)) {
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            cursor.movePosition(QTextCursor::End);
        }
    }
    cursor.insertText(text);
}

void replaceProgressText(QTextEdit* log, int& anchor, const QString& text)
{
    const FollowLatestLine follow(log);
    if (anchor < 0)
        anchor = 0;
    QTextCursor cursor(log->document());
    cursor.setPosition(std::min(anchor, log->document()->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    anchor = cursor.position();
}

void ProgressReport::info(QString text) { appendProgressText(m_log, text); }

void ProgressReport::info2(QString text) { replaceProgressText(m_log, m_anchor, text); }

void ProgressReport::error(QString text)
{
    if (m_stop && !m_failed) {
        finish(QDialog::Accepted);  // broken off on request: no box
        return;
    }
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text);
    m_stop = true;
    fail(text);
}

void ProgressReport::fail(const QString& text)
{
    if (m_errorText.isEmpty())
        m_errorText = text;
    if (m_closeOnOk) {
        finish(QDialog::Rejected);
        return;
    }
    // The dialog stays, so that the run is seen to have failed and why; it never shows a full bar.
    m_failed = true;
    m_label->setWordWrap(true);
    m_label->setText(tr("Failed: %1").arg(m_errorText.simplified()));
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_bar->setFormat(tr("Failed"));
    m_log->moveCursor(QTextCursor::End);
    m_buttons->setEnabled(true);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    QPushButton* close = m_buttons->button(QDialogButtonBox::Cancel);
    close->setText(tr("Close"));
    close->setEnabled(true);
    if (isVisible())
        close->setFocus();
}

void ProgressReport::warning(QString text)
{
    if (m_failed)
        return;
    if (m_stop) {
        finish(QDialog::Accepted);
        return;
    }
    // The program warns once per part of the run that meets the cause (a feed below cut-off at
    // every sub-analysis): the user reads each warning once.
    const QString warning = text.simplified();
    if (m_warned.contains(warning))
        return;
    m_warned << warning;
    m_warnings->setWindowTitle("ZORAL: Warning from analysis module");
    m_warnings->tell(warning);
}

void ProgressReport::ok(std::vector<char> reply)
{
    if (!(reply.size() >= 2 && reply[0] == 'o' && reply[1] == 'k'))
        m_reply = reply;
    m_log->moveCursor(QTextCursor::End);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    m_buttons->button(QDialogButtonBox::Cancel)->setEnabled(false);
    m_bar->setRange(0, 1);
    m_bar->setValue(1);
    if (m_closeOnOk)
        finish(QDialog::Accepted);
}

void ProgressReport::onButtonClicked(QAbstractButton* button)
{
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    if (m_failed) {
        if (button == cancel)
            finish(QDialog::Rejected);  // the run is over: nothing to break off
        return;
    }
    if (!m_buttons->isEnabled() || !cancel->isEnabled() || button != cancel || !m_channel)
        return;
    // One click arrives twice (clicked and rejected): a second "break" would draw a second answer
    // that the next request would take for its own.
    if (m_breakSent)
        return;
    m_breakSent = true;
    m_channel->clearBuffer();
    m_channel->appendRecord("break");
    m_channel->sendBufferAsync();
    m_stop = true;
}

void ProgressReport::reject()
{
    // Escape, the close button and Cancel only ask the program to break off.
    onButtonClicked(m_buttons->button(QDialogButtonBox::Cancel));
}

void ProgressReport::connectionClosed(QString text)
{
    // The link has told the user; no answer can come any more, so the run has failed.
    m_lost = true;
    fail(text);
}

void ProgressReport::finish(int code)
{
    m_ended = true;
    done(code);
}

void ProgressReport::detailsToggled(bool shown)
{
    if (shown) {
        m_layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        m_log->setMinimumSize(kDetailsMinimum);
        m_layout->setGeometry(s_layoutGeometry);
        m_layout->invalidate();
        m_details->setText(tr("Hide Details"));
    } else {
        s_layoutGeometry = m_layout->geometry();
        m_layout->setSizeConstraint(QLayout::SetFixedSize);
        m_layout->invalidate();
        m_details->setText(tr("Details"));
    }
}

}  // namespace zoral::analysis

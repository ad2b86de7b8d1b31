// OptimisationSummary.cpp — the summary text window.
#include "OptimisationSummary.h"

#include "RegularFile.h"
#include "SummaryTextBrowser.h"
#include "UserMessage.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace zoral::widgets;

namespace zoral::analysis {

namespace {
constexpr int kSmallestPointSize = 5;
}  // namespace

OptimisationSummary::OptimisationSummary(QWidget* parent) : QWidget(parent), m_font("Courier", 8)
{
    auto* layout = new QVBoxLayout(this);
    m_view = new SummaryTextBrowser(this);
    layout->addWidget(m_view);
    m_font.setFixedPitch(true);
    m_font.setStyleHint(QFont::TypeWriter);
    m_view->setFont(m_font);
    m_view->setLineWrapMode(QTextEdit::NoWrap);
    m_view->installEventFilter(this);
}

QString OptimisationSummary::toPlainText() const { return m_view->toPlainText(); }

QSize OptimisationSummary::textSize() const
{
    // The document laid out without wrapping: its ideal width holds the longest line.
    QTextDocument* document = m_view->document();
    document->adjustSize();
    const QSizeF text(document->idealWidth(), document->size().height());
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * m_view->frameWidth();
    // Room for the scroll bars, which the view shows when the window is smaller.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    return {static_cast<int>(std::ceil(text.width())) + frame + bar + margins.left() + margins.right(),
            static_cast<int>(std::ceil(text.height())) + frame + bar + margins.top() + margins.bottom()};
}

void OptimisationSummary::setFileName(const QString& path)
{
    m_file = path;
    if (path.isEmpty())
        return;
    // A fifo or a device is refused unread, named with its kind: a fifo would hold the window until
    // someone writes to it. A file that is not there leaves the window empty.
    QFile file;
    if (const zoral::FileFault fault = values::openRegularFile(file, path, QIODevice::Text); fault.error != 0) {
        if (QFileInfo::exists(path))
            values::showUserMessage(values::MessageKind::Warning, "ZORAL",
                                    tr("The summary %1 is not shown: it is not readable (%2).")
                                        .arg(QDir::toNativeSeparators(path), values::reasonText(fault)));
        return;
    }
    updateTitle();
    m_view->setPlainText(QString::fromLocal8Bit(file.readAll()));
}

void OptimisationSummary::setTitle(const QString& title)
{
    m_title = title;
    updateTitle();
}

void OptimisationSummary::updateTitle() { setWindowTitle(m_file.isEmpty() ? m_title : m_title + ": " + m_file); }

void OptimisationSummary::okButtonPressed() { close(); }

bool OptimisationSummary::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::ZoomIn) || key->matches(QKeySequence::ZoomOut)) {
        const int size = m_font.pointSize() + (key->matches(QKeySequence::ZoomIn) ? 1 : -1);
        m_font.setPointSize(std::max(size, kSmallestPointSize));
        m_view->setFont(m_font);
    }
    // The view itself takes no keys: the text is read-only and only the zoom keys mean something.
    return true;
}

void OptimisationSummary::closeEvent(QCloseEvent* event)
{
    emit removeFromWindowList(this);
    QWidget::closeEvent(event);
}

}  // namespace zoral::analysis

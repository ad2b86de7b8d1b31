// AnalysisWarningBox.cpp — the warnings of a run shown together, the window sized to them.
#include "AnalysisWarningBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zoral::widgets {

AnalysisWarningBox::AnalysisWarningBox(QWidget* parent)
    : QErrorMessage(parent), m_view(findChild<QTextEdit*>()), m_again(findChild<QCheckBox*>())
{
    setObjectName("analysisWarningBox");
}

QStringList AnalysisWarningBox::reportsOf(const QString& text)
{
    // A reply of warnings holds its reports one after the other, each behind its tag ("WARNING: "),
    // and a later reply of the run may hold the earlier ones again.
    static const QRegularExpression tag("(?:^|\\s+)(?=(?:WARNING|ERROR|FATAL): )");
    QStringList reports;
    for (const QString& report : text.split(tag, Qt::SkipEmptyParts))
        if (const QString r = report.trimmed(); !r.isEmpty())
            reports << r;
    return reports;
}

void AnalysisWarningBox::tell(const QString& text)
{
    if (!isVisible()) {
        m_shown.clear();
        if (m_again)
            m_again->setChecked(true);  // Qt's box keeps the choice made for the texts before
    }
    bool added = false;
    for (const QString& report : reportsOf(text))
        if (!m_hidden.contains(report) && !m_shown.contains(report)) {
            m_shown << report;
            added = true;
        }
    if (!added)
        return;
    // Plain text, one paragraph a report with a blank line between them.
    m_view->setPlainText(m_shown.join("\n\n"));
    fit();
    show();
    raise();
}

void AnalysisWarningBox::done(int result)
{
    if (m_again && !m_again->isChecked())
        for (const QString& text : std::as_const(m_shown))
            m_hidden.insert(text);
    m_shown.clear();
    QErrorMessage::done(result);
}

void AnalysisWarningBox::fit()
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect room = shown ? shown->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QFontMetrics metrics(m_view->font());
    const int frame = 2 * m_view->frameWidth();
    const int margins = 2 * static_cast<int>(std::ceil(m_view->document()->documentMargin()));
    const int bar = m_view->verticalScrollBar()->sizeHint().width();
    // As wide as the widest warning on one line, between 50 and 100 characters, with room for a
    // scroll bar, within two thirds of the screen; as high as the warnings then are, within two
    // thirds of the screen (scrolled beyond).
    int widest = 0;
    for (const QString& text : std::as_const(m_shown))
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const int character = metrics.averageCharWidth();
    const int width =
        std::min(std::clamp(widest, 50 * character, 100 * character) + margins + frame + bar, room.width() * 2 / 3);
    const std::unique_ptr<QTextDocument> copy(m_view->document()->clone());
    copy->setDefaultFont(m_view->font());
    copy->setTextWidth(width - frame - bar);
    const int height = std::min(static_cast<int>(std::ceil(copy->size().height())) + frame, room.height() * 2 / 3);
    // The window does not shrink while it is open: a warning the user reads stays where it is.
    if (isVisible()) {
        m_view->setMinimumSize(std::max(width, m_view->minimumWidth()), std::max(height, m_view->minimumHeight()));
        resize(size().expandedTo(sizeHint()));
    } else {
        m_view->setMinimumSize(width, height);
        adjustSize();
    }
}

}  // namespace zoral::widgets

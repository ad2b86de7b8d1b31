// OptimisationSummary.cpp — the summary text window.
#include "OptimisationSummary.h"

#include <QFile>

namespace zoral::analysis {

void OptimisationSummary::setFileName(const QString& path)
{
    m_file = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    setPlainText(QString::fromUtf8(file.readAll()));
    updateTitle();
}

void OptimisationSummary::setTitle(const QString& title)
{
    m_title = title;
    updateTitle();
}

void OptimisationSummary::updateTitle() { setWindowTitle(m_file.isEmpty() ? m_title : m_title + ": " + m_file); }

}  // namespace zoral::analysis

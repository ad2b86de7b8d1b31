// OptimisationSummary.h — a read-only text window for the summary files of runs (optimisation
// summary, tolerance statistics): the whole file as plain text, titled with its path.
#pragma once
#include "SummaryTextBrowser.h"

namespace zoral::analysis {

class OptimisationSummary : public SummaryTextBrowser {
    Q_OBJECT
public:
    explicit OptimisationSummary(QWidget* parent = nullptr) : SummaryTextBrowser(parent) {}
    // A file that cannot be opened leaves the window empty under its title.
    void setFileName(const QString& path);
    void setTitle(const QString& title);
    QString fileName() const { return m_file; }

private:
    void updateTitle();
    QString m_title, m_file;
};

}  // namespace zoral::analysis

// OptimisationSummary.h — a read-only window for the summary files of runs (optimisation summary,
// tolerance statistics): the file's text as it was when opened, in a fixed-pitch font without word
// wrapping (so that its tables keep their columns), titled with its path; the zoom keys change the
// font size, and closing the window takes it off the window list.
#pragma once
#include <QFont>
#include <QString>
#include <QWidget>

namespace zoral::widgets {
class SummaryTextBrowser;
}  // namespace zoral::widgets

namespace zoral::analysis {

class OptimisationSummary : public QWidget {
    Q_OBJECT
public:
    explicit OptimisationSummary(QWidget* parent = nullptr);
    // A file that cannot be opened changes nothing: the view keeps its text, the window its title.
    void setFileName(const QString& path);
    void setTitle(const QString& title);
    QString fileName() const { return m_file; }
    widgets::SummaryTextBrowser* view() const { return m_view; }
    QString toPlainText() const;
    // The size that shows every line of the text whole, and all its lines, with the view's frame
    // and margins.
    QSize textSize() const;

signals:
    void removeFromWindowList(QWidget* window);

public slots:
    void okButtonPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();
    widgets::SummaryTextBrowser* m_view;
    QFont m_font;
    QString m_title, m_file;
};

}  // namespace zoral::analysis

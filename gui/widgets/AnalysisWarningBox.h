// AnalysisWarningBox.h — the window of zoral-analysis's warnings: every report told while it is
// open stands in it at once, in the order told, each once, as plain text, in a window as large as
// they need (up to two thirds of the screen, scrolled beyond), with the box's own choice not to show
// them again. Qt's box shows one text at a time in a view of four lines and reads a text as HTML
// (">converter<" loses its "<").
#pragma once
#include <QErrorMessage>
#include <QSet>
#include <QStringList>

class QCheckBox;
class QTextEdit;

namespace zoral::widgets {

class AnalysisWarningBox : public QErrorMessage {
    Q_OBJECT
public:
    explicit AnalysisWarningBox(QWidget* parent = nullptr);
    // Shows each report of text (a reply may hold several, each behind its "WARNING: ") after the
    // reports the window shows, and opens the window when it is closed; a report the window shows
    // already stays where it is, one the user chose not to see again is dropped.
    void tell(const QString& text);
    // The reports the window shows, in the order told; empty once it is closed.
    const QStringList& shownWarnings() const { return m_shown; }
    // The reports of a text told, in their order.
    static QStringList reportsOf(const QString& text);
    QTextEdit* textView() const { return m_view; }

protected:
    void done(int result) override;

private:
    // The window grown to show every warning whole, within the screen's bounds.
    void fit();

    QTextEdit* m_view;
    QCheckBox* m_again;
    QStringList m_shown;
    QSet<QString> m_hidden;  // the texts the user chose not to see again
};

}  // namespace zoral::widgets

// SummaryTextBrowser.h — a read-only text view whose text can be copied and printed.
#pragma once
#include <QTextBrowser>

class QAction;
class QPrinter;

namespace zoral::widgets {

class SummaryTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit SummaryTextBrowser(QWidget* parent = nullptr);
    ~SummaryTextBrowser() override;
    QAction* printAction() const { return m_print; }
    QAction* copyAction() const { return m_copy; }
    QAction* selectAllAction() const { return m_selectAll; }

public slots:
    void onPrintAction();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* m_print;
    QAction* m_copy;
    QAction* m_selectAll;
    QPrinter* m_printer;
};

}  // namespace zoral::widgets

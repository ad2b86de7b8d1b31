// CustomTreeWidget.h — the table of contents: a tree whose entries can print their section.
#pragma once
#include <QTreeWidget>

class QAction;

class customTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit customTreeWidget(QWidget* parent = nullptr);
    QAction* printAction() const { return m_printAction; }
    void setClickedItem(QTreeWidgetItem* item) { m_clickedItem = item; }

signals:
    void printEvent(int from, int to);

public slots:
    void contextMenu(QPoint point);
    void print();
    void setPrintDisabled(bool status);

private:
    QAction* m_printAction;
    QTreeWidgetItem* m_clickedItem = nullptr;
};

// The Printer icon of the tool bar and the contents menu, from its three resource images.
QIcon printerIcon();

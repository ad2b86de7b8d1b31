// CustomTreeWidget.cpp — contents tree with a "Print" context menu per entry.
#include "CustomTreeWidget.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

// Gives the contents tree a Print entry on right click: contextMenu() remembers the item under the
// pointer, and print() sends the numbers in its columns 1 and 3 through printEvent.
QIcon printerIcon()
{
    QIcon icon;
    icon.addFile(":/resources/Printer 24 n p.png", QSize(24, 24), QIcon::Normal, QIcon::Off);
    icon.addFile(":/resources/Printer 24 d p.png", QSize(24, 24), QIcon::Disabled, QIcon::Off);
    icon.addFile(":/resources/Printer 24 h p.png", QSize(24, 24), QIcon::Selected, QIcon::Off);
    return icon;
}

customTreeWidget::customTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &customTreeWidget::contextMenu);
    m_printAction = new QAction(printerIcon(), tr("Print"), this);
    connect(m_printAction, &QAction::triggered, this, &customTreeWidget::print);
}

void customTreeWidget::contextMenu(QPoint point)
{
    // A click on empty space stores null here, so a later print() emits nothing.
    m_clickedItem = itemAt(point);
    if (!m_clickedItem)
        return;
    QMenu menu(this);
    menu.addAction(m_printAction);
    // The point is relative to the viewport, not to the whole widget with its header.
    menu.exec(viewport()->mapToGlobal(point));
}

void customTreeWidget::print()
{
    if (m_clickedItem)
        emit printEvent(m_clickedItem->text(1).toInt(), m_clickedItem->text(3).toInt());
}

void customTreeWidget::setPrintDisabled(bool status) { m_printAction->setEnabled(!status); }

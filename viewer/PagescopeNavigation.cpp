// PagescopeNavigation.cpp — jumps with back and forward history, and the table of contents.
#include "Pagescope.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

#include "CustomTreeWidget.h"

// Converts document positions to scroll bar values and back, and keeps two stacks of positions for
// moving back and forward. The page list, the contents tree and section names lead to
// goToPage(double), which records the place being left before it scrolls. undo() and redo() scroll
// directly instead, so stepping through the history does not clear the forward stack. Entries are
// in pages, not pixels, and are multiplied by the page height at the time of the jump.
double Pagescope::currentPosition() const
{
    const int pitch = m_pageHeight + m_gap;
    return pitch > 0 ? double(m_verticalScrollBar->value()) / pitch : 0.0;
}

void Pagescope::goToPage(double pageNumber, bool addToUndo)
{
    if (addToUndo) {
        m_undoAction->setEnabled(true);
        m_backHistory.append(currentPosition());
        m_forwardHistory.clear();
        m_redoAction->setEnabled(false);
    }
    scrollTo(m_verticalScrollBar, (m_gap + m_pageHeight) * pageNumber);
}

void Pagescope::goToPage(QString className, bool addToUndo)
{
    const double position = m_document.FindSection(className);
    // A name missing from the index leaves both the view and the history untouched.
    if (position != -1.0)
        goToPage(position, addToUndo);
}

void Pagescope::undo()
{
    if (!m_undoAction->isEnabled() || m_backHistory.isEmpty())
        return;
    // Read before scrollTo(), which would change the position that redo() has to return to.
    const double current = currentPosition();
    const double target = m_backHistory.takeLast();
    m_redoAction->setEnabled(true);
    m_forwardHistory.append(current);
    scrollTo(m_verticalScrollBar, (m_gap + m_pageHeight) * target);
    if (m_backHistory.isEmpty())
        m_undoAction->setEnabled(false);
}

void Pagescope::redo()
{
    if (!m_redoAction->isEnabled() || m_forwardHistory.isEmpty())
        return;
    const double current = currentPosition();
    const double target = m_forwardHistory.takeLast();
    m_undoAction->setEnabled(true);
    m_backHistory.append(current);
    scrollTo(m_verticalScrollBar, (m_gap + m_pageHeight) * target);
    if (m_forwardHistory.isEmpty())
        m_redoAction->setEnabled(false);
}

void Pagescope::onComboBoxPageNumberIndexChanged(int index)
{
    if (index < 0)
        return;
    // Items count pages from 1, positions from 0: "3" becomes 2.0.
    goToPage(m_pageList->itemText(index).toInt() - 1.0, true);
}

void Pagescope::on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (column >= 0 && item)
        goToPage(item->text(2).toDouble(), true);
}

void Pagescope::onTOCResize(int logicalIndex, int, int newSize)
{
    // Both columns plus 20 pixels: column 0 resized to 200 beside a column 1 of 50 gives 270.
    int width = newSize + 20;
    if (logicalIndex == 0)
        width += m_treeWidget->columnWidth(1);
    else if (logicalIndex == 1)
        width += m_treeWidget->columnWidth(0);
    m_treeWidget->setMaximumWidth(width);
}

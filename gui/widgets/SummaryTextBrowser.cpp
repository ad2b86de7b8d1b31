// SummaryTextBrowser.cpp — context menu with copy, select all and print (A4, 300 dpi).
#include "SummaryTextBrowser.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace zoral::widgets {

SummaryTextBrowser::SummaryTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    m_print = new QAction(QIcon(":/plotIcons/Resources/plot-print.png"), "Print", this);
    m_copy = new QAction(QIcon(":/plotIcons/Resources/edit-copy.png"), "Copy", this);
    m_selectAll = new QAction("Select All", this);
    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setFullPage(false);
    m_printer->setResolution(300);
    connect(m_print, &QAction::triggered, this, &SummaryTextBrowser::onPrintAction);
    connect(m_copy, &QAction::triggered, this, &QTextBrowser::copy);
    connect(m_selectAll, &QAction::triggered, this, &QTextBrowser::selectAll);
}

SummaryTextBrowser::~SummaryTextBrowser() { delete m_printer; }

void SummaryTextBrowser::onPrintAction()
{
    QPrintDialog dialog(m_printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The browser's own print honours the range chosen in the dialog: "Selection" prints the
    // selected text only, where the document would print everything.
    if (dialog.exec() == QDialog::Accepted)
        print(m_printer);
}

void SummaryTextBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_copy);
    menu->addAction(m_selectAll);
    menu->addSeparator();
    menu->addAction(m_print);
    menu->popup(event->globalPos());
}

}  // namespace zoral::widgets

// PagescopePrinting.cpp — print dialog, the model's print start and the tool bar progress.
#include "Pagescope.h"

#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QToolBar>

#include "CustomTreeWidget.h"
#include "PDFPrinter.h"

// Takes a print job from the dialog to the tool bar: onPrintEvent() asks for the range,
// PrintPages() hands it to the printer thread, and the onPrinting slots show its progress.
// Printing is disabled in the window from the start of a job until it completes or aborts.
void Pagescope::on_actionPrint_triggered() { onPrintEvent(1, m_pageCount); }

void Pagescope::onPrintEvent(int fromPage, int toPage)
{
    if (!m_document.hasDocument())
        return;
    QPrintDialog dialog(m_printer, this);
    dialog.setMinMax(1, m_pageCount);
    dialog.setFromTo(fromPage, toPage);
    if (dialog.exec() == QDialog::Accepted)
        m_document.PrintPages(&dialog, m_printer);
}

void Pagescope::onPrintingStarted(int firstPage, int lastPage)
{
    m_actionPrint->setEnabled(false);
    m_treeWidget->setPrintDisabled(true);
    m_printingLabel->setText("Printing " + QString::number(firstPage));
    m_printingRangeLabel->setText(" / " + QString::number(lastPage) + "  ");
    // addAction() and removeAction() only show and hide these three; the toolbar does not delete
    // them, so the next job uses the same actions.
    m_toolBar->addAction(m_printingLabelAction);
    m_toolBar->addAction(m_printingRangeAction);
    m_toolBar->addAction(m_cancelAction);
}

void Pagescope::onPrintingPageSend(int pageNumber)
{
    m_printingLabel->setText("Printing " + QString::number(pageNumber));
}

void Pagescope::onPrintingCompleted()
{
    m_actionPrint->setEnabled(true);
    m_treeWidget->setPrintDisabled(false);
    m_toolBar->removeAction(m_printingLabelAction);
    m_toolBar->removeAction(m_printingRangeAction);
    m_toolBar->removeAction(m_cancelAction);
}

// An aborted job restores the window just as a completed one does; the last page is not needed.
void Pagescope::onPrintingAbordet(int) { onPrintingCompleted(); }

bool PopplerDocument::PrintPages(QPrintDialog* dialog, QPrinter* printer)
{
    // One printer object holds one job, so a request during a running job is refused before
    // setJob() could replace its range.
    if (!m_document || !m_printer || m_printer->isRunning())
        return false;
    int from = dialog->fromPage();
    int to = dialog->toPage();
    // A dialog set to all pages reports 0 and 0, which prints the whole document.
    if (from <= 0 || from > m_pageCount)
        from = 1;
    // Each end is corrected separately: with 10 pages, 4 to 99 becomes 4 to 10.
    if (to <= 0 || to > m_pageCount)
        to = m_pageCount;
    if (from > to)  // a reversed range would print nothing yet report success
        std::swap(from, to);
    m_printer->setJob(printer, from, to);
    m_printer->start(QThread::LowPriority);
    return true;
}

void PopplerDocument::StopPrinting()
{
    if (m_printer)
        m_printer->stop();
}

// PDFPrinter.cpp — the print thread: each page rendered at the printer's resolution.
#include "PDFPrinter.h"

#include <poppler-qt5.h>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <memory>

// Prints a page range on a thread of its own: setJob() stores the job, run() works through it, and
// stop() or the destructor clears m_running, which the loop reads between pages. Pages are
// rendered under the shared render lock and painted outside it. FitImageToPage() places the first
// page's image, and that placement serves the whole job; an image 2500 wide on a page 2400 wide is
// cut to columns 50 to 2449.
void FitImageToPage(const QRect& pageRect, QRect& source, QPoint& target)
{
    const int pageWidth = pageRect.right() - pageRect.left() + 1;
    const int imageWidth = source.right() - source.left() + 1;
    if (pageWidth < imageWidth) {
        const int left = (imageWidth - pageWidth) / 2;
        // The offset counts from 0, so the source rectangle must start at the image's origin.
        source.setLeft(left);
        source.setRight(left + (pageRect.right() - pageRect.left()));
    } else if (imageWidth < pageWidth) {
        target.setX((pageWidth - imageWidth) / 2);
    }
    const int pageHeight = pageRect.bottom() - pageRect.top() + 1;
    const int imageHeight = source.bottom() - source.top() + 1;
    if (pageHeight < imageHeight) {
        const int top = (imageHeight - pageHeight) / 2;
        source.setTop(top);
        source.setBottom(top + (pageRect.bottom() - pageRect.top()));
    } else if (imageHeight < pageHeight) {
        target.setY((pageHeight - imageHeight) / 2);
    }
}

PDFPrinter::PDFPrinter(QObject* parent, Poppler::Document* document, QMutex* renderLock)
    : QThread(parent), m_document(document), m_renderLock(renderLock)
{
}

PDFPrinter::~PDFPrinter()
{
    m_running = false;
    wait();
}

void PDFPrinter::setJob(QPrinter* printer, int firstPage, int lastPage)
{
    m_printer = printer;
    m_firstPage = firstPage;
    m_lastPage = lastPage;
}

void PDFPrinter::run()
{
    m_running = true;
    emit PrintingStartedEvent(m_firstPage, m_lastPage);
    // Set before pageRect() is read, because the rectangle in device pixels depends on the
    // resolution.
    m_printer->setResolution(300);
    const double dpi = m_printer->resolution();
    const QRect pageRect = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    QPoint target(0, 0);
    QRect source;

    QPainter painter;
    if (!painter.begin(m_printer)) {  // no printer to talk to: nothing was printed
        m_running = false;
        emit PrintingAbordetEvent(m_firstPage);
        return;
    }
    int next = m_firstPage;
    for (int n = m_firstPage; n <= m_lastPage; ++n) {
        if (!m_running)
            break;
        QImage image;
        {
            QMutexLocker lock(m_renderLock);
            // Poppler counts pages from 0, the job from 1.
            std::unique_ptr<Poppler::Page> page(m_document->page(n - 1));
            if (page)
                image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0);
        }
        if (n == m_firstPage) {
            source = image.rect();
            FitImageToPage(pageRect, source, target);
        }
        painter.drawImage(target, image, source);
        // No page break follows the last page, which would add an empty sheet.
        if (n != m_lastPage && m_running)
            m_printer->newPage();
        emit PrintingPageSendEvent(n);
        // The first page not yet sent: after pages 3 to 5 it is 6.
        next = n + 1;
    }
    if (m_running) {
        emit PrintingCompletedEvent();
    } else {
        m_printer->abort();
        emit PrintingAbordetEvent(next);
    }
    painter.end();
    m_running = false;
}

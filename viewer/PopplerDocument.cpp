// PopplerDocument.cpp — loading the manual, page size, zoom and the scroll window of rendered pages.
#include "PopplerDocument.h"

#include <poppler-qt5.h>
#include <QDebug>
#include <QFileInfo>
#include <QImage>

#include "PDFPrinter.h"
#include "PagescopeLog.h"
#include "PopplerPage.h"

// Loads the manual through Poppler, measures one page size for the whole document and keeps images
// only for pages near the view. The setters for scale, height and scroll position do nothing until
// LoadDocument() has opened a file. Zooming and scrolling both end in SetScrollPosition(), which
// starts or drops page images and reports a new current page. Fetching and rendering pages here
// takes m_renderLock, the mutex that the page widgets and the printer thread also receive.
PopplerDocument::PopplerDocument() : m_renderLock(new QMutex)
{
    connect(this, &PopplerDocument::SearchResult, this, &PopplerDocument::onSearchResult);
}

PopplerDocument::~PopplerDocument()
{
    // The printer was given m_document and m_renderLock, so it has to go before either of them.
    delete m_printer;  // waits for a print job in progress
    m_printer = nullptr;
    // Pages the window has not taken over (a model used on its own) are still ours.
    const QList<PopplerPage*> pages = m_pages;
    // Walks a copy, because deleting a page fires its destroyed handler, which removes it from
    // m_pages.
    for (PopplerPage* page : pages)
        if (!page->parent())
            delete page;
    qDeleteAll(m_matchList);
    delete m_document;
    delete m_renderLock;
}

int PopplerDocument::LoadDocument(int gap, int visibleHeight, double scale, const QString& path)
{
    m_scale = scale;
    m_visibleHeight = visibleHeight;
    m_gap = gap;
    m_scrollPosition = 0;
    m_currentPage = 1;  // so that the first scroll reports page 0

    m_document = Poppler::Document::load(path, QByteArray(), QByteArray());
    if (!m_document) {
        m_pageCount = -1;
        emit ErrorMessage("Could not load the pdf document: " + path);
        return -1;
    }
    if (m_document->isLocked()) {  // a password-protected file cannot be shown either
        // With the pointer back at null, hasDocument() is false and later calls return early, just
        // as after a failed load.
        delete m_document;
        m_document = nullptr;
        m_pageCount = -1;
        emit ErrorMessage("Could not load the pdf document: " + path);
        return -1;
    }
    m_pageCount = m_document->numPages();
    // A document without pages stays open but gets no printer, so m_printer can be null while
    // m_document is set.
    if (m_pageCount < 1)
        return m_pageCount;

    const QSize size = GetPageSize();
    m_pageWidth = size.width();
    m_pageHeight = size.height();
    // Sent before the page widgets exist: a receiver can use the size but will find pages() still
    // unfilled.
    emit PageSizeChanged(size);

    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);

    for (int i = 0; i < m_pageCount; ++i) {
        Poppler::Page* popplerPage = nullptr;
        {
            QMutexLocker lock(m_renderLock);
            popplerPage = m_document->page(i);
        }
        auto* page = new PopplerPage(popplerPage, m_renderLock);
        m_pages.append(page);
        // A page taken over by the window can be deleted there; this keeps its dangling pointer
        // out of m_pages.
        connect(page, &QObject::destroyed, this, [this, page] { m_pages.removeOne(page); });
        page->SetPageScale(m_scale, m_pageWidth, m_pageHeight);
        page->SetPageName(QString::number(i));
        connect(page, &PopplerPage::NewMatchList, this, &PopplerDocument::onNewMatchList);
        connect(page, &PopplerPage::LeftClickOnPage, this, &PopplerDocument::onLeftClickOnPage);
    }

    m_printer = new PDFPrinter(this, m_document, m_renderLock);
    connect(m_printer, &PDFPrinter::PrintingStartedEvent, this, &PopplerDocument::onPrintingStarted);
    connect(m_printer, &PDFPrinter::PrintingPageSendEvent, this, &PopplerDocument::onPrintingPageSend);
    connect(m_printer, &PDFPrinter::PrintingCompletedEvent, this, &PopplerDocument::onPrintingCompleted);
    connect(m_printer, &PDFPrinter::PrintingAbordetEvent, this, &PopplerDocument::onPrintingAbordet);

    QString indexPath = path;
    indexPath.replace(".pdf", ".idx", Qt::CaseSensitive);
    // The result is ignored on purpose of flow: without an index file the manual still opens, and
    // only lookups by section name find nothing.
    ReadIndexFile(indexPath);
    return m_pageCount;
}

QSize PopplerDocument::GetPageSize()
{
    if (!m_document) {
        qCDebug(logPagescope) << "GetPageSize poppler not loaded";
        return QSize(-1, -1);
    }
    const int count = m_document->numPages();
    if (count < 1)
        return QSize(0, 0);
    // Every page is laid out at one size; the second page stands for the body of the manual.
    QImage image;
    {
        QMutexLocker lock(m_renderLock);
        Poppler::Page* page = m_document->page(count >= 2 ? 1 : 0);
        if (page) {
            // Scale 1.0 means 96 dpi. At 1.5 this is 144 dpi, so a page 612 points wide (72 to the
            // inch) becomes 1224 pixels.
            const double dpi = m_scale * 96.0;
            // The four -1 values ask for the whole page. Only the image's size is used, so each
            // call costs a full rendering and may wait for the lock.
            image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0);
            delete page;
        }
    }
    return image.isNull() ? QSize(0, 0) : image.size();
}

void PopplerDocument::SetScaleFactor(double scaleFactor)
{
    if (!m_document) {
        qCDebug(logPagescope) << "SetScaleFactor poppler not loaded";
        return;
    }
    const int oldPitch = m_gap + m_pageHeight;
    // Keeps the place in pages across the zoom: scroll position 2530 at a pitch of 1012 is 2.5,
    // which at a new pitch of 1512 becomes 3780. It must be computed before m_pageHeight changes.
    const double relative = oldPitch > 0 ? double(m_scrollPosition) / oldPitch : 0.0;
    m_scale = scaleFactor;
    const QSize size = GetPageSize();
    m_pageWidth = size.width();
    m_pageHeight = size.height();
    for (PopplerPage* page : qAsConst(m_pages))
        page->SetPageScale(m_scale, m_pageWidth, m_pageHeight);
    // The size goes out before the position, which is already in pixels of the new scale.
    emit PageSizeChanged(size);
    const int position = int((m_gap + m_pageHeight) * relative);
    emit ScrollPositionChanged(position);
    // Called directly as well, so the pages are updated even if no receiver of the signal passes
    // the position back.
    SetScrollPosition(position);
}

void PopplerDocument::SetVisibleHeight(int visibleHeight)
{
    if (!m_document) {
        qCDebug(logPagescope) << "SetVisibleHeight poppler not loaded";
        return;
    }
    if (visibleHeight == m_visibleHeight)
        return;
    m_visibleHeight = visibleHeight;
    emit ScrollPositionChanged(m_scrollPosition);
    if (m_scrollPosition == 0)
        SetScrollPosition(0);  // the scroll bar would not report an unchanged value
}

void PopplerDocument::SetScrollPosition(int scrollPosition)
{
    if (!m_document) {
        qCDebug(logPagescope) << "SetScrollPosition poppler not loaded";
        return;
    }
    const int pitch = m_gap + m_pageHeight;
    m_scrollPosition = scrollPosition;
    if (pitch <= 0)
        return;
    const double first = double(scrollPosition) / pitch;
    const double last = double(scrollPosition + m_visibleHeight) / pitch;
    const double span = last - first;
    // Pages within one view height above and below the visible ones hold images; all others not.
    const int windowFirst = int(first - span);
    // With a pitch of 1000, a view height of 500 and scroll position 2000, first is 2.0, last 2.5
    // and span 0.5, so the window covers pages 1 to 3. Bounds outside the document do no harm, as
    // the loop only visits existing indexes.
    const int windowLast = int(last + span);
    for (int i = 0; i < m_pages.size(); ++i) {
        PopplerPage* page = m_pages[i];
        const bool inside = i >= windowFirst && i <= windowLast;
        // A page with a rendering pending is not started twice; if it has left the window, it goes
        // to DropImage() like a page that holds an image.
        if (!page->hasImage() && !page->renderPending()) {
            if (inside)
                page->StartRender();
        } else if (!inside) {
            page->DropImage();
        }
    }
    const int current = int(first);
    // The current page is the one at the top edge of the view, and scrolling within it sends no
    // signal.
    if (current != m_currentPage) {
        m_currentPage = current;
        emit PageChanged(current);
    }
}

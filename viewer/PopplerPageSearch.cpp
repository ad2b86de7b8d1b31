// PopplerPageSearch.cpp — the page search thread.
#include "PopplerPageSearch.h"

#include <poppler-qt5.h>

PopplerPageSearch::PopplerPageSearch(Poppler::Page* page, QList<QRectF*>* matchList, QMutex* renderLock,
                                     QMutex* matchLock)
    : m_page(page), m_matchList(matchList), m_renderLock(renderLock), m_matchLock(matchLock)
{
}

PopplerPageSearch::~PopplerPageSearch()
{
    m_stop = true;
    wait();
}

void PopplerPageSearch::run()
{
    if (m_stop || scale < 0.0 || !m_page)
        return;
    const QString searched = text;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (;;) {
        bool found = false;
        {
            QMutexLocker lock(m_renderLock);
            if (m_stop)
                return;
            // NextResult continues after the rectangle passed in, so each call moves to the next match.
            found = m_page->search(searched, left, top, right, bottom, Poppler::Page::NextResult,
                                   Poppler::Page::IgnoreCase, Poppler::Page::Rotate0);
        }
        if (!found)
            break;
        // With scale 1.0 and a 612-point page shown 816 pixels wide, xFactor is 96 / (816 × 72) =
        // 1/612, so left = 153 becomes 0.25.
        const double fx = xFactor, fy = yFactor;
        // The render lock is already released here, so painting the highlights waits for one
        // append at most, not for a Poppler search.
        QMutexLocker lock(m_matchLock);
        m_matchList->append(new QRectF(left * fx, top * fy, (right - left) * fx, (bottom - top) * fy));
    }
    // A stopped run returns before this point, so only completed searches are recorded; the signal
    // goes out even when nothing matched.
    lastSearched = searched;
    emit NewMatchList();
}

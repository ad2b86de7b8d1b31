// PopplerPageImage.cpp — the page render thread.
#include "PopplerPageImage.h"

#include <poppler-qt5.h>

PopplerPageImage::PopplerPageImage(Poppler::Page* page, QMutex* renderLock) : m_renderLock(renderLock), m_page(page) {}

PopplerPageImage::~PopplerPageImage()
{
    m_stop = true;
    wait();
}

void PopplerPageImage::run()
{
    if (m_stop)
        return;
    if (!m_page) {
        wanted = false;
        return;
    }
    // Read before waiting for the lock: if a zoom raises generation from 4 to 5 meanwhile, the
    // test after rendering sees 4 against 5 and drops the image.
    const int startedUnder = generation;
    QImage image;
    {
        QMutexLocker lock(m_renderLock);
        if (!wanted) {
            lock.unlock();
            wanted = false;
            return;
        }
        if (m_stop)
            return;
        const double dpi = scale * 96.0;
        image = m_page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0);
    }
    if (!image.isNull() && wanted && startedUnder == generation) {
        // NewImage reaches the GUI thread through its event queue, so generation can still change
        // after this test; SetPageImage compares the stamp again.
        image.setText(generationKey, QString::number(startedUnder));
        emit NewImage(image);
    }
    wanted = false;
}

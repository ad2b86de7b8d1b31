// PopplerPage.cpp — the page widget: image, highlights, links and clicks.
#include "PopplerPage.h"

#include <poppler-qt5.h>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <memory>

PopplerPage::PopplerPage(Poppler::Page* page, QMutex* renderLock)
    : QLabel(nullptr), m_page(page), m_renderLock(renderLock)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFrameShape(QFrame::WinPanel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(3);

    m_renderer = new PopplerPageImage(page, renderLock);
    connect(m_renderer, &PopplerPageImage::NewImage, this, &PopplerPage::SetPageImage);
    connect(m_renderer, &QThread::finished, this, &PopplerPage::onRendererFinished);

    m_searcher = new PopplerPageSearch(page, &m_matchList, renderLock, &m_matchLock);
    connect(m_searcher, &PopplerPageSearch::NewMatchList, this, &PopplerPage::onNewMatchList);

    CollectLinks();
}

PopplerPage::~PopplerPage()
{
    delete m_renderer;  // each waits for its thread
    delete m_searcher;
    delete m_image;
    qDeleteAll(m_matchList);
    qDeleteAll(m_linkAreas);
    qDeleteAll(m_linkTargets);
    QMutexLocker lock(m_renderLock);
    delete m_page;
}

void PopplerPage::CollectLinks()
{
    QList<Poppler::Link*> links;
    {
        QMutexLocker lock(m_renderLock);
        links = m_page->links();
    }
    // The caller owns what links() hands over; free every link once its area and target are copied.
    for (Poppler::Link* link : links) {
        std::unique_ptr<Poppler::Link> owned(link);
        if (link->linkType() != Poppler::Link::Goto)
            continue;  // web addresses, other files and actions are not followed
        const auto* go = static_cast<const Poppler::LinkGoto*>(link);
        if (go->isExternal())
            continue;
        const Poppler::LinkDestination destination = go->destination();
        double target = destination.pageNumber() - 1;  // Poppler counts pages from 1
        if (destination.top() != 1.0)
            target += destination.top();
        m_linkAreas.append(new QRectF(link->linkArea()));
        m_linkTargets.append(new double(target));
    }
}

void PopplerPage::SetPageScale(double scale, int width, int height)
{
    m_scale = scale;
    m_width = width;
    m_height = height;
    setFixedSize(width, height);
    m_renderer->scale = scale;
    m_renderer->generation++;
    m_searcher->scale = scale;
    m_searcher->xFactor = width > 0 ? scale * 96.0 / (width * 72.0) : 0.0;
    m_searcher->yFactor = height > 0 ? scale * 96.0 / (height * 72.0) : 0.0;
    if (m_hasImage) {
        delete m_image;
        m_image = nullptr;
        m_hasImage = false;
        setPixmap(QPixmap());
    } else if (m_renderPending) {
        m_renderer->wanted = false;
        m_renderPending = false;
        m_restartRender = false;
    }
}

void PopplerPage::DropImage()
{
    m_renderer->wanted = false;
    m_renderer->generation++;
    m_renderPending = false;
    m_restartRender = false;
    if (m_hasImage) {
        delete m_image;
        m_image = nullptr;
        m_hasImage = false;
        setPixmap(QPixmap());
    }
}

void PopplerPage::StartRender()
{
    m_renderer->wanted = true;
    m_renderPending = true;
    if (m_renderer->isRunning())
        m_restartRender = true;  // start() would be ignored; run again once this one ends
    else
        m_renderer->start(QThread::LowPriority);
}

void PopplerPage::onRendererFinished()
{
    if (m_restartRender && m_renderPending && !m_hasImage) {
        m_restartRender = false;
        m_renderer->wanted = true;
        m_renderer->start(QThread::LowPriority);
    }
}

void PopplerPage::SetPageImage(QImage image)
{
    // An image started before the last zoom or drop would show the wrong scale or a page the
    // view has left; only the render asked for last may land.
    if (!m_renderPending || image.text(PopplerPageImage::generationKey).toInt() != m_renderer->generation)
        return;
    m_renderPending = false;
    delete m_image;
    m_image = new QImage(image);
    m_hasImage = true;
    PaintImage();
}

void PopplerPage::PaintImage()
{
    if (!m_image)
        return;
    QImage copy = *m_image;
    {
        QMutexLocker lock(&m_matchLock);
        if (!m_matchList.isEmpty()) {
            QPainter painter(&copy);
            for (const QRectF* match : qAsConst(m_matchList)) {
                const QRectF pixels(match->x() * m_width, match->y() * m_height, match->width() * m_width,
                                    match->height() * m_height);
                painter.fillRect(QRectF(pixels.x() - 1, pixels.y() - 2, pixels.width() + 2, pixels.height() + 2),
                                 QColor(0, 0, 255, 60));
            }
        }
    }
    setPixmap(QPixmap::fromImage(copy));
}

void PopplerPage::ClearMatches()
{
    bool had = false;
    {
        QMutexLocker lock(&m_matchLock);
        had = !m_matchList.isEmpty();
        qDeleteAll(m_matchList);
        m_matchList.clear();
    }
    if (had)
        PaintImage();
}

void PopplerPage::StartSearch(const QString& text)
{
    if (m_searcher->isRunning())
        return;  // a search of this page is still running; it reports for itself
    m_searcher->text = text;
    m_searcher->start(QThread::LowestPriority);
}

void PopplerPage::onNewMatchList()
{
    emit NewMatchList();
    PaintImage();
}

void PopplerPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit LeftClickOnPage();
    if (m_linkAreas.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const QPointF point(double(event->pos().x()) / width(), double(event->pos().y()) / height());
    for (int i = 0; i < m_linkAreas.size(); ++i) {
        // Poppler's link areas may come with a negative height; contains() takes either sign.
        if (m_linkAreas[i]->contains(point))
            emit LinkActivated(*m_linkTargets[i]);
    }
}

// PopplerPage.h — one page of the manual as a framed label: its image, search highlights and links.
#pragma once
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QString>

#include "PopplerPageImage.h"
#include "PopplerPageSearch.h"

namespace Poppler {
class Page;
}

// Rectangles (link areas, matches) are kept in page fractions so they survive zoom changes.
class PopplerPage : public QLabel {
    Q_OBJECT
public:
    // Takes ownership of page; renderLock is the document's lock, shared by every Poppler user.
    PopplerPage(Poppler::Page* page, QMutex* renderLock);
    ~PopplerPage() override;

    void SetPageScale(double scale, int width, int height);
    void DropImage();  // release the image and cancel a pending render
    void SetPageName(const QString& name)
    {
        m_name = name;
        m_renderer->name = name;
    }
    void PaintImage();  // show the image with the current matches painted over it
    void StartSearch(const QString& text);
    void StartRender();  // the document model wants an image of this page

    bool hasImage() const { return m_hasImage; }
    bool renderPending() const { return m_renderPending; }
    QString name() const { return m_name; }
    Poppler::Page* popplerPage() const { return m_page; }

    // Matches in page fractions; lock matchLock() to read or change.
    QList<QRectF*>& matchList() { return m_matchList; }
    QMutex& matchLock() { return m_matchLock; }
    void ClearMatches();  // under the match lock; repaints when there were matches

    const QList<QRectF*>& linkAreas() const { return m_linkAreas; }
    const QList<double*>& linkTargets() const { return m_linkTargets; }
    PopplerPageImage* renderer() const { return m_renderer; }
    PopplerPageSearch* searcher() const { return m_searcher; }

signals:
    void LinkActivated(double distination);
    void NewMatchList();
    void LeftClickOnPage();

public slots:
    void SetPageImage(QImage image);
    void onNewMatchList();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void onRendererFinished();

private:
    void CollectLinks();

    Poppler::Page* m_page;
    PopplerPageImage* m_renderer;
    PopplerPageSearch* m_searcher;
    QImage* m_image = nullptr;
    QList<QRectF*> m_matchList;
    QMutex* m_renderLock;
    QMutex m_matchLock;
    int m_width = -1;
    int m_height = -1;
    QList<QRectF*> m_linkAreas;
    QList<double*> m_linkTargets;
    double m_scale = 1.0;
    bool m_hasImage = false;
    bool m_renderPending = false;
    bool m_restartRender = false;  // a start came while the renderer was still finishing
    QString m_name;
};

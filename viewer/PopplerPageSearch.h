// PopplerPageSearch.h — searches one page of the manual for a text off the GUI thread.
#pragma once
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QString>
#include <QThread>
#include <atomic>

namespace Poppler {
class Page;
}

// Appends every match of `text` on its page, in page fractions, to the page widget's match list
// (under the page's match lock), then signals NewMatchList once.
class PopplerPageSearch : public QThread {
    Q_OBJECT
public:
    PopplerPageSearch(Poppler::Page* page, QList<QRectF*>* matchList, QMutex* renderLock, QMutex* matchLock);
    ~PopplerPageSearch() override;  // sets stop and waits for a search in progress

    QString text;          // written by the page before each start
    QString lastSearched;  // the text of the last completed search
    // Set by the page's scale: scale × 96 / (width × 72) and the same with the height turn
    // Poppler's rectangles (points) into page fractions. A negative scale means "not scaled yet".
    std::atomic<double> scale{-1.0};
    std::atomic<double> xFactor{0.0};
    std::atomic<double> yFactor{0.0};

signals:
    void NewMatchList();

protected:
    void run() override;

private:
    Poppler::Page* m_page;
    QList<QRectF*>* m_matchList;
    QMutex* m_renderLock;
    QMutex* m_matchLock;
    std::atomic<bool> m_stop{false};
};

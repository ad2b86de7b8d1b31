// PopplerPageImage.h — renders one page of the manual off the GUI thread.
#pragma once
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>

namespace Poppler {
class Page;
}

// One render of the whole page at scale × 96 dots per inch; the image travels back through NewImage.
// Clearing `wanted` cancels a render in progress: the image is then never delivered.
class PopplerPageImage : public QThread {
    Q_OBJECT
public:
    // page and renderLock are owned by the page widget; every Poppler call happens under the lock.
    PopplerPageImage(Poppler::Page* page, QMutex* renderLock);
    ~PopplerPageImage() override;  // sets stop and waits for a render in progress

    std::atomic<bool> wanted{false};
    std::atomic<double> scale{1.0};
    // Bumped by the page widget whenever a delivered image would be stale (zoom, drop); the image
    // carries the generation it was started under, so a late delivery can be recognised.
    std::atomic<int> generation{0};
    QString name;

    static constexpr const char* generationKey = "pagescope-generation";

signals:
    void NewImage(QImage image);

protected:
    void run() override;

private:
    QMutex* m_renderLock;
    Poppler::Page* m_page;
    std::atomic<bool> m_stop{false};
};

// PDFPrinter.h — prints a page range of the manual on a worker thread.
#pragma once
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <atomic>

namespace Poppler {
class Document;
}
class QPrinter;

// Cuts the source rectangle to the middle of a page narrower (or lower) than the image, or moves
// the target point so that a smaller image is centred; integer arithmetic, as a printer counts.
void FitImageToPage(const QRect& pageRect, QRect& source, QPoint& target);

class PDFPrinter : public QThread {
    Q_OBJECT
public:
    PDFPrinter(QObject* parent, Poppler::Document* document, QMutex* renderLock);
    ~PDFPrinter() override;  // clears running and waits: closing aborts a job in progress

    // Set before each start; page numbers count from 1.
    void setJob(QPrinter* printer, int firstPage, int lastPage);
    void stop() { m_running = false; }
    bool printing() const { return m_running; }

signals:
    void PrintingStartedEvent(int firstPage, int lastPage);
    void PrintingPageSendEvent(int pageNumber);
    void PrintingCompletedEvent();
    void PrintingAbordetEvent(int lastPrintedPage);

protected:
    void run() override;

private:
    Poppler::Document* m_document;
    QPrinter* m_printer = nullptr;
    QMutex* m_renderLock;
    int m_firstPage = 1;
    int m_lastPage = 1;
    std::atomic<bool> m_running{false};
};

// PDFInput.h — reads page and section requests from standard input on a thread of its own.
#pragma once
#include <QFile>
#include <QString>
#include <QThread>
#include <atomic>

// One request per line (at most 1000 bytes a read; a longer line arrives as several requests):
// a number is a document position, an empty line raises the window, anything else is a section.
// The requests reach the window through queued signals.
class PDFInput : public QThread {
    Q_OBJECT
public:
    // input stays owned by the caller and must outlive the reader.
    PDFInput(QObject* parent, QFile* input);
    ~PDFInput() override;  // clears running and waits; the read loop wakes every 100 ms to see it

signals:
    void NewInputData(QString inputStr);
    void GoToPageEvent(double page);
    void GoToSectionEvent(QString section);
    void ShowApplicationEvent();
    void DebugText(QString text);

protected:
    void run() override;

private:
    QFile* m_input;
    std::atomic<bool> m_running{true};
};

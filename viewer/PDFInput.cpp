// PDFInput.cpp — the request reader.
#include "PDFInput.h"

#include <poll.h>

#include <cerrno>

PDFInput::PDFInput(QObject* parent, QFile* input) : QThread(parent), m_input(input) {}

PDFInput::~PDFInput()
{
    m_running = false;
    wait();  // the loop notices the flag within one poll period
    if (m_input)
        m_input->close();
}

void PDFInput::run()
{
    const int fd = m_input ? m_input->handle() : -1;
    if (fd < 0)
        return;
    while (m_running) {
        // Wait for input in short steps, so that the window can end the reader without killing
        // a thread blocked in a read.
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, 100);
        if (n == 0)
            continue;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        const QByteArray bytes = m_input->readLine(1000);
        if (bytes.isEmpty())
            return;  // end of input or a read error: nothing more will come, so stop reading
        const QString line = QString::fromLocal8Bit(bytes);
        bool isNumber = false;
        const double page = line.toDouble(&isNumber);
        if (isNumber)
            emit GoToPageEvent(page);
        else if (line == "\n")
            emit ShowApplicationEvent();
        else
            emit GoToSectionEvent(line);
    }
}

// main.cpp — pagescope [pdf-path [true]]: shows the manual; "true" enables requests on stdin.
#include <QApplication>
#include <QFile>

#include <unistd.h>

#include "Pagescope.h"

int main(int argc, char** argv)
{
    // Unbuffered on the descriptor, so a request line on a pipe arrives without waiting for more.
    QFile input;
    input.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Text | QIODevice::Unbuffered);

    QApplication app(argc, argv);
    int result = 0;
    {
        Pagescope window;
        window.show();
        const QStringList args = app.arguments();
        const QString path = args.size() > 1 ? args[1] : "../Documentation/ZORAL-2.0-Manual.pdf";
        window.openDocument(chooseDocument(path));
        if (args.size() > 2 && args[2].compare("true", Qt::CaseInsensitive) == 0)
            window.startInput(&input);
        result = app.exec();
    }
    return result;
}

// ShortenedRuns.cpp — the widest run shown and the shortening of wider ones.
#include "ShortenedRuns.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace zoral::widgets {

// Splits a text at the places where a line may break and elides in the middle only those runs
// wider than the given width, leaving the rest untouched.
int widestRunShown(const QWidget& shownIn)
{
    const QScreen* screen = shownIn.screen() ? shownIn.screen() : QGuiApplication::primaryScreen();
    const int width = screen ? screen->availableGeometry().width() : 1024;
    // A screen 1920 wide gives 500 - 100 = 400, one 800 wide gives 300, and a very narrow one
    // still gets 100.
    return std::max(std::min(width / 2, 500) - 100, 100);
}

QString withLongRunsShortened(const QString& text, const QFontMetrics& metrics, int widest)
{
    QString shown;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int start = 0;
    while (start < text.size()) {
        breaks.setPosition(start);
        int end = breaks.toNextBoundary();
        // Without a further boundary the rest counts as one run, so start moves on and the loop
        // ends.
        if (end < 0 || end <= start)
            end = int(text.size());
        const QString run = text.mid(start, end - start);
        shown += metrics.horizontalAdvance(run) > widest ? metrics.elidedText(run, Qt::ElideMiddle, widest) : run;
        start = end;
    }
    return shown;
}

}  // namespace zoral::widgets

// ResourceIcon.cpp — the compiled-in picture, or a rounded square in a colour chosen by the path,
// with initials.
#include "ResourceIcon.h"

#include "ProgramIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace zoral::app {

QIcon resourceIcon(const QString& path, const QString& text, int size)
{
    if (path.isEmpty())
        return {};
    if (QIcon drawn = widgets::programIcon(path); !drawn.isNull())
        return drawn;
    if (QFile::exists(path))
        return QIcon(path);
    QString initials;
    for (const QString& word : QString(text).remove('&').remove("...").split(' ', Qt::SkipEmptyParts))
        if (initials.size() < 2 && word[0].isLetterOrNumber())
            initials += word[0].toUpper();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromHsv(static_cast<int>(qHash(path) % 360), 110, 190);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * (initials.size() > 1 ? 2 : 3) / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
    return QIcon(pixmap);
}

}  // namespace zoral::app

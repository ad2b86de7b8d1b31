// ProgramIcons.cpp — registering the compiled-in pictures and rendering them at every size.
#include "ProgramIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

static void initProgramIcons() { Q_INIT_RESOURCE(program_icons); }

namespace zoral::widgets {

void registerProgramIcons()
{
    static const bool registered = [] {
        initProgramIcons();
        return true;
    }();
    (void)registered;
}

QIcon programIcon(const QString& path)
{
    registerProgramIcons();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return {};
    // Up to the drawing's own size, as a bitmap of that size would be offered: views ask an icon for
    // its largest size (the side tabs take their height from it) and get the size it was drawn for.
    const int largest = std::max(renderer.defaultSize().width(), renderer.defaultSize().height());
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        if (size > largest && !icon.isNull())
            break;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Keep the drawing's proportions inside the square: the about logo, say, is wider than high.
        QSizeF drawn = renderer.defaultSize();
        drawn.scale(size, size, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((size - drawn.width()) / 2, (size - drawn.height()) / 2), drawn));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace zoral::widgets

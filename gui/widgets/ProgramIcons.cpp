// ProgramIcons.cpp — registering the compiled-in pictures and rendering them at every size.
#include "ProgramIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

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
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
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

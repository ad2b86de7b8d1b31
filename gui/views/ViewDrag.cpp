// ViewDrag.cpp — turning and panning a 3D view with the mouse.
#include "ViewDrag.h"

#include <QMouseEvent>

#include <algorithm>

QPointF ViewDrag::normalised(const QPoint& p, const QSize& size)
{
    return {2.0 * p.x() / size.width() - 1, 1 - 2.0 * p.y() / size.height()};
}

void ViewDrag::press(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball)
{
    if (event.button() == Qt::LeftButton) {
        mode = Rotating;
        const QPointF n = normalised(event.pos(), size);
        ball.press(n.x(), n.y());
    } else if (event.button() == Qt::RightButton) {
        mode = Panning;
        last = event.pos();
    } else {
        mode = Idle;
    }
}

void ViewDrag::move(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball, double step, double zoom)
{
    if (mode == Panning) {
        panX = std::clamp(panX + (event.pos().x() - last.x()) * step * zoom, -1.0, 1.0);
        panY = std::clamp(panY - (event.pos().y() - last.y()) * step * zoom, -1.0, 1.0);
        last = event.pos();
    } else if (mode == Rotating) {
        const QPointF n = normalised(event.pos(), size);
        ball.move(n.x(), n.y());
    }
}

bool ViewDrag::release(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball)
{
    const bool turned = mode == Rotating;
    if (turned) {
        const QPointF n = normalised(event.pos(), size);
        ball.release(n.x(), n.y());
    }
    mode = Idle;
    return turned;
}

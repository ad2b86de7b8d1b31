// ViewDrag.cpp — turning, panning and zooming a 3D view with the mouse and keys.
#include "ViewDrag.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace zoral::views {

// Turns mouse events into trackball calls or a pan, and wheel and key events into a new zoom.
// press picks the mode from the button, move acts on it and release ends it, so moves outside a
// drag do nothing. ViewZoom holds no state: the caller stores what it returns.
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
        // Another button pressed during a drag ends it.
        mode = Idle;
    }
}

void ViewDrag::move(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball, double step, double zoom)
{
    if (mode == Panning) {
        // With step 0.005 and zoom 2, 30 pixels pan by 0.3.
        panX = std::clamp(panX + (event.pos().x() - last.x()) * step * zoom, -1.0, 1.0);
        panY = std::clamp(panY - (event.pos().y() - last.y()) * step * zoom, -1.0, 1.0);
        // Updated even at the limit, so dragging back takes effect at once.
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

// From 1, the fourteenth step would reach 3.80 and stops at kMaximum.
double ViewZoom::wider(double zoom) { return std::min(zoom * 1.1, kMaximum); }

double ViewZoom::closer(double zoom) { return std::max(zoom / 1.1, kMinimum); }

double ViewZoom::afterWheel(double zoom, const QWheelEvent& event)
{
    // The division by 8 drops the remainder: 120 gives 15 and widens, 7 gives 0 and narrows.
    return (event.angleDelta().y() / 8) / 30.0 > 0 ? wider(zoom) : closer(zoom);
}

std::optional<double> ViewZoom::afterKey(double zoom, const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Plus)
        return closer(zoom);
    if (event.key() == Qt::Key_Minus)
        return wider(zoom);
    return std::nullopt;
}

}  // namespace zoral::views

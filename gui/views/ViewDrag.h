// ViewDrag.h — the mouse of a 3D view: the left button turns the trackball, the right one pans; the
// wheel and the plus and minus keys zoom.
#pragma once
#include "TrackBall.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <optional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace zoral::views {

struct ViewDrag {
    enum Mode { Idle = 0, Panning = 1, Rotating = 2 };
    Mode mode = Idle;
    QPoint last;
    double panX = 0, panY = 0;  // kept within [-1, 1]

    // A widget point as the trackball sees it: x and y in [-1, 1], y upwards.
    static QPointF normalised(const QPoint& p, const QSize& size);
    void press(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball);
    // A pan moves by step × zoom per pixel.
    void move(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball, double step, double zoom);
    // True when the release ended a turn.
    bool release(const QMouseEvent& event, const QSize& size, TrackBall::Shoemake& ball);
};

// The zoom of a 3D view: a factor on the extent shown, within [kMinimum, kMaximum]. A larger factor
// shows more of the scene: the wheel turned forward by a notch or more and the minus key widen by
// 1.1; a smaller turn, a backward one and the plus key narrow by as much.
struct ViewZoom {
    static constexpr double kMaximum = 34.0 / 9.0, kMinimum = 1.0 / 9000.0;
    static double wider(double zoom);
    static double closer(double zoom);
    static double afterWheel(double zoom, const QWheelEvent& event);
    // nullopt for a key that does not zoom.
    static std::optional<double> afterKey(double zoom, const QKeyEvent& event);
};

}  // namespace zoral::views

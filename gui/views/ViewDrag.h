// ViewDrag.h — the mouse of a 3D view: the left button turns the trackball, the right one pans.
#pragma once
#include "TrackBall.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

class QMouseEvent;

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

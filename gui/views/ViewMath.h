// ViewMath.h — the arithmetic of the 2D horn view, free of any widget: pixel to model mapping, the
// scale limits, fitting a box, the grid spacing and the wheel steps.
#pragma once
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace zoral::views {

constexpr double kMinScale = 0.001;  // pixels per metre
constexpr double kMaxScale = 1e7;
constexpr double kZoomStep = 1.9;
constexpr double kExtentsMargin = 1.1;

double clampScale(double scale);

// What the view shows: the model point at the widget's centre and the pixels per metre.
struct ViewWindow {
    double centreX = 0, centreY = 0;
    double scale = 1;
    double width = 0, height = 0;  // widget size in pixels

    // Pixel rows grow downwards, the radial axis upwards.
    QPointF toModel(double px, double py) const
    {
        return {centreX - width / (2 * scale) + px / scale, centreY + height / (2 * scale) - py / scale};
    }
    QPointF toPixel(double x, double y) const
    {
        return {(x - centreX) * scale + width / 2, height / 2 - (y - centreY) * scale};
    }
    // offsetX * scale is the pixel column of x = 0, offsetY * scale the pixel row of y = 0.
    double offsetX() const { return width / (2 * scale) - centreX; }
    double offsetY() const { return height / (2 * scale) + centreY; }
};

// The scale that fits a box of |w| by |h| metres into the window, keeping its aspect ratio; none when
// the box or the widget has no size.
std::optional<double> fitScale(const ViewWindow& view, double w, double h);

// Grid lines every 10^(ceil(log10(hw) - 0.5) - 1) metres, hw being half the visible width.
double gridSpacing(double halfWidth);

// A wheel turn as zoom steps: whole eighths of a degree, then 30 of them to a step.
double wheelSteps(int delta);

}  // namespace zoral::views

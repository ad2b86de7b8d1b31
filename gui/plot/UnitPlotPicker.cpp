// UnitPlotPicker.cpp — tracker text in axis units.
#include "UnitPlotPicker.h"

#include <qwt_plot_grid.h>
#include <QLocale>

#include "PlotWidget.h"
#include "UnitScaleDraw.h"

namespace zoral::plot {

UnitPlotPicker::UnitPlotPicker(QWidget* canvas)
    : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::RectRubberBand, QwtPicker::AlwaysOn, canvas)
{
    UpdateAxisProperties();
}

PlotWidget* UnitPlotPicker::window() const
{
    return qobject_cast<PlotWidget*>(canvas() ? canvas()->parentWidget() : nullptr);
}

void UnitPlotPicker::UpdateAxisProperties()
{
    const PlotWidget* w = window();
    if (const QwtPlotGrid* grid = w ? w->grid() : nullptr)
        setAxis(grid->xAxis(), grid->yAxis());
}

const UnitScaleDraw* UnitPlotPicker::gridDraw(bool x) const
{
    const PlotWidget* w = window();
    const QwtPlotGrid* grid = w ? w->grid() : nullptr;
    if (!grid)
        return nullptr;
    return dynamic_cast<const UnitScaleDraw*>(w->axisScaleDraw(x ? grid->xAxis() : grid->yAxis()));
}

QString UnitPlotPicker::coordinateText(double value, const UnitScaleDraw* draw) const
{
    if (draw && draw->hasUnit() && draw->isApplicable())
        return draw->valueText(value, true);
    return QLocale::system().toString(value, 'g', 5);
}

QString UnitPlotPicker::trackerString(const QPointF& p) const
{
    const QString x = coordinateText(p.x(), gridDraw(true)), y = coordinateText(p.y(), gridDraw(false));
    switch (rubberBand()) {
    case QwtPicker::HLineRubberBand:
        return y;
    case QwtPicker::VLineRubberBand:
        return x;
    default:
        return x + ", " + y;
    }
}

QwtText UnitPlotPicker::trackerTextF(const QPointF& position) const { return QwtText(trackerString(position)); }

}  // namespace zoral::plot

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

void UnitPlotPicker::UpdateAxisProperties()
{
    m_window = qobject_cast<PlotWidget*>(canvas() ? canvas()->parentWidget() : nullptr);
    if (!m_window)
        return;
    const QwtPlotGrid* grid = m_window->grid();
    if (!grid) {
        m_xDraw = m_yDraw = nullptr;
        return;
    }
    m_xDraw = dynamic_cast<const UnitScaleDraw*>(m_window->axisScaleDraw(grid->xAxis()));
    m_yDraw = dynamic_cast<const UnitScaleDraw*>(m_window->axisScaleDraw(grid->yAxis()));
    setAxis(grid->xAxis(), grid->yAxis());
}

QString UnitPlotPicker::coordinateText(double value, const UnitScaleDraw* draw) const
{
    if (draw && draw->hasUnit() && draw->isApplicable())
        return draw->valueText(value, true);
    return QLocale::system().toString(value, 'g', 5);
}

QString UnitPlotPicker::trackerString(const QPointF& p) const
{
    const QString x = coordinateText(p.x(), m_xDraw), y = coordinateText(p.y(), m_yDraw);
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

// UnitPlotPicker.h — the canvas picker that shows the coordinates under the mouse in the units of
// the grid's axes.
#pragma once
#include <qwt_plot_picker.h>

class QwtPlotGrid;

namespace zoral::plot {

class PlotWidget;
class UnitScaleDraw;

class UnitPlotPicker : public QwtPlotPicker {
    Q_OBJECT
public:
    explicit UnitPlotPicker(QWidget* canvas);
    QString trackerString(const QPointF& position) const;  // what trackerTextF shows

public slots:
    void UpdateAxisProperties();

protected:
    QwtText trackerTextF(const QPointF& position) const override;

private:
    QString coordinateText(double value, const UnitScaleDraw* draw) const;
    PlotWidget* m_window = nullptr;
    const UnitScaleDraw* m_xDraw = nullptr;
    const UnitScaleDraw* m_yDraw = nullptr;
};

}  // namespace zoral::plot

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
    // Follows the grid's axes (the coordinates are read on them).
    void UpdateAxisProperties();

protected:
    QwtText trackerTextF(const QPointF& position) const override;

private:
    QString coordinateText(double value, const UnitScaleDraw* draw) const;
    // The unit draw of an axis of the window's grid as the window has it now: a window read from a
    // project gets its grid after its axes and may replace a draw at any time, so none is kept.
    const UnitScaleDraw* gridDraw(bool x) const;
    PlotWidget* window() const;
};

}  // namespace zoral::plot

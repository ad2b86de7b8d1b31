// PropertyPageCanvas.h — the canvas page of a plot window (background colour, grid lines, the axes
// the grid follows, the grid pens) and its undo command.
#pragma once
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPen>

#include "PlotCommands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QwtPlotGrid;

namespace zoral::plot {

class PropertyPageCanvas : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPageCanvas(PlotWidget* window);

    struct LineType {
        QString text;
        QIcon icon;
        Qt::PenStyle style;
    };

public slots:
    void ButtonClicked_Ok();
    void ButtonClicked_Cancel();
    void BackgroundColor_Clicked();
    void GridMajorColor_Clicked();
    void GridMinorColor_Clicked();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    void fillLineTypes();
    void loadFromPlot();
    QPen penFrom(const QPen& start, const QColor& color, QDoubleSpinBox* width, QComboBox* type) const;

    PlotWidget* m_window;
    QwtPlotGrid* m_grid = nullptr;
    QColor m_background, m_majorColor, m_minorColor;
    QList<LineType> m_lineTypes;

    QLabel *m_backgroundSwatch, *m_majorSwatch, *m_minorSwatch;
    QCheckBox *m_verticalMajor, *m_verticalMinor, *m_horizontalMajor, *m_horizontalMinor;
    QRadioButton *m_xLower, *m_xUpper, *m_yLeft, *m_yRight;
    QDoubleSpinBox *m_majorWidth, *m_minorWidth;
    QComboBox *m_majorType, *m_minorType;
};

// One state of the canvas: background, grid pens, grid lines and the grid's axes.
struct CanvasLook {
    QColor background;
    QPen major, minor;
    bool majorY = true, minorY = true, majorX = true, minorX = true;
    bool onXBottom = true, onYLeft = true;
};

class CommandCanvasProperties : public PlotCommand {
public:
    CommandCanvasProperties(PlotWidget* window, QwtPlotGrid* grid, const CanvasLook& after);
    void redo() override;
    void undo() override;
    static CanvasLook lookOf(const PlotWidget& window, const QwtPlotGrid& grid);

private:
    void apply(const CanvasLook& look);
    QwtPlotGrid* m_grid;
    CanvasLook m_before, m_after;
};

}  // namespace zoral::plot

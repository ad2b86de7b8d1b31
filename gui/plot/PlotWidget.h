// PlotWidget.h — a curve plot window: a Qwt plot with legend, grid, unit axes and fixed-step scale
// engines, set up from a plot set-up, fitted to its curves and saved as a "PlotWidget"
// element. It belongs to the plot handler, which creates it, fills it and hands it to the viewer.
#pragma once
#include <qwt_plot.h>
#include <qwt_text.h>
#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QStringList>

#include "XmlSerializable.h"

class PlotCurve;
class PlotHandler;
class QPrinter;
class QwtLegend;
class QwtPlotGrid;
class UnitPlotPicker;

// One axis of a plot set-up: title, unit text and the two fixed steps (0: off).
struct AxisSetup {
    QString title;
    QString unit;
    double stepMinor = 0;
    double stepMajor = 0;
};

// What a new window shows: its plot type, title and axes by Qwt axis id.
struct PlotSetup {
    QString type;
    QString title;
    QMap<int, AxisSetup> axes;
};

class PlotWidget : public QwtPlot, public XmlSerializable {
    Q_OBJECT
public:
    explicit PlotWidget(PlotHandler* handler);
    ~PlotWidget() override;

    void configure(const PlotSetup& setup);
    QString plotType() const { return m_plotType; }
    void setPlotType(const QString& type) { m_plotType = type; }
    void setPlotTitle(const QwtText& title, bool announce);
    void setTitleText(const QString& text, bool announce);

    static bool acceptsCurveType(const QString& plotType, const QString& curveType);
    QList<PlotCurve*> curves() const;
    QwtPlotGrid* grid() const;
    QStringList dataFileNames() const;
    PlotHandler* handler() const { return m_handler; }
    UnitPlotPicker* picker() const { return m_picker; }
    QwtLegend* legendWidget() const { return m_legend; }

    void updateAxes();
    void fitAxis(int axis, double margin, double span);
    void checkFixedStep(int axis);

    // Shows every curve and ticks its legend entry; the legend becomes checkable.
    void action_curves_ShowAll();
    void makeLegendCheckable();

    // Renders the plot onto the printer (the print dialog's accepted choice, or a test's PDF file).
    void printTo(QPrinter& printer);
    void printPlot();  // the print dialog on the handler's printer

    QDomElement toXml() override;
    bool fromXml(const QDomElement& element) override;
    void readElements(const QDomElement& element);
    static void resetScratchDocument();

    QSize minimumSizeHint() const override { return QSize(100, 162); }
    QSize sizeHint() const override { return QSize(100, 162); }

signals:
    void removeFromWindowList(QWidget* window);
    void plotTitleChanging(QWidget* window, QString oldTitle, QString newTitle);

public slots:
    void showCurve(QwtPlotItem* item, bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private slots:
    void legendChecked(const QVariant& info, bool on, int index);

private:
    // Running range of the items on an axis; false when nothing lies on it.
    void dataRange(int axis, double& low, double& high, bool withSpectrograms) const;
    QDomElement writeAxis(QDomDocument& doc, int axis) const;
    QDomElement writeGrid(QDomDocument& doc, const QwtPlotGrid& grid) const;
    void readAxis(const QDomElement& e);
    void readGrid(const QDomElement& e);
    QwtPlotGrid* createGrid();

    PlotHandler* m_handler;
    QwtLegend* m_legend;
    QString m_plotType = "NotSpecified";
    UnitPlotPicker* m_picker = nullptr;
};

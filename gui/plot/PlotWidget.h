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
#include <functional>

#include "XmlSerializable.h"

class QAction;
class QMenu;
class QPrinter;
class QwtLegend;
class QwtPlotGrid;
class QwtPlotTextLabel;
class QwtScaleWidget;

namespace zoral::plot {

class PlotCurve;
class PlotHandler;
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
    // The window shows the plot title: plain while the window is in no window area, behind its
    // number ("Plot [n] - ") once the area lists it.
    void showTitleInWindow();

    static bool acceptsCurveType(const QString& plotType, const QString& curveType);
    QList<PlotCurve*> curves() const;
    // Saved curves (a spectrogram window's raster) whose data could not be read as the window was
    // opened again: kept as they were saved (their elements' own copies) and written back in their
    // places, so that a damaged, missing or half-written result file costs the project nothing of
    // its windows. The window says so in its title and on its canvas.
    int unreadCurveCount() const { return static_cast<int>(unreadElements("PlotCurve").size()); }
    QList<QDomElement> unreadElements(const QString& tag) const;
    QwtPlotGrid* grid() const;
    // The result files the window shows or showed: those of its curves, of the curves kept unread,
    // of the curves the undo steps hold out of it and of the curves a calculation of their file took
    // out (an emptied window is still its run's: deleting the run names and closes it).
    QStringList dataFileNames() const;
    // A curve of the file was taken out because the file no longer holds its values; kept with the
    // window (saved as "TakenOutFile" elements).
    void noteFileTakenOut(const QString& name);
    PlotHandler* handler() const { return m_handler; }
    UnitPlotPicker* picker() const { return m_picker; }
    QwtLegend* legendWidget() const { return m_legend; }

    void updateAxes();
    void fitAxis(int axis, double margin, double span);
    void checkFixedStep(int axis);

    void makeLegendCheckable();
    // Widens the window (within its window area) by what a legend at the left or right lacks to show
    // its entries whole, and gives the legend that share of the width (up to half of it where the
    // area keeps the window narrower), so that the curves keep their width.
    void showLegendWhole();

    // Picking: the curve nearest to a canvas position (within 10 pixels) and its point index, or
    // none; closestPoint leaves distance as it was for a curve without points.
    PlotCurve* curveAt(const QPoint& position, int* index = nullptr) const;
    int closestPoint(const PlotCurve& curve, const QPoint& position, double tolerance, double& distance) const;
    const QList<PlotCurve*>& selection() const { return m_selection; }
    void clearSelection();  // unmarks every selected curve
    PlotCurve* legendHitCurve() const { return m_legendHitCurve; }
    void hitLegend(const QPoint& legendPosition);
    void legendDoubleClick(const QPoint& legendPosition);
    QMenu* contextMenu() const { return m_menu; }
    // The actions of the context menus by their menu text ("Paste", "Canvas Properties", ...).
    QAction* action(const QString& text) const;
    // Switches off the curve actions of a window that holds no curves of its own.
    void disableCurveActions();

    // Opens the data export dialog on curves (preview: its data view at once); installed by the
    // program, without it the data export actions stay disabled.
    static std::function<void(PlotWidget* window, const QList<PlotCurve*>& curves, bool preview)>& dataExporter();

    // Renders the plot onto the printer (the print dialog's accepted choice, or a test's PDF file).
    void printTo(QPrinter& printer);
    void printPlot();  // the print dialog on the handler's printer

    QDomElement toXml() override;
    // A saved window's element: its set-up, then its curves, those not read kept (readCurves).
    bool fromXml(const QDomElement& element) override;
    void readElements(const QDomElement& element);
    // The element's "PlotCurve" children added to the window's curves (their saved colours kept);
    // with keepUnreadCurves, those whose data cannot be read are kept as saved (unreadElements), else
    // only told.
    void readCurves(const QDomElement& element, bool keepUnreadCurves);
    // The size of the window in its window area that the element read last held ("Window"), given
    // to the window's frame once it has one; nothing when the element held none.
    void applySavedSize();
    static constexpr int kSavedSizeMinimum = 50, kSavedSizeMaximum = 16384;
    static void resetScratchDocument();

    QSize minimumSizeHint() const override { return QSize(100, 162); }
    QSize sizeHint() const override { return QSize(100, 162); }
    // Draws the plot; the horizontal axes then take no more major ticks than their labels fit
    // side by side on the canvas, so that a small window's numbers never run together.
    void replot() override;

signals:
    void removeFromWindowList(QWidget* window);
    void plotTitleChanging(QWidget* window, QString oldTitle, QString newTitle);

public slots:
    void showCurve(QwtPlotItem* item, bool on);
    void action_Undo();
    void action_Redo();
    void action_curves_Properties();
    void action_curves_Hide();
    // Shows every item and ticks its legend entry when the legend is checkable.
    void action_curves_ShowAll();
    void action_curves_Copy();
    void action_curves_Paste();
    void action_curves_Cut();
    void action_curves_Delete();
    void action_curves_ExportSelectedToFile();
    void action_curves_PreviewCurveData();
    void action_curves_ExportAllToFile();
    void action_curve_PropertiesFromLegend();
    void action_canvas_Properties();
    void action_axis_Properties();
    void action_title_Properties();
    void action_legend_Properties();
    void action_print_Plot();
    void action_save_Bitmap();
    void action_export_SVG();

protected:
    // Keeps the elements at the positions of saved that could not be read, and says so.
    void keepUnread(const QList<QDomElement>& saved, const QList<int>& positions);
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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
    void createActions();
    void canvasPress(QMouseEvent* event);
    void flashPoint(PlotCurve* curve, int index);
    void markSelection();
    void popup(const QList<QAction*>& group, const QList<int>& separatorsBefore);
    void openCurvePage(const QList<PlotCurve*>& curves);
    void openAxisPage(QwtScaleWidget* axisWidget);
    int axisIdOf(const QWidget* axisWidget) const;
    void prepareTitle();
    // The plot title as the window shows it: with the note of curves not read.
    QString shownTitle(const QString& plotTitle) const;
    // Sets the horizontal axes' largest number of major ticks to what their widest label leaves
    // room for; true when one changed (the plot is then drawn again).
    bool fitMajorTicks();

    PlotHandler* m_handler;
    QwtLegend* m_legend;
    bool m_fittingTicks = false;
    QString m_plotType = "NotSpecified";
    UnitPlotPicker* m_picker = nullptr;

    QList<PlotCurve*> m_selection;
    QWidget* m_legendHitItem = nullptr;
    PlotCurve* m_legendHitCurve = nullptr;
    QwtScaleWidget* m_axisUnderMenu = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_curveGroup, m_canvasGroup, m_axisGroup, m_titleGroup, m_legendGroup;
    QMap<QString, QAction*> m_actions;
    QAction* m_legendCurveAction = nullptr;

    struct UnreadElement {
        int position;         // among the window's saved elements of its tag
        QDomElement element;  // in m_unreadDocument
    };
    QDomDocument m_unreadDocument;
    QList<UnreadElement> m_unread;
    QStringList m_takenOutFiles;               // as the curves named them, relative to the data folder
    QwtPlotTextLabel* m_unreadNote = nullptr;  // owned by the plot
    QSize m_savedSize;                         // invalid until an element gives one
};

}  // namespace zoral::plot

// SegmentationPreview.h — how the analysis program will cut a horn into the modules of its
// mode-matching analysis: the 2D plot records it returns for the horn, turned into one outline and
// into the polylines of the wall parts, and the dialog that shows the outline.
#pragma once
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QPainterPath>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "PlotExport.h"

namespace zoral::plot {
class PlotCurve;
}  // namespace zoral::plot
class QGraphicsPathItem;

namespace zoral::analysis {

// One wall part: horizontal (z) and vertical (y) coordinates in metres, as received.
struct SegmentationPart {
    QString title;  // empty: no title of its own
    std::vector<double> z, y;
};

struct SegmentationOutline {
    QPainterPath path;  // every polyline, shifted so that no coordinate is negative
    std::vector<SegmentationPart> parts;
};

// The request for the plot of horn plot object hornPlot through plot set plotSet.
std::string segmentationRequest(const std::string& plotSet, const std::string& hornPlot);

// The outline of the 32-byte plot records in payload (little-endian floats y at byte 4, z at byte 8,
// the point code at byte 24: 3 starts a polyline, 2 continues it); bytes past the last whole
// record are ignored. Polylines of fewer than two points add no part.
SegmentationOutline segmentationOutline(const char* payload, std::size_t size);

// The wall parts as curves for the data export (titles and coordinates as received); the caller
// keeps them while a dialog uses them.
std::vector<std::shared_ptr<plot::PlotCurve>> segmentationCurves(const SegmentationOutline& outline);

// A zoomable, pannable view of one outline.
class SegmentationPreview : public QGraphicsView {
public:
    explicit SegmentationPreview(QWidget* parent = nullptr);
    ~SegmentationPreview() override;

    // Shows path in place of the earlier one and fits the view to it.
    void setPath(const QPainterPath& path);
    // The scene spans the rectangle enlarged by its own width and height on every side, filling
    // the view in one direction.
    void fitRect(const QRectF& rect);
    // The visible view as an image file ("png": transparent background, others white); false, with
    // the file and the reason in error, when it cannot be written.
    bool saveImageFile(const QString& fileName, QString* error = nullptr);
    QGraphicsPathItem* pathItem() const { return m_pathItem; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGraphicsScene m_scene;
    QGraphicsPathItem* m_pathItem = nullptr;  // belongs to the scene
};

// Shows the outline with zoom buttons; saves it as an image and hands the curves to the data export.
class SegmentationPreviewDialog : public QDialog {
    Q_OBJECT
public:
    SegmentationPreviewDialog(const QPainterPath& outline, const QList<plot::PlotCurve*>& curves, QWidget* parent);
    SegmentationPreview* view() const { return m_view; }
    const QList<plot::PlotCurve*>& curves() const { return m_curves; }
    // Asks for the image file's name (the toolkit's save dialog; tests answer themselves).
    plot::plotexport::SaveNameAsker askName = plot::plotexport::fileDialogAsker();

public slots:
    void saveImage();
    void saveData();
    void resetZoom();
    void zoomIn();
    void zoomOut();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SegmentationPreview* m_view;
    QList<plot::PlotCurve*> m_curves;  // the caller's
};

}  // namespace zoral::analysis

// SegmentationPreview.h — how the analysis program will cut a horn into the modules of its
// mode-matching analysis: the 2D plot records it returns for the horn, turned into one outline and
// into the polylines of the wall parts, and the dialog that shows the outline.
#pragma once
#include <QDialog>
#include <QPainterPath>
#include <QStringList>

#include <string>
#include <vector>

class QGraphicsView;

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

// Shows the outline; the view's scene spans three times the drawing in each direction.
class SegmentationPreviewDialog : public QDialog {
    Q_OBJECT
public:
    SegmentationPreviewDialog(const QPainterPath& outline, QWidget* parent);
    QGraphicsView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGraphicsView* m_view;
};

}  // namespace zoral::analysis

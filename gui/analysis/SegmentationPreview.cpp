// SegmentationPreview.cpp — the horn's segmentation outline from plot records, and its dialog.
#include "SegmentationPreview.h"

#include <QDialogButtonBox>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zoral::analysis {

namespace {

constexpr std::size_t kRecordBytes = 32;

std::uint32_t wordAt(const char* p)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    return bits;
}

float floatAt(const char* p)
{
    const std::uint32_t bits = wordAt(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t intAt(const char* p) { return static_cast<std::int32_t>(wordAt(p)); }

}  // namespace

std::string segmentationRequest(const std::string& plotSet, const std::string& hornPlot)
{
    return "command object " + plotSet + " get_xyz_plot  (plot_objects:sequence(ref(" + hornPlot + ")))";
}

SegmentationOutline segmentationOutline(const char* payload, std::size_t size)
{
    const std::size_t n = size / kRecordBytes;
    std::vector<double> z(n), y(n);
    std::vector<int> code(n);
    double minZ = 0, minY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char* r = payload + i * kRecordBytes;
        y[i] = floatAt(r + 4);
        z[i] = floatAt(r + 8);
        code[i] = intAt(r + 24);
        minZ = std::min(minZ, z[i]);
        minY = std::min(minY, y[i]);
    }
    SegmentationOutline outline;
    const double oz = -minZ, oy = -minY;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n; ++i) {
        if (code[i] == 3) {
            outline.path.moveTo(z[i] + oz, y[i] + oy);
            starts.push_back(i);
        } else if (code[i] == 2) {
            outline.path.lineTo(z[i] + oz, y[i] + oy);
        }
    }
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : n;
        if (end - starts[s] < 2)
            continue;
        SegmentationPart part;
        part.z.assign(z.begin() + static_cast<long>(starts[s]), z.begin() + static_cast<long>(end));
        part.y.assign(y.begin() + static_cast<long>(starts[s]), y.begin() + static_cast<long>(end));
        outline.parts.push_back(std::move(part));
    }
    // The analysis program draws the upper parts first, then the lower ones in the same order.
    static const char* const upper[] = {"Horn Interior Upper Part", "Horn Exterior Upper Part",
                                        "Subreflector Upper Part"};
    static const char* const lower[] = {"Horn Interior Lower Part", "Horn Exterior Lower Part",
                                        "Subreflector Lower Part"};
    const std::size_t half = outline.parts.size() / 2;
    for (std::size_t k = 0; k < 3 && k < half; ++k) {
        outline.parts[k].title = QObject::tr(upper[k]);
        outline.parts[half + k].title = QObject::tr(lower[k]);
    }
    return outline;
}

SegmentationPreviewDialog::SegmentationPreviewDialog(const QPainterPath& outline, QWidget* parent) : QDialog(parent)
{
    setObjectName("DialogSegmentationPreview");
    setWindowTitle(tr("Segmentation Preview"));
    resize(800, 500);
    auto* layout = new QVBoxLayout(this);
    m_view = new QGraphicsView(new QGraphicsScene(this), this);
    m_view->setObjectName("SegmentationPreview");
    m_view->setRenderHint(QPainter::Antialiasing);
    // The outline is in metres: a zero-width pen is one pixel wide at any zoom and adds nothing to
    // the item's bounds (a width of 1 would add half a metre on each side).
    const QPen pen(Qt::black, 0);
    m_view->scene()->addPath(outline, pen);
    // The drawing's y grows upwards.
    m_view->scale(1, -1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    const QRectF items = m_view->scene()->itemsBoundingRect();
    const QRectF around = items.adjusted(-items.width(), -items.height(), items.width(), items.height());
    m_view->setSceneRect(around);
}

void SegmentationPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fitted once the view has its size.
    m_view->fitInView(m_view->sceneRect(), Qt::KeepAspectRatioByExpanding);
}

}  // namespace zoral::analysis

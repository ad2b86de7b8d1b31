// SegmentationPreview.cpp — the horn's segmentation outline from plot records, and its dialog.
#include "SegmentationPreview.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGraphicsPathItem>
#include <QGridLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QWheelEvent>
#include <cmath>

#include "PlotCurve.h"
#include "PlotDataExporter.h"
#include "UserMessage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// Turns the plot records of a horn into an outline and shows it in a dialog that can save it as an
// image or as data. segmentationOutline decodes the record bytes into one path for drawing and a
// list of titled parts, from which segmentationCurves makes plot curves. SegmentationPreview
// draws, zooms and renders the path, and SegmentationPreviewDialog puts the buttons around it. The
// dialog keeps plain pointers to the curves it is given, so their owner must hold them until it
// has closed.
constexpr std::size_t kRecordBytes = 32;

// Puts four bytes together, lowest first, whatever the byte order of the machine or the alignment
// of p. The bytes 00 00 80 3F give 0x3F800000, which floatAt returns as 1.0.
std::uint32_t wordAt(const char* p)
{
    std::uint32_t bits = 0;
    // Without the cast to unsigned char, a byte above 127 could be sign-extended and overwrite the
    // higher bits.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    return bits;
}

float floatAt(const char* p)
{
    const std::uint32_t bits = wordAt(p);
    float value;
    // Takes over the bit pattern as it is; a cast of bits would convert its integer value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t intAt(const char* p) { return static_cast<std::int32_t>(wordAt(p)); }

}  // namespace

std::string segmentationRequest(const std::string& plotSet, const std::string& hornPlot)
{
    return "command object " + plotSet + " get_xyz_plot  (plot_objects:sequence(ref(" + hornPlot + ")))";
}

// Works in two passes, because the shift needs the smallest coordinates of all records before the
// first point is drawn. Only the path is shifted; the parts keep the coordinates as received, and
// so do the curves made from them.
SegmentationOutline segmentationOutline(const char* payload, std::size_t size)
{
    // Rounded down: 100 bytes hold three records and the last 4 bytes are ignored. Less than one
    // record gives an empty outline.
    const std::size_t n = size / kRecordBytes;
    std::vector<double> z(n), y(n);
    std::vector<int> code(n);
    // Starting from 0 limits the shift to negative coordinates: a smallest y of -0.2 raises the
    // path by 0.2, while a path wholly above 0 stays where it is.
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
        // Code 3 moves without drawing and opens a part, code 2 draws a line to the point. A
        // record with another code adds nothing to the path, yet its point still lands in the
        // samples of the part around it.
        if (code[i] == 3) {
            outline.path.moveTo(z[i] + oz, y[i] + oy);
            starts.push_back(i);
        } else if (code[i] == 2) {
            outline.path.lineTo(z[i] + oz, y[i] + oy);
        }
    }
    for (std::size_t s = 0; s < starts.size(); ++s) {
        // A part ends where the next one starts, the last one at n. Starts 0, 5 and 6 with n = 9
        // give lengths 5, 1 and 3, and the single point is dropped.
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
    // Six parts give half = 3, so parts 1 and 4 become the exterior's upper and lower titles. With
    // five, half is 2: parts 0 to 3 get titles and part 4 stays without one.
    const std::size_t half = outline.parts.size() / 2;
    for (std::size_t k = 0; k < 3 && k < half; ++k) {
        outline.parts[k].title = QObject::tr(upper[k]);
        outline.parts[half + k].title = QObject::tr(lower[k]);
    }
    return outline;
}

std::vector<std::shared_ptr<PlotCurve>> segmentationCurves(const SegmentationOutline& outline)
{
    std::vector<std::shared_ptr<PlotCurve>> curves;
    for (const SegmentationPart& part : outline.parts) {
        auto curve = std::make_shared<PlotCurve>();
        curve->setTitleText(part.title);
        // The shorter length counts, so that no point is announced that one of the vectors lacks.
        curve->setSamples(part.z.data(), part.y.data(), static_cast<int>(std::min(part.z.size(), part.y.size())));
        curves.push_back(std::move(curve));
    }
    return curves;
}

SegmentationPreview::SegmentationPreview(QWidget* parent) : QGraphicsView(parent)
{
    setScene(&m_scene);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Panned by dragging: scroll bars that come and go would change the area a fit fills.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    // The drawing's y grows upwards.
    scale(1, -1);
}

SegmentationPreview::~SegmentationPreview()
{
    setScene(nullptr);  // the scene goes before the view: nothing must draw it then
}

void SegmentationPreview::setPath(const QPainterPath& path)
{
    // removeItem hands the ownership back to the caller, so the old item has to be deleted here
    // before its pointer is replaced.
    if (m_pathItem) {
        m_scene.removeItem(m_pathItem);
        delete m_pathItem;
    }
    // The outline is in metres: a cosmetic pen is one pixel wide at any zoom and adds nothing to
    // the item's bounds.
    m_pathItem = m_scene.addPath(path, QPen(Qt::black, 0), QBrush(Qt::NoBrush));
    fitRect(path.boundingRect());
}

// Surrounds r with its own size on every side, which leaves room for panning: (0, 0, 2, 1) becomes
// (-2, -1, 6, 3). fitInView replaces the size of the current scale but not its sign, so y still
// grows upwards after a fit.
void SegmentationPreview::fitRect(const QRectF& r)
{
    const QRectF around(r.x() - r.width(), r.y() - r.height(), 3 * r.width(), 3 * r.height());
    setSceneRect(around);
    fitInView(around, Qt::KeepAspectRatioByExpanding);
}

// Renders what the viewport shows, at its size and current zoom, rather than the whole outline.
// The scene's own background is put back before the file is written, so a failed write leaves the
// view unchanged.
bool SegmentationPreview::saveImageFile(const QString& fileName, QString* error)
{
    // The background decision looks at everything after the first dot ("seg.final.png" is no
    // "png"); the format itself comes from the last suffix.
    const bool png = QFileInfo(fileName).completeSuffix().compare("png", Qt::CaseInsensitive) == 0;
    const QBrush background = m_scene.backgroundBrush();
    m_scene.setBackgroundBrush(png ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    QImage image(viewport()->size(), png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(png ? Qt::transparent : Qt::white);
    {
        // The inner scope ends the painter before the image is handed on for writing.
        QPainter painter(&image);
        render(&painter, QRectF(image.rect()), viewport()->rect(), Qt::KeepAspectRatio);
    }
    m_scene.setBackgroundBrush(background);
    QString reason;
    const bool written = plotexport::writeImage(image, fileName, reason);
    if (error)
        *error = reason;
    return written;
}

void SegmentationPreview::wheelEvent(QWheelEvent* event)
{
    // Exponential, so equal turns back and forth cancel out. A usual notch of 120 gives 2^-0.25,
    // about 0.84: turning the wheel forwards shrinks the drawing.
    const double factor = std::pow(2.0, -event->angleDelta().y() / 480.0);
    scale(factor, factor);
    event->accept();
}

void SegmentationPreview::keyPressEvent(QKeyEvent* event)
{
    // The base class and the scene's items get the key first; plus and minus count only when they
    // leave it unaccepted.
    QGraphicsView::keyPressEvent(event);
    if (event->isAccepted())
        return;
    // The two steps are not inverse: one plus and one minus leave 0.96 of the zoom.
    if (event->key() == Qt::Key_Plus)
        scale(1.2, 1.2);
    else if (event->key() == Qt::Key_Minus)
        scale(0.8, 0.8);
    else
        return;
    event->accept();
}

SegmentationPreviewDialog::SegmentationPreviewDialog(const QPainterPath& outline, const QList<PlotCurve*>& curves,
                                                     QWidget* parent)
    : QDialog(parent), m_curves(curves)
{
    setObjectName("DialogSegmentationPreview");
    setWindowTitle(tr("Segmentation Preview"));
    resize(640, 481);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);
    m_view = new SegmentationPreview(this);
    m_view->setObjectName("previewWidget");
    m_view->setMinimumSize(622, 431);
    // The view spans the eight columns of the button row below it, where the stretching spacers in
    // columns 2 and 6 hold the zoom buttons between the save buttons and Close.
    grid->addWidget(m_view, 0, 0, 1, 8);
    auto button = [this](const char* name, const QString& text, const char* icon) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        if (icon)
            b->setIcon(QIcon(icon));
        return b;
    };
    QPushButton* save = button("pushButtonSave", tr("Save bitmap"), nullptr);
    QPushButton* data = button("pushButtonData", tr("Save data"), nullptr);
    QPushButton* zoomInButton = button("pushZoomIn", QString(), ":/icons/Resources/zoom-in.png");
    QPushButton* reset = button("pushResetZoom", tr("Reset zoom"), nullptr);
    QPushButton* zoomOutButton = button("pushZoomOut", QString(), ":/icons/Resources/zoom-out.png");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    grid->addWidget(save, 1, 0);
    grid->addWidget(data, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(zoomInButton, 1, 3);
    grid->addWidget(reset, 1, 4);
    grid->addWidget(zoomOutButton, 1, 5);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 6);
    grid->addWidget(buttons, 1, 7);
    setTabOrder(save, data);
    setTabOrder(data, zoomInButton);
    setTabOrder(zoomInButton, reset);
    setTabOrder(reset, zoomOutButton);
    setTabOrder(zoomOutButton, buttons);
    // Close has the reject role, so pressing it arrives as rejected and ends the dialog through
    // reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_view->setPath(outline);
    // Without curves there is nothing to save.
    data->setHidden(m_curves.isEmpty());
    connect(data, &QPushButton::clicked, this, &SegmentationPreviewDialog::saveData);
    connect(save, &QPushButton::clicked, this, &SegmentationPreviewDialog::saveImage);
    connect(reset, &QPushButton::clicked, this, &SegmentationPreviewDialog::resetZoom);
    connect(zoomInButton, &QPushButton::clicked, this, &SegmentationPreviewDialog::zoomIn);
    connect(zoomOutButton, &QPushButton::clicked, this, &SegmentationPreviewDialog::zoomOut);
    const QPair<QWidget*, const char*> help[] = {{data, "Push to save segmentation preview data file."},
                                                 {save, "Push to save segmentation preview image file."},
                                                 {reset, "Push to reset the zoom of segmentation preview."},
                                                 {zoomInButton, "Push to zoom in."},
                                                 {zoomOutButton, "Push to zoom out."}};
    for (const auto& [widget, text] : help) {
        widget->setToolTip(text);
        widget->setWhatsThis(text);
    }
    m_view->setToolTip("Use +/- or mouse scroll to zoom.");
    m_view->setWhatsThis("The segmentation preview.");
}

// Runs at every showing, so zoom and panning from an earlier one are not kept.
void SegmentationPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fitted again once the view has its size.
    resetZoom();
}

void SegmentationPreviewDialog::saveImage()
{
    QSettings settings;
    QStringList formats;
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        formats << QString::fromLatin1(f);
    const QString name = plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format",
                                                          "segmentation", QString(), askName);
    // No name means no file and no message.
    if (name.isEmpty())
        return;
    QString error;
    if (!m_view->saveImageFile(name, &error))
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", error);
}

void SegmentationPreviewDialog::saveData()
{
    if (m_curves.isEmpty())
        return;
    // Modal over this dialog: the curves are the caller's and go when the preview closes, and a
    // window of its own would be shut out by the preview's modality.
    PlotDataExporter exporter(m_curves, "My curve exporter", this);
    exporter.exec();
}

// Measures the items, not the view's scene rectangle: fitRect has set that to three times the
// outline, and fitting it again would triple the area with each reset.
void SegmentationPreviewDialog::resetZoom() { m_view->fitRect(m_view->scene()->itemsBoundingRect()); }

void SegmentationPreviewDialog::zoomIn() { m_view->scale(1.2, 1.2); }

void SegmentationPreviewDialog::zoomOut() { m_view->scale(0.8, 0.8); }

}  // namespace zoral::analysis

// View3DDialog.cpp — the 3D view's window: its form and the bitmap export.
#include "View3DDialog.h"

#include "ExportFileName.h"
#include "ResourceIcon.h"
#include "UserDialogs.h"
#include "WholeEntrySpinBoxes.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

using namespace zoral::views;

namespace zoral::app {

namespace {

// Builds the window of the 3D view and keeps its form and the view in step. The constructor lays
// out the view above a row of group boxes, then connects the controls: slice, segment and zoom
// signals go straight to the view, while render mode and export pass through the dialog's own
// slots, which read the member widgets. The two bitmap size boxes follow the view's proportions.
// Editing one recomputes the other, and a resize of the view recomputes both.
QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new zoral::widgets::WholeEntrySpinBox(parent);
    s->setObjectName(name);
    // The range comes before the value because a spin box clamps what it is given to its current
    // range. With the default maximum of 99, a starting value of 512 would end up as 99.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QFrame* line(QWidget* parent, const char* name)
{
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

}  // namespace

// Each widget gets a parent, so Qt deletes the whole form with the dialog. The order is widgets,
// tab order, connections.
View3DDialog::View3DDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("HornView3D");
    resize(860, 687);
    setWindowIcon(resourceIcon(":/icons/Resources/3d_icon.png", "3D", 32));
    setWindowTitle(tr("3D view of the horn design"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout_2");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    grid->addWidget(splitter, 0, 0);
    // A splitter takes in its child widgets as they are created, so the view made here is the
    // upper pane and the frame made after it the lower one.
    m_view = new View3D(splitter);
    m_view->setObjectName("frame");
    m_view->setMinimumSize(250, 250);
    auto* frame = new QFrame(splitter);
    frame->setObjectName("frame_2");
    frame->setFrameShape(QFrame::NoFrame);
    auto* frameGrid = new QGridLayout(frame);
    frameGrid->setObjectName("gridLayout_5");
    // Keeps the style's top margin as the gap below the splitter handle and drops the other three.
    frameGrid->setContentsMargins(0, frameGrid->contentsMargins().top(), 0, 0);

    auto* visual = new QGroupBox(tr("Visualization"), frame);
    visual->setObjectName("groupBox");
    auto* vl = new QGridLayout(visual);
    auto* segmentsLabel = new QLabel(tr("Segments"), visual);
    segmentsLabel->setObjectName("label_4");
    QSpinBox* segments = spinBox(visual, "spinSegments", 2, 400, 32);
    segmentsLabel->setBuddy(segments);
    // The three radio buttons share one parent, which makes them mutually exclusive without a
    // button group.
    m_solid = new QRadioButton(tr("Solid"), visual);
    m_solid->setObjectName("radioButton_solid");
    m_solid->setChecked(true);
    m_wire = new QRadioButton(tr("Wireframe"), visual);
    m_wire->setObjectName("radioButton_wire");
    m_solidWire = new QRadioButton(tr("Solid and wireframe"), visual);
    m_solidWire->setObjectName("radioButton_solidwire");
    vl->addWidget(segmentsLabel, 0, 0);
    vl->addWidget(segments, 0, 1);
    vl->addWidget(line(visual, "line_2"), 1, 0, 1, 2);
    vl->addWidget(m_solid, 2, 0, 1, 2);
    vl->addWidget(m_wire, 3, 0, 1, 2);
    vl->addWidget(m_solidWire, 4, 0, 1, 2);

    auto* slice = new QGroupBox(tr("Angles"), frame);
    slice->setObjectName("groupSlice");
    auto* sl = new QVBoxLayout(slice);
    auto* sliceOn = new QCheckBox(tr("Slice"), slice);
    sliceOn->setObjectName("sliceOn");
    sliceOn->setChecked(true);
    // The angle fields sit in a frame of their own, so that the Slice box can disable them
    // together while staying usable itself.
    auto* angles = new QFrame(slice);
    angles->setObjectName("frame_Angles");
    auto* al = new QGridLayout(angles);
    auto* startLabel = new QLabel(tr("Start"), angles);
    startLabel->setObjectName("label_6");
    QSpinBox* sliceStart = spinBox(angles, "sliceStart", 0, 360, 0);
    startLabel->setBuddy(sliceStart);
    auto* endLabel = new QLabel(tr("End"), angles);
    endLabel->setObjectName("label_5");
    QSpinBox* sliceEnd = spinBox(angles, "sliceEnd", 0, 360, 90);
    endLabel->setBuddy(sliceEnd);
    al->addWidget(startLabel, 0, 0);
    al->addWidget(sliceStart, 0, 1);
    al->addWidget(endLabel, 1, 0);
    al->addWidget(sliceEnd, 1, 1);
    sl->addWidget(sliceOn);
    sl->addWidget(line(slice, "line"));
    sl->addWidget(angles);

    auto* bitmap = new QGroupBox(tr("Export Bitmap"), frame);
    bitmap->setObjectName("groupBox_3");
    auto* bl = new QGridLayout(bitmap);
    auto* widthLabel = new QLabel(tr("Width"), bitmap);
    widthLabel->setObjectName("label_2");
    m_width = spinBox(bitmap, "spinBox_width", 1, 20000, 512);
    widthLabel->setBuddy(m_width);
    auto* heightLabel = new QLabel(tr("Height"), bitmap);
    heightLabel->setObjectName("label_3");
    m_height = spinBox(bitmap, "spinBox_height", 1, 20000, 512);
    heightLabel->setBuddy(m_height);
    auto* exportButton = new QPushButton(tr("&Export..."), bitmap);
    exportButton->setObjectName("pushButtonExport");
    bl->addWidget(widthLabel, 0, 0);
    bl->addWidget(m_width, 0, 1);
    bl->addWidget(heightLabel, 1, 0);
    bl->addWidget(m_height, 1, 1);
    bl->addWidget(exportButton, 2, 0, 1, 2);

    auto* usage = new QGroupBox(tr("Usage"), frame);
    usage->setObjectName("groupBox_Usage");
    auto* ul = new QVBoxLayout(usage);
    auto* text = new QLabel(usage);
    text->setObjectName("label");
    text->setTextFormat(Qt::RichText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->setText(
        tr("<p><b>Zoom</b> by using the scroll wheel or by pressing '+' or '-'</p>"
           "<p><b>Pan</b> by holding down the right mouse button and dragging the mouse</p>"
           "<p><b>Rotate</b> by holding down the left mouse button and dragging the mouse</p>"));
    auto* zoomAllButton = new QPushButton(tr("Zoom &all"), usage);
    zoomAllButton->setObjectName("pushButton_ZoomAll");
    ul->addWidget(text);
    ul->addWidget(zoomAllButton);

    frameGrid->addWidget(visual, 0, 0);
    frameGrid->addWidget(slice, 0, 1);
    frameGrid->addWidget(bitmap, 0, 2);
    frameGrid->addWidget(usage, 0, 3);
    QWidget* order[] = {segments, m_solid, m_wire,   m_solidWire,  sliceOn,      sliceStart,
                        sliceEnd, m_width, m_height, exportButton, zoomAllButton};
    // Links neighbouring pairs; the bound i + 1 keeps order[i + 1] inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Made after the form, so that its initial values send nothing.
    connect(sliceOn, &QCheckBox::toggled, angles, &QWidget::setEnabled);
    // The view hears of a value only when it changes, so the starting values set above have to
    // agree with the view's own.
    connect(sliceStart, qOverload<int>(&QSpinBox::valueChanged), m_view, &View3D::setSliceBegin);
    connect(sliceEnd, qOverload<int>(&QSpinBox::valueChanged), m_view, &View3D::setSliceEnd);
    connect(sliceOn, &QCheckBox::toggled, m_view, &View3D::setSliceOn);
    connect(segments, qOverload<int>(&QSpinBox::valueChanged), m_view, &View3D::setSegments);
    // Switching modes turns one button off and another on, so the slot runs twice. It therefore
    // asks the buttons for their state and ignores the signal's argument.
    for (QRadioButton* b : {m_solid, m_wire, m_solidWire})
        connect(b, &QRadioButton::toggled, this, &View3DDialog::renderModeToggled);
    connect(zoomAllButton, &QPushButton::clicked, m_view, &View3D::zoomAll);
    connect(exportButton, &QPushButton::clicked, this, &View3DDialog::exportBitmap);
    connect(m_view, &View3D::resized, this, &View3DDialog::viewerResized);
    connect(m_width, qOverload<int>(&QSpinBox::valueChanged), this, &View3DDialog::calculateExportHeight);
    connect(m_height, qOverload<int>(&QSpinBox::valueChanged), this, &View3DDialog::calculateExportWidth);
}

void View3DDialog::renderModeToggled()
{
    if (m_solid->isChecked())
        m_view->setRenderMode(RenderSolid);
    else if (m_wire->isChecked())
        m_view->setRenderMode(RenderWireframe);
    else if (m_solidWire->isChecked())
        m_view->setRenderMode(RenderSolidWireframe);
}

bool View3DDialog::exportBitmap()
{
    // The formats offered are those the Qt image plugins present at run time can write.
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    QSettings settings;
    const QString file = getExportFileName(settings, formats, "png", "FileFormats/bitmap_format",
                                           plot::plotexport::exportBaseOf(windowTitle(), "view"));
    // An empty name ends the export without a message.
    if (file.isEmpty())
        return false;
    // saveBitmap reports through its return value: an empty text is success, any other is shown to
    // the user.
    const QString error = m_view->saveBitmap(file, m_width->value(), m_height->value());
    if (!error.isEmpty()) {
        ask(this, {QMessageBox::Warning, tr("ZORAL"), error, QMessageBox::Ok, QMessageBox::Ok});
        return false;
    }
    return true;
}

// Scales the height box by the view's width over its height and rounds to the nearest pixel,
// halves downwards: a 500 x 400 view with height 250 gives 312.5, so 312. The conversion to double
// comes first, so that the product can't overflow an int and the division keeps its fraction. The
// box clamps the result to 1..20000.
void View3DDialog::calculateExportWidth()
{
    // A view without height has no ratio to divide by; the width stays as it is.
    if (m_view->height() == 0)
        return;
    const QSignalBlocker block(m_width);
    m_width->setValue(
        static_cast<int>(std::ceil(static_cast<double>(m_view->width()) * m_height->value() / m_view->height() - 0.5)));
}

void View3DDialog::calculateExportHeight()
{
    // Without the blocker the new height would call calculateExportWidth and alter the width just
    // typed. In an 860 x 250 view, width 512 gives height 149, which would turn the width into
    // 513.
    const QSignalBlocker block(m_height);
    if (m_view->width() == 0) {
        m_height->setValue(m_height->value());
        return;
    }
    m_height->setValue(
        static_cast<int>(std::ceil(static_cast<double>(m_view->height()) * m_width->value() / m_view->width() - 0.5)));
}

// The height box leads: the width is derived from it, then the height from that width. The second
// step restores the ratio when the width was clamped: for a 1000 x 250 view and height 8000, the
// width stops at 20000 and the height becomes 5000. Rounding can also shift the height by a pixel.
void View3DDialog::viewerResized()
{
    calculateExportWidth();
    calculateExportHeight();
}

}  // namespace zoral::app

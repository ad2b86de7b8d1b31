// HornDesigner.cpp — rulers, the scroll area around the 2D view and the design page.
#include "HornDesigner.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

using namespace zoral::geometry;

namespace zoral::views {

// Tries each mantissa with its own power of ten, rounded up, and keeps the smallest. For x = 140
// (70 pixels at 2 metres each) the candidates are 1000, 250 and 500, so the step is 250. x must be
// positive, since the logarithm is taken.
double divisionStep(double x)
{
    // Past the largest power of ten a double holds, pow gives infinity; the cap keeps the step
    // finite then.
    const double one = std::min(std::pow(10.0, std::ceil(std::log10(x))), DBL_MAX);
    const double twoHalf = 2.5 * std::pow(10.0, std::ceil(std::log10(x / 2.5)));
    const double five = 5 * std::pow(10.0, std::ceil(std::log10(x / 5)));
    return std::min({one, twoHalf, five});
}

// Rounds on a grid of 1e-7, a half going down, then prints the shortest digits that give the
// number back, padded with blanks on the left to three characters.
QString rulerLabel(double value)
{
    return QString("%1").arg(std::ceil(value * 1e7 - 0.5) / 1e7, 3, 'g', -1, QChar(' '));
}

namespace {

// Halves go down on both sides of zero (2.5 gives 2, -2.5 gives -3), so marks keep their spacing
// where the values change sign.
int nearest(double v) { return static_cast<int>(std::ceil(v - 0.5)); }

}  // namespace

Ruler2D::Ruler2D(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(20);
    else
        setFixedWidth(20);
}

void Ruler2D::setScale(double pixelsPerMetre)
{
    // Kept as the reciprocal because step() and the painting work in metres per pixel; the scale
    // must not be zero.
    m_metresPerPixel = 1 / pixelsPerMetre;
    update();
}

void Ruler2D::setOffset(double metres)
{
    // The distance from the ruler's start to model zero: a value v lies at pixel (v + offset) /
    // metres per pixel.
    m_offset = metres;
    update();
}

void Ruler2D::paintEvent(QPaintEvent*)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Measured once, at the first paint. The flag is cleared before the size changes, so the
    // repaint that follows does not measure again. The digits get about the upper three quarters:
    // a height of 18 gives a thickness of 25, with the minor marks starting at 18.
    if (m_thicknessPending) {
        m_thicknessPending = false;
        const int h = QFontMetrics(font()).boundingRect("0123456789").height();
        const int thickness = std::max(4 * h / 3 + 1, 20);
        if (horizontal)
            setFixedHeight(thickness);
        else
            setFixedWidth(thickness);
    }
    const double m = m_metresPerPixel, s = step();
    const int length = horizontal ? width() : height(), across = horizontal ? height() : width();
    // Starts at the multiple of the step at or before the ruler's edge, so that the minor marks of
    // a division cut by the edge are drawn too. With 400 pixels, 0.01 metres per pixel and an
    // offset of 0.5, the step is 1, first is -1 and count is 5: the marks -1 to 3.
    const double first = std::floor(-m_offset / s) * s;
    const int count = static_cast<int>(std::ceil((std::ceil((length * m - m_offset) / s) * s - first) / s));
    QPainter p(this);
    const int minorFrom = across / 4 * 3;
    for (int i = 0; i < count; ++i) {
        const double value = first + i * s;
        const int at = nearest((value + m_offset) / m);
        if (horizontal) {
            p.drawLine(at + 2, across, at + 2, 0);
            // A step spans at least m_minDivDistance pixels, so a label held within that width
            // stays clear of the next line.
            p.drawText(QRect(QPoint(at + 6, 0), QPoint(at + m_minDivDistance - 6, minorFrom - 1)),
                       Qt::AlignLeft | Qt::AlignBottom, rulerLabel(value));
        } else {
            p.drawLine(across, at + 1, 0, at + 1);
            // Pixel rows grow downwards, the radius upwards.
            p.translate(0, at - 3);
            p.rotate(270);
            p.drawText(QRect(QPoint(0, 0), QPoint(m_minDivDistance / 2 + 2, minorFrom - 1)),
                       Qt::AlignLeft | Qt::AlignBottom, rulerLabel(-value));
            // Back to widget coordinates, or the minor marks below and the next division would be
            // drawn turned and shifted.
            p.resetTransform();
        }
        for (int j = 0; j < 10; ++j) {
            // Each mark is computed from the value, not from the pixel before it, so rounding does
            // not add up along the ruler.
            const int minor = nearest((value + j * s / 10 + m_offset) / m);
            if (horizontal)
                p.drawLine(minor + 2, across, minor + 2, minorFrom);
            else
                p.drawLine(across, minor + 1, minorFrom, minor + 1);
        }
    }
}

HornDesigner::HornDesigner(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_view = new HornWidgetGL(parent);
    auto* layout = new QVBoxLayout(viewport());
    layout->setObjectName("layout_loc");
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the view a child of the viewport, whichever parent it was created with.
    layout->addWidget(m_view);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

// Separate from the constructor: until it is called the bars do not follow the view. A second call
// would connect each signal twice.
void HornDesigner::connectView()
{
    connect(m_view, &HornWidgetGL::changed, this, &HornDesigner::updateScrollbars);
    connect(m_view, &HornWidgetGL::offsetXChanged, this, &HornDesigner::updateScrollbars);
    connect(m_view, &HornWidgetGL::offsetYChanged, this, &HornDesigner::updateScrollbars);
    connect(m_view, &HornWidgetGL::scaleChanged, this, &HornDesigner::updateScrollbars);
}

QRectF HornDesigner::extent() const
{
    QRectF r = m_view->object() ? m_view->object()->boundingRect() : QRectF();
    if (r.width() <= 0 || r.height() <= 0) {
        // A point or a line still gets a range to scroll over.
        const double grow = m_view->getZoom();
        r.adjust(-grow, -grow, grow, grow);
    }
    return r;
}

void HornDesigner::updateScrollbars()
{
    // Set to false while scrollContentsBy pans the view, whose offset signals would otherwise come
    // back here and reset the bars in the middle of a scroll.
    if (!m_scrollSync)
        return;
    const QRectF r = extent();
    const double scale = m_view->getZoom();
    const QPointF c = m_view->panPosition();
    const double vw = m_view->window().width / scale, vh = m_view->window().height / scale;
    // Bar values are pixels from the middle of the extent to the middle of the view. An extent of
    // 2 metres with 1 visible at 400 pixels per metre gives a span of 1.1 and a range of -220 to
    // 220. The range is widened to take in the current value, so a view panned far out is not
    // pulled back.
    auto setBar = [&](QScrollBar* bar, double extent, double visible, double value) {
        const double f = visible > extent ? std::min(visible / extent, 10.0) : 1.0;
        const double span = extent * f - 0.9 * visible;
        // Without the block, setting the bar would call scrollContentsBy and move the view to the
        // rounded pixel.
        const QSignalBlocker block(bar);
        bar->setRange(nearest(std::min(value, -span / 2) * scale), nearest(std::max(value, span / 2) * scale));
        bar->setPageStep(nearest(visible * scale));
        bar->setValue(nearest(value * scale));
    };
    setBar(horizontalScrollBar(), r.width(), vw, c.x() - (r.x() + r.width() / 2));
    // The sign is turned because the bar's values grow downwards and the model's y upwards.
    setBar(verticalScrollBar(), r.height(), vh, (r.y() + r.height() / 2) - c.y());
}

// The inverse of updateScrollbars: takes the bars' absolute values and ignores the deltas, so
// rounding does not pile up over many small scrolls.
void HornDesigner::scrollContentsBy(int, int)
{
    m_scrollSync = false;
    const QRectF r = extent();
    const double scale = m_view->getZoom();
    m_view->panTo(QPointF(horizontalScrollBar()->value() / scale + r.x() + r.width() / 2,
                          r.y() + r.height() / 2 - verticalScrollBar()->value() / scale));
    m_scrollSync = true;
}

void HornDesigner::keyPressEvent(QKeyEvent* event)
{
    // The view's handler is called, not sent the event: an event the view ignores travels up to
    // this designer again, and re-sending it would never end. Ignored, it goes on to the page.
    m_view->keyPressEvent(event);
}

HornDesignerWidget::HornDesignerWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName("HornDesignerWidget");
    resize(400, 300);
    setWindowTitle(tr("Horn design"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(3, 3, 3, 3);
    auto* corner = new QWidget(this);
    corner->setObjectName("widget");
    m_horizontal = new Ruler2DHorizontal(this);
    m_horizontal->setObjectName("rulerHorizontal");
    m_vertical = new Ruler2DVertical(this);
    m_vertical->setObjectName("rulerVertical");
    m_designer = new HornDesigner(this);
    m_designer->setObjectName("hornDesigner");
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_horizontal, 0, 1);
    grid->addWidget(m_vertical, 1, 0);
    grid->addWidget(m_designer, 1, 1);
    HornWidgetGL* v = view();
    // Both rulers share the scale, while each takes only the offset of its own axis.
    for (Ruler2D* r : {static_cast<Ruler2D*>(m_horizontal), static_cast<Ruler2D*>(m_vertical)})
        connect(v, &HornWidgetGL::scaleChanged, r, &Ruler2D::setScale);
    connect(v, &HornWidgetGL::offsetXChanged, m_horizontal, &Ruler2D::setOffset);
    connect(v, &HornWidgetGL::offsetYChanged, m_vertical, &Ruler2D::setOffset);
}

// Hiding the bars gives their room to the view for the picture. The renderer is invalidated before
// and after, so the grab and the next paint on screen each build their own display lists.
QPixmap HornDesignerWidget::grabImage()
{
    m_designer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_designer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->renderer().invalidate();
    const QPixmap picture = grab();
    view()->renderer().invalidate();
    m_designer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_designer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return picture;
}

}  // namespace zoral::views

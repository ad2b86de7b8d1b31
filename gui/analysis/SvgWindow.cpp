// SvgWindow.cpp — recoloured SVG layers, their zoom and the panning window around them.
#include "SvgWindow.h"

#include "SvgDocument.h"
#include "UserMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <cmath>

namespace zoral::analysis {

// Draws recoloured SVG drawings over each other at a common scale, inside a scroll area that pans
// by dragging. addFile appends a renderer and its size at the same index, and the largest width
// and height become the extent that zoomAll fits to the window. Zooming changes m_scale and then
// resizes the viewer, whose size the scroll area follows. SvgWindow hands wheel and key events to
// the viewer, so they zoom rather than scroll.
SVGViewerWidget::SVGViewerWidget(QWidget* parent) : QWidget(parent), m_parent(parent) { resize(640, 480); }

SVGViewerWidget::~SVGViewerWidget() = default;

QByteArray SVGViewerWidget::recolourPaths(const QByteArray& svg, const QColor& colour, double opacity)
{
    return svgWithPathsRecoloured(svg, colour, opacity);
}

QSizeF SVGViewerWidget::documentSize(const QByteArray& svg) { return svgDocumentSize(svg); }

double SVGViewerWidget::parseLength(const QString& text) { return svgLength(text); }

bool SVGViewerWidget::addFile(const QString& fileName, bool fit, const QColor& colour, double opacity)
{
    // A missing file is passed over silently; one that exists but is refused by readSvgFile is
    // reported to the user.
    if (!QFileInfo::exists(fileName))
        return false;
    QByteArray svg;
    if (const values::BoundedRead read = readSvgFile(fileName, svg); !read) {
        values::showUserMessage(
            values::MessageKind::Warning, "ZORAL",
            tr("The drawing %1 is not shown: it is %2.").arg(QDir::toNativeSeparators(fileName), read.reason));
        return false;
    }
    const QByteArray text = recolourPaths(svg, colour, opacity);
    auto* renderer = new QSvgRenderer(this);
    renderer->load(text);
    const QSizeF size = documentSize(text);
    if (m_renderers.isEmpty()) {
        m_width = size.width();
        m_height = size.height();
    } else {
        m_width = std::max(m_width, size.width());
        m_height = std::max(m_height, size.height());
    }
    m_renderers << renderer;
    m_sizes << size;
    // With fit off, neither the view box nor the scale is set here; compareFiles does both once,
    // after its last file.
    if (fit) {
        renderer->setViewBox(QRectF(0, 0, size.width(), size.height()));
        zoomAll();
    }
    return true;
}

void SVGViewerWidget::loadFile(const QString& fileName, const QColor& colour, double opacity, bool fit)
{
    addFile(fileName, fit, colour, opacity);
}

void SVGViewerWidget::loadFile(const QString& fileName, const QColor& colour, double opacity)
{
    addFile(fileName, true, colour, opacity);
}

void SVGViewerWidget::loadFile(const QString& fileName, const QColor& colour) { addFile(fileName, true, colour, 1.0); }

void SVGViewerWidget::loadFile(const QString& fileName) { addFile(fileName, true, Qt::black, 1.0); }

bool SVGViewerWidget::compareFiles(const QList<SVGFileSettings>& files)
{
    bool all = true;
    // addFile stands first in the condition, so the remaining files are still loaded after one has
    // failed. An empty list counts as success.
    for (const SVGFileSettings& f : files)
        all = addFile(f.fileName, false, f.color, f.opacity) && all;
    for (int i = 0; i < m_renderers.size(); ++i)
        m_renderers[i]->setViewBox(QRectF(0, 0, m_sizes[i].width(), m_sizes[i].height()));
    zoomAll();
    return all;
}

void SVGViewerWidget::zoomAll()
{
    // The constructor's parent is kept for this, since setWidget moves the viewer under the scroll
    // area's viewport. The viewer takes the full viewport first because the scale comes from its
    // size: 800 by 600 and a drawing of 200 by 100 give min(4, 6) = 4, and update then makes it
    // 800 by 400.
    if (auto* window = qobject_cast<SvgWindow*>(m_parent))
        resize(window->maximumViewportSize());
    // An empty drawing has no scale to fit: the scale stays.
    if (m_width > 0 && m_height > 0)
        m_scale = std::min(width() / m_width, height() / m_height);
    update();
}

void SVGViewerWidget::update() { resize(QSizeF(m_width * m_scale, m_height * m_scale).toSize()); }

void SVGViewerWidget::wheelEvent(QWheelEvent* event)
{
    // Whole-number division: a notch of 120 gives 6 steps and divides the scale by 1.9^0.2, about
    // 1.14. A positive delta shrinks the drawing; one under 18 changes nothing.
    const int steps = event->angleDelta().y() / 18;  // 6 steps a notch
    m_scale /= std::pow(1.9, steps / 30.0);
    update();
}

void SVGViewerWidget::keyPressEvent(QKeyEvent* event)
{
    // Each key changes the scale by the square root of 1.9, about 1.38, so plus and minus undo
    // each other.
    if (event->key() == Qt::Key_Plus)
        m_scale /= std::pow(1.9, -0.5);
    else if (event->key() == Qt::Key_Minus)
        m_scale /= std::pow(1.9, 0.5);
    else
        return QWidget::keyPressEvent(event);
    update();
}

void SVGViewerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width(), h = height();
    for (int i = 0; i < m_renderers.size(); ++i) {
        // Flush with the right edge, centred vertically; later files over earlier ones.
        const QSize s = QSizeF(m_sizes[i].width() * m_scale, m_sizes[i].height() * m_scale).toSize();
        // The painter's window stays the whole widget, so setting the viewport maps the drawing
        // onto this rectangle. In a widget of 800 by 400, a layer of 300 by 100 at scale 2 lands
        // at (200, 100), 600 by 200 in size.
        painter.setViewport(w - s.width(), (h - s.height()) / 2, s.width(), s.height());
        painter.setRenderHint(QPainter::Antialiasing, true);
        m_renderers[i]->render(&painter);
    }
}

// QWidget would ignore the event and let it pass to the parent; the empty handler ends it here.
void SVGViewerWidget::contextMenuEvent(QContextMenuEvent*) {}

SvgWindow::SvgWindow(QWidget* parent) : QScrollArea(parent), viewer(new SVGViewerWidget(this))
{
    setWidget(viewer);
    ensureWidgetVisible(viewer, 50, 50);
}

SvgWindow::~SvgWindow() = default;

bool SvgWindow::compareFiles(const QList<SVGFileSettings>& files)
{
    viewer->resize(maximumViewportSize());
    return viewer->compareFiles(files);
}

void SvgWindow::mousePressEvent(QMouseEvent* event)
{
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    m_horizontalValue = horizontalScrollBar()->value();
    m_verticalValue = verticalScrollBar()->value();
    event->accept();
}

void SvgWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Both zero means no drag is under way, the state mouseReleaseEvent leaves behind.
    if (m_pressX == 0 && m_pressY == 0) {
        event->ignore();
        return;
    }
    // Worked out from the values at the press, not from the last move: pressed at 300 with the bar
    // at 40, a pointer at 280 sets 60, and the drawing follows the pointer.
    horizontalScrollBar()->setValue(m_pressX + m_horizontalValue - event->pos().x());
    verticalScrollBar()->setValue(m_pressY + m_verticalValue - event->pos().y());
    horizontalScrollBar()->update();
    verticalScrollBar()->update();
    event->accept();
}

void SvgWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressX = 0;
    m_pressY = 0;
    event->accept();
}

void SvgWindow::wheelEvent(QWheelEvent* event) { viewer->wheelEvent(event); }

void SvgWindow::keyPressEvent(QKeyEvent* event) { viewer->keyPressEvent(event); }

void SvgWindow::closeEvent(QCloseEvent* event)
{
    emit removeFromWindowList(this);
    QScrollArea::closeEvent(event);
}

}  // namespace zoral::analysis

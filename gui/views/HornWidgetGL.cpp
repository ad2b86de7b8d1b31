// HornWidgetGL.cpp — the 2D horn view.
#include "HornWidgetGL.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>

#include <cmath>

using namespace zoral::views;

namespace {

kavro::UnnnnPoint metresPoint(const QPointF& p)
{
    return kavro::UnnnnPoint(kavro::Unit("m", p.x()), kavro::Unit("m", p.y()));
}

}  // namespace

HornWidgetGL::HornWidgetGL(QWidget* parent) : QOpenGLWidget(parent)
{
    // Display lists and the fixed-function pipeline: a compatibility context.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMouseTracking(true);
    m_markerSize = QSettings().value("MainWindow/markersize", 4.0).toDouble();
    m_view.width = width();
    m_view.height = height();
    connect(&m_renderer, &TRenderer::changed, this, &HornWidgetGL::myRepaint);
    connect(&m_renderer, &TRenderer::panView, this, qOverload<kavro::UnnnnPoint>(&HornWidgetGL::pan));
}

HornWidgetGL::~HornWidgetGL()
{
    // The lists belong to this widget's context.
    if (context()) {
        makeCurrent();
        m_renderer.releaseLists();
        doneCurrent();
    }
}

void HornWidgetGL::setObject(const TObjectPtr& root)
{
    m_root = root;
    m_renderer.follow(root);
    zoomExtendsAll();
    emit changed();
}

void HornWidgetGL::repaintAll()
{
    // New lists for every node; they are compiled at the next paint.
    m_renderer.invalidate();
    update();
}

// ---- zoom and pan ---------------------------------------------------------------------------------

void HornWidgetGL::emitOffsets()
{
    emit offsetXChanged(m_view.offsetX());
    emit offsetYChanged(m_view.offsetY());
}

void HornWidgetGL::fitBox(double w, double h, double cx, double cy)
{
    const std::optional<double> scale = fitScale(m_view, w, h);
    if (!scale)
        return;
    m_view.scale = *scale;
    emit scaleChanged(m_view.scale);
    m_view.centreX = cx;
    m_view.centreY = cy;
    emitOffsets();
}

void HornWidgetGL::zoomExtendsAll()
{
    if (m_root) {
        const QRectF r = m_root->boundingRect();
        const double w = r.width() * kExtentsMargin, h = r.height() * kExtentsMargin;
        if (w == 0 || h == 0)
            fitBox(1, 1, 0, 0);
        else
            fitBox(w, h, r.center().x(), r.center().y());
    }
    update();
}

void HornWidgetGL::zoom(double factor) { setZoom(factor == 0 ? kMaxScale : m_view.scale / factor); }

void HornWidgetGL::setZoom(double scale)
{
    if (scale != 0) {
        m_view.scale = clampScale(scale);
        emit scaleChanged(m_view.scale);
        emitOffsets();
    }
    update();
}

void HornWidgetGL::zoomIn() { setZoom(m_view.scale * kZoomStep); }

void HornWidgetGL::zoomOut() { setZoom(m_view.scale / kZoomStep); }

void HornWidgetGL::panTo(QPointF centre)
{
    m_view.centreX = centre.x();
    m_view.centreY = centre.y();
    emitOffsets();
    update();
}

void HornWidgetGL::pan(QPointF pixels)
{
    m_view.centreX -= pixels.x() / m_view.scale;
    m_view.centreY += pixels.y() / m_view.scale;
    emitOffsets();
    update();
}

void HornWidgetGL::pan(kavro::UnnnnPoint d)
{
    m_view.centreX -= d.x().value();
    m_view.centreY -= d.y().value();
    emitOffsets();
    update();
}

void HornWidgetGL::setMouseMode(int mode)
{
    m_leftMode = mode == MouseZoomMode ? MouseZoomRectangle : mode == MousePan ? MousePan : MouseSelect;
    m_state = MouseIdle;
    update();
}

// ---- painting -------------------------------------------------------------------------------------

void HornWidgetGL::initializeGL() { glClearColor(1, 1, 1, 0); }

void HornWidgetGL::resizeGL(int w, int h) { glViewport(0, 0, w, h); }

void HornWidgetGL::resizeEvent(QResizeEvent* event)
{
    m_view.width = event->size().width();
    m_view.height = event->size().height();
    QOpenGLWidget::resizeEvent(event);
    emit scaleChanged(m_view.scale);
    emitOffsets();
}

void HornWidgetGL::paintGL()
{
    const double hw = m_view.width / (2 * m_view.scale), hh = m_view.height / (2 * m_view.scale);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_view.centreX - hw, m_view.centreX + hw, m_view.centreY - hh, m_view.centreY + hh, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3d(0, 0, 0);
    if (m_grid)
        drawGrid();
    if (m_root)
        m_renderer.render();
    if (m_zoomActive) {
        glPushMatrix();
        glTranslated(0, 0, -1);
        glDisable(GL_DEPTH_TEST);
        const QPointF a = modelAt(QPoint(m_zoomRectangle.left(), m_zoomRectangle.bottom()));
        const QPointF c = modelAt(QPoint(m_zoomRectangle.right(), m_zoomRectangle.top()));
        glBegin(GL_LINE_STRIP);
        glVertex2d(a.x(), a.y());
        glVertex2d(c.x(), a.y());
        glVertex2d(c.x(), c.y());
        glVertex2d(a.x(), c.y());
        glVertex2d(a.x(), a.y());
        glEnd();
        glPopMatrix();
    }
}

void HornWidgetGL::drawGrid()
{
    const double hw = m_view.width / (2 * m_view.scale), hh = m_view.height / (2 * m_view.scale);
    const double spacing = gridSpacing(hw);
    const int nx = static_cast<int>(std::ceil(2 * hw / spacing) + 1),
              ny = static_cast<int>(std::ceil(2 * hh / spacing) + 1);
    const int ix0 = static_cast<int>(std::floor((m_view.centreX - hw) / spacing));
    const int iy0 = static_cast<int>(std::floor((m_view.centreY - hh) / spacing));
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glColor3d(0.7, 0.7, 0.7);
    glBegin(GL_LINES);
    for (int i = ix0; i < ix0 + nx; ++i) {
        glVertex3d(i * spacing, m_view.centreY - hh, -2.5);
        glVertex3d(i * spacing, m_view.centreY + hh, -2.5);
    }
    for (int j = iy0; j < iy0 + ny; ++j) {
        glVertex3d(m_view.centreX - hw, j * spacing, -2.5);
        glVertex3d(m_view.centreX + hw, j * spacing, -2.5);
    }
    glEnd();
    glLineWidth(1.2f);
    glColor3d(0.5, 0.5, 0.5);
    glBegin(GL_LINES);
    glVertex3d(m_view.centreX - hw, 0, -2);
    glVertex3d(m_view.centreX + hw, 0, -2);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1);
    glColor3d(0, 0, 0);
}

// ---- mouse ----------------------------------------------------------------------------------------

void HornWidgetGL::mousePressEvent(QMouseEvent* event)
{
    m_pressPixel = m_currentPixel = event->pos();
    if (m_state == MouseIdle) {
        if (event->button() == Qt::LeftButton)
            m_state = m_leftMode;
        else if (event->button() == Qt::MiddleButton)
            m_state = m_middleMode;
    }
}

void HornWidgetGL::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = modelAt(event->pos());
    m_cursorPoint = metresPoint(p);
    m_previousPixel = m_currentPixel;
    m_currentPixel = event->pos();
    if (m_state == MouseZoomRectangle)
        m_zoomActive = true;
    else if (m_state == MousePan)
        pan(QPointF(m_currentPixel - m_previousPixel));
    if (m_zoomActive) {
        m_zoomRectangle = QRect(m_pressPixel, m_currentPixel).normalized();
        update();
    }
    emit cursorPositionChanged(p);
}

void HornWidgetGL::mouseReleaseEvent(QMouseEvent* event)
{
    m_releasePixel = event->pos();
    m_zoomActive = false;
    if (m_state == MouseZoomRectangle) {
        const QPointF a = modelAt(m_pressPixel), c = modelAt(m_releasePixel);
        fitBox(c.x() - a.x(), c.y() - a.y(), a.x() + (c.x() - a.x()) / 2, a.y() + (c.y() - a.y()) / 2);
    }
    m_state = MouseIdle;
    update();
}

void HornWidgetGL::wheelEvent(QWheelEvent* event)
{
    setZoom(m_view.scale / std::pow(kZoomStep, wheelSteps(event->angleDelta().y())));
}

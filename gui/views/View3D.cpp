// View3D.cpp — the 3D horn view.
#include "View3D.h"

#include "ImageFile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QSettings>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

using namespace zoral::geometry;

namespace zoral::views {

// Draws a solid of revolution with fixed-function OpenGL and lets the user turn, pan and zoom it.
// The slots and input handlers change state and ask for a repaint; drawScene then reads the box,
// pan, zoom, rotation and mode afresh. Changes to the solid's settings go through anglesChanged,
// which also invalidates the renderer, while camera and mode changes leave its lists alone.
// renderBitmap runs the same drawScene into a framebuffer object, borrowing the view's viewport
// and aspect and then setting them back.
View3D::View3D(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The matrix stacks, display lists and glBegin need the compatibility profile, and setFormat
    // must run before the widget is first shown, when the context is made.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setFocusPolicy(Qt::WheelFocus);
    m_trackball.reset();
    m_showBoundingBox = QSettings().value("Debug/3DBoundingBox", false).toBool();
    connect(&m_renderer, &TRenderer::changed, this, qOverload<>(&QWidget::update));
}

View3D::~View3D()
{
    // A widget that was never shown has no context and so no lists; otherwise the context must be
    // current for OpenGL to delete them.
    if (context()) {
        makeCurrent();
        m_renderer.releaseLists();
        doneCurrent();
    }
}

void View3D::setObject(const TObjectPtr& root)
{
    m_root = root;
    m_renderer.follow(root);
    // Pan and zoom start again for the new object, but the trackball keeps its orientation.
    m_drag.panX = m_drag.panY = 0;
    m_zoom = 1;
    update();
}

void View3D::anglesChanged()
{
    // The solid takes over its new settings before the renderer is invalidated, so the lists made
    // at the next paint are built from them.
    m_solid.updateAngles();
    m_renderer.invalidate();
    update();
}

void View3D::setSliceBegin(int degrees)
{
    m_solid.sliceBegin = degrees * M_PI / 180;
    anglesChanged();
}

void View3D::setSliceEnd(int degrees)
{
    m_solid.sliceEnd = degrees * M_PI / 180;
    anglesChanged();
}

void View3D::setSliceOn(bool on)
{
    m_solid.sliceOn = on;
    anglesChanged();
}

void View3D::setSegments(int segments)
{
    // A count of 1 or less is ignored and the earlier one stays in force.
    if (segments > 1)
        m_solid.segments = segments;
    anglesChanged();
}

void View3D::setRenderMode(RenderMode mode)
{
    // The mode only selects OpenGL state in drawScene, so the lists need no rebuilding.
    m_renderMode = mode;
    update();
}

void View3D::zoomAll()
{
    m_drag.panX = m_drag.panY = 0;
    m_zoom = 1;
    update();
}

void View3D::refresh()
{
    m_renderer.invalidate();
    update();
}

void View3D::initializeGL()
{
    glClearColor(1, 1, 1, 0);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    struct Light {
        GLenum id;
        GLfloat ambient, diffuse, specular, dx;
    };
    for (const Light& l :
         {Light{GL_LIGHT0, 0.2f, 0.4f, 0.4f, 1}, Light{GL_LIGHT1, 0.8f, 0, 0, 1}, Light{GL_LIGHT2, 0, 0.4f, 0, -1}}) {
        // The fourth component of direction is 0, which makes each light directional: it has no
        // place and does not fade with distance.
        const GLfloat ambient[] = {l.ambient, l.ambient, l.ambient, 1},
                      diffuse[] = {l.diffuse, l.diffuse, l.diffuse, 1},
                      specular[] = {l.specular, l.specular, l.specular, 1}, direction[] = {l.dx, 1, 1, 0};
        glLightfv(l.id, GL_AMBIENT, ambient);
        glLightfv(l.id, GL_DIFFUSE, diffuse);
        glLightfv(l.id, GL_SPECULAR, specular);
        glLightfv(l.id, GL_POSITION, direction);
    }
}

void View3D::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    // A height of 0 would divide by zero, so the aspect falls back to 1.
    m_aspect = h != 0 ? static_cast<double>(w) / h : 1.0;
    emit resized();
}

void View3D::paintGL() { drawScene(width(), height()); }

void View3D::drawScene(int, int)
{
    if (!m_root)
        return;
    const QRectF box = m_root->boundingRect();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A sphere of radius R around the drawing seen from D under a half angle of pi/8.
    const double R = std::hypot(box.width() / 2, box.height() / 2), D = R / std::sin(M_PI / 8), T = std::tan(M_PI / 8),
                 L = T * (D - R) * m_zoom;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The shorter side of the viewport gets L, so the sphere fits either way: aspect 2 gives 2L
    // across and L up, aspect 0.5 gives L across and 2L up.
    if (m_aspect >= 1)
        glFrustum(-L * m_aspect, L * m_aspect, -L, L, D - R, D + R);
    else
        glFrustum(-L, L, -L / m_aspect, L / m_aspect, D - R, D + R);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These calls act on a vertex in reverse order: the middle of the box's length goes to the
    // origin, the trackball turns it there, then it is panned and pushed back to D. T * D is half
    // the view's height at that distance for zoom 1, so a pan of 1 moves the drawing by that much.
    glTranslated(m_drag.panX * T * D, m_drag.panY * T * D, -D);
    glMultMatrixd(m_trackball.rotationMatrix().data());
    glTranslated(-(box.x() + box.width() / 2), 0, 0);
    switch (m_renderMode) {
    case RenderSolid:
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glEnable(GL_LIGHT2);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPolygonOffset(1, 1);
        drawBoundingBoxMarkers(box);
        m_renderer.render();
        glDisable(GL_POLYGON_OFFSET_FILL);
        break;
    case RenderWireframe:
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glColor3d(0, 0, 0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0, 0);
        drawBoundingBoxMarkers(box);
        m_renderer.render();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case RenderSolidWireframe:
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // The offset pushes the filled faces slightly back in depth, so that the lines of the
        // second pass, on the same surfaces, are not lost in the depth test.
        glPolygonOffset(1, 1);
        drawBoundingBoxMarkers(box);
        m_renderer.render();
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The second pass goes unlit, since lighting would otherwise work out the colour in place
        // of the plain black.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        glColor3d(0, 0, 0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        m_renderer.render();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
}

void View3D::drawBoundingBoxMarkers(const QRectF& r)
{
    if (!m_showBoundingBox)
        return;
    const double x = r.x(), y = r.y();
    glColor3d(1, 0, 0);
    glPointSize(8);
    glBegin(GL_POINTS);
    // Eight points, from x to 0 along the axis and at plus and minus y in both directions across
    // it; they are drawn under the model transform and turn with the horn.
    for (double a : {x, 0.0})
        for (double s : {y, -y})
            for (double t : {y, -y})
                glVertex3d(a, s, t);
    glEnd();
}

QImage View3D::renderBitmap(int width, int height)
{
    makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    // A framebuffer object has no depth buffer unless asked for, and the depth test needs one.
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(width, height, format);
    if (!fbo.isValid()) {
        doneCurrent();
        return {};
    }
    fbo.bind();
    // The same context: the display lists are shared with the view.
    initializeGL();
    resizeGL(width, height);
    drawScene(width, height);
    // The pixels are read while the object still exists and its context is current.
    const QImage image = fbo.toImage();
    fbo.release();
    // drawScene takes its aspect from the last resizeGL, so the widget's own size has to be put
    // back before the next paint.
    resizeGL(this->width(), this->height());
    doneCurrent();
    update();
    return image;
}

QString View3D::saveBitmap(const QString& file, int width, int height)
{
    // The check for framebuffer objects asks the current context; a widget without one ends in the
    // message below.
    makeCurrent();
    const bool offscreenBuffers = context() && QOpenGLFramebufferObject::hasOpenGLFramebufferObjects();
    doneCurrent();
    if (!offscreenBuffers)
        return tr(
            "The OpenGL implementation on your computer is missing a feature that is needed for this "
            "functionality (p-buffers). You can try to upgrade the graphics drivers on your computer...");
    const QImage image = renderBitmap(width, height);
    if (image.isNull())
        return tr("Failed to export to bitmap.\n\nPlease try with a smaller bitmap.");
    if (QString error; !widgets::saveImageFile(image, file, error))
        return tr("Could not write the bitmap to %1.").arg(file) + "\n" + error;
    return {};
}

void View3D::mousePressEvent(QMouseEvent* event) { m_drag.press(*event, size(), m_trackball); }

void View3D::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(*event, size(), m_trackball, kPanSpeed, m_zoom);
    update();
}

void View3D::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(*event, size(), m_trackball);
    update();
}

void View3D::wheelEvent(QWheelEvent* event)
{
    m_zoom = ViewZoom::afterWheel(m_zoom, *event);  // a forward turn draws the horn smaller
    update();
}

void View3D::keyPressEvent(QKeyEvent* event)
{
    const std::optional<double> zoom = ViewZoom::afterKey(m_zoom, *event);
    // Other keys go on to the base class, so that a parent can still handle them.
    if (!zoom)
        return QOpenGLWidget::keyPressEvent(event);
    m_zoom = *zoom;
    update();
}

}  // namespace zoral::views

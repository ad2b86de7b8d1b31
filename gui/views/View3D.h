// View3D.h — the 3D horn view: the geometry as solid surfaces of revolution that the user turns
// (arcball), pans and zooms, and that can be saved as a bitmap.
#pragma once
#include "GeometryNode.h"
#include "Renderer.h"
#include "TrackBall.h"
#include "ViewDrag.h"

#include <QImage>
#include <QOpenGLWidget>

namespace zoral::views {

enum RenderMode { RenderSolid = 0, RenderWireframe = 1, RenderSolidWireframe = 2 };

class View3D : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit View3D(QWidget* parent = nullptr);
    ~View3D() override;

    void setObject(const zoral::geometry::TObjectPtr& root);
    // The picture at width x height pixels in a framebuffer object; a null image when one cannot
    // be made (usually a bitmap too large).
    QImage renderBitmap(int width, int height);
    // Saves renderBitmap to file, its format from the suffix; an empty string or why it failed.
    QString saveBitmap(const QString& file, int width, int height);

    double zoomFactor() const { return m_zoom; }
    double panX() const { return m_drag.panX; }
    double panY() const { return m_drag.panY; }
    RenderMode renderMode() const { return m_renderMode; }
    const TRendererSolid3D& solidRenderer() const { return m_solid; }
    TrackBall::Shoemake& trackball() { return m_trackball; }

    static constexpr double kMaxZoom = ViewZoom::kMaximum, kMinZoom = ViewZoom::kMinimum, kPanSpeed = 0.005;

signals:
    void resized();

public slots:
    void setSliceBegin(int degrees);
    void setSliceEnd(int degrees);
    void setSliceOn(bool on);
    void setSegments(int segments);
    void setRenderMode(RenderMode mode);
    void zoomAll();
    // Every list made again at the next paint: the geometry changed.
    void refresh();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void anglesChanged();
    void drawBoundingBoxMarkers(const QRectF& r);
    void drawScene(int width, int height);

    zoral::geometry::TObjectPtr m_root;
    TRendererSolid3D m_solid;
    TRenderer m_renderer{&m_solid};
    TrackBall::Shoemake m_trackball;
    RenderMode m_renderMode = RenderSolid;
    bool m_showBoundingBox = false;
    ViewDrag m_drag;
    double m_zoom = 1, m_aspect = 1;
};

}  // namespace zoral::views

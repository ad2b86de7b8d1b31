// CurrentPlotWidget.h — the OpenGL view of a 3D result of a finished analysis (wall currents, 3D
// radiation pattern, field inside the horn): zoral-analysis draws the plot from the run's stored
// geometry and answers with 32-byte plot records, which this view compiles into a display list and
// lets the user turn (arcball), pan and zoom; it also saves the picture as a bitmap.
#pragma once
#include "TrackBall.h"
#include "ViewDrag.h"
#include "ViewState.h"

#include <QOpenGLWidget>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisManager;

// One plot record as zoral-analysis sends it: little-endian float32 x, y, z (global frame, metres),
// float32 red, green, blue (0 to 1), int32 point code (3 starts a line and 2 continues it, 33
// starts a face and 32 is a further corner), int32 style (1: a see-through face).
struct PlotRecord {
    float x = 0, y = 0, z = 0;
    float red = 0, green = 0, blue = 0;
    std::int32_t code = 0, style = 0;
};
constexpr std::size_t kPlotRecordBytes = 32;
constexpr std::int32_t kLineStart = 3, kLinePoint = 2, kFaceStart = 33, kFaceCorner = 32, kSeeThrough = 1;

// The whole records of a reply; a trailing part shorter than a record is ignored.
std::vector<PlotRecord> decodePlotRecords(const char* bytes, std::size_t size);

// The box around the records' points, its centre, and the largest distance of a point from that
// centre (0 without records).
struct PlotBounds {
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};  // x, y, z
    double centre[3] = {0, 0, 0};
    double radius = 0;
};
PlotBounds plotBounds(const std::vector<PlotRecord>& records);

// The camera of a plot inside a sphere of radius R seen under a half angle of pi/8: distance,
// near and far planes and the frustum at a zoom (larger shows more) and aspect (width / height).
struct PlotCamera {
    double distance = 0, nearPlane = 0, farPlane = 0;
    double left = 0, right = 0, bottom = 0, top = 0;
};
PlotCamera plotCamera(double radius, double zoom, double aspect);

// What kind of 3D result a view shows; the analysis program makes the plot objects of the kind.
enum PlotKind { SurfaceCurrents = 0, RadiationPattern3D = 1, FieldInsideHorn = 2 };

class CurrentPlotWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CurrentPlotWidget(QWidget* parent = nullptr);
    ~CurrentPlotWidget() override;

    // names: the run (its result folder and its node in the results tree), then the analysis object
    // as it is named in the run's stored geometry. frequencyIndex counts from 1. Asks for the plot.
    void setPlot(const QStringList& names, int frequencyIndex, AnalysisManager* tree, int kind,
                 std::shared_ptr<zoral::link::ZoralProxy> proxy);
    // The same for a 3D radiation pattern of the given largest radius.
    void setPlot(const QStringList& names, int frequencyIndex, AnalysisManager* tree, int kind, double maxRadius,
                 std::shared_ptr<zoral::link::ZoralProxy> proxy);

    // Whether the last request for the plot failed: zoral-analysis refused it, or it could not be
    // asked (the user has been told why). A view without the analysis program asks nothing.
    bool plotRefused() const { return m_plotRefused; }

    // The reply of a plot request: the records split into the opaque and the see-through list,
    // bounds taken, the view reset and drawn again.
    void setRecords(const std::vector<char>& reply);

    // The view's part of the window's saved state: "type", "Max_Radius" and the "Path" child.
    void writeState(ViewState& state) const;
    // Takes kind, radius and frequency from such a state and asks for the plot again; false
    // without a "Path" child (then nothing is asked).
    bool readState(const ViewState& state);

    QString component() const { return m_component; }
    bool linesEnabled() const { return m_linesEnabled; }
    bool transparencyEnabled() const { return m_transparencyEnabled; }
    bool logarithmicScale() const { return m_logarithmicScale; }
    int kind() const { return m_kind; }
    int frequencyIndex() const { return m_frequencyIndex; }
    double maxRadius() const { return m_maxRadius; }
    double zoom() const { return m_zoom; }
    double panX() const { return m_drag.panX; }
    double panY() const { return m_drag.panY; }
    const PlotBounds& bounds() const { return m_bounds; }
    const std::vector<PlotRecord>& opaqueRecords() const { return m_opaque; }
    const std::vector<PlotRecord>& stippledRecords() const { return m_stippled; }
    views::TrackBall::Shoemake& trackball() { return m_trackball; }
    // The prefix of the objects a request makes in zoral-analysis: the usual one unless a name of the
    // analysis program's already starts with it (prefixdelete would take that object too).
    static QString freePrefix(zoral::link::ZoralProxy& proxy);

    static constexpr double kZoomMax = views::ViewZoom::kMaximum, kZoomMin = views::ViewZoom::kMinimum,
                            kPanStep = 0.005;
    static constexpr const char* kPrefix = "SurfaceCurrents1234__";

    // The dialog passes key presses on while it has the focus.
    void handleKeyPress(QKeyEvent* event) { keyPressEvent(event); }

signals:
    void resized();
    // A request for the plot has been answered (plotRefused tells how).
    void plotAnswered();

public slots:
    void zoomAll();
    // Renders the plot off screen at size and saves it (format from the suffix); false, after a
    // message, when it could not.
    bool saveBitmap(const QString& file, const QSize& size);
    bool saveBitmap(const QString& file) { return saveBitmap(file, QSize(512, 512)); }
    void rePlot();
    void setLinesEnabled(int checkState);  // on only for Qt::Checked
    void setComponent(const QString& component);
    void setTransparencyEnabled(int checkState);  // redraws only, asks nothing
    void setLogaritmicScale(bool on);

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
    void applyPlotDefaults();
    void reloadPlot();
    // Reads the run's objects under prefix (set to the shorter form their names need, if any).
    void fetchPlotRecords(QString& prefix);
    void buildDisplayList();
    void drawRecords(const std::vector<PlotRecord>& records, bool seeThrough);
    void drawScene();
    void resetView();

    QStringList m_names;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    AnalysisManager* m_tree = nullptr;
    PlotBounds m_bounds;
    int m_frequencyIndex = 1;
    std::vector<PlotRecord> m_opaque, m_stippled;
    views::TrackBall::Shoemake m_trackball;
    double m_zoom = 1, m_aspect = 1;
    views::ViewDrag m_drag;
    bool m_linesEnabled = true, m_transparencyEnabled = true, m_logarithmicScale = true;
    QString m_component;
    bool m_needsRebuild = true;
    bool m_plotRefused = false;
    int m_kind = SurfaceCurrents;
    double m_maxRadius = 2.0;
    unsigned m_displayList = 0;
};

}  // namespace zoral::analysis

// CurrentPlotWidget.cpp — the 3D result view: the plot request to zoral-analysis, the decoding of
// its records, the display list, the camera, and mouse, wheel and key handling.
#include "CurrentPlotWidget.h"

#include "AnalysisManager.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "ImageFile.h"
#include "LoadedGeometry.h"
#include "LogCategories.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "NumberText.h"
#include "ProgressReport.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QDebug>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QtEndian>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::analysis {

namespace {

// Requests a plot from the analysis program, decodes the answer and draws it with OpenGL.
// reloadPlot finds a free name prefix, fetchPlotRecords creates the plot objects under it and
// sends the command, and setRecords sorts the records and measures them. Painting compiles them
// into a display list when m_needsRebuild is set and then just replays that list. Component, line
// and scale changes need a new request, transparency a new list, and pan, zoom and rotation a
// repaint. The requests run to their end inside the call, and plotAnswered reports that end, good
// or bad.
constexpr double kHalfAngle = 0.39269908169872414;  // pi / 8: a 45 degree field of view
constexpr float kSeeThroughAlpha = 0.9f;

float floatAt(const char* p)
{
    // The bytes are put in the machine's order as an integer first and then copied bit by bit into
    // the float, which avoids reading memory through a pointer of the wrong type.
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Half of the pixels of a see-through face: a one-pixel checkerboard, 32 x 32 bits.
const GLubyte* stipplePattern()
{
    // One bit per pixel: 32 rows of 4 bytes. Alternate rows are shifted by one bit, which makes
    // the checkerboard.
    static GLubyte pattern[128];
    for (int row = 0; row < 32; ++row)
        std::memset(pattern + 4 * row, row % 2 == 0 ? 0xAA : 0x55, 4);
    return pattern;
}

void warn(const QString& text) { zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text); }

// The drawing position of a record: the analysis program's z (the horn axis) to the right.
void vertex(const PlotRecord& r) { glVertex3d(r.z, r.y, r.x); }

}  // namespace

std::vector<PlotRecord> decodePlotRecords(const char* bytes, std::size_t size)
{
    // The division drops an incomplete record at the end. Each record holds six floats from offset
    // 0 and two 32-bit integers at offsets 24 and 28.
    std::vector<PlotRecord> records(size / kPlotRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const char* p = bytes + i * kPlotRecordBytes;
        PlotRecord& r = records[i];
        r.x = floatAt(p);
        r.y = floatAt(p + 4);
        r.z = floatAt(p + 8);
        r.red = floatAt(p + 12);
        r.green = floatAt(p + 16);
        r.blue = floatAt(p + 20);
        r.code = qFromLittleEndian<qint32>(p + 24);
        r.style = qFromLittleEndian<qint32>(p + 28);
    }
    return records;
}

// Gives the box around the points and the sphere about its centre. The radius is the distance to
// the farthest point, not half the box diagonal: for four points at distance 1 on the x and y axes
// it is 1, not 1.41. No records give the default bounds, and a single point gives a radius of 0.
PlotBounds plotBounds(const std::vector<PlotRecord>& records)
{
    PlotBounds b;
    if (records.empty())
        return b;
    std::fill(std::begin(b.min), std::end(b.min), std::numeric_limits<double>::max());
    // The negated maximum is needed because min() of a floating type is the smallest positive
    // value, which would be wrong for negative coordinates.
    std::fill(std::begin(b.max), std::end(b.max), -std::numeric_limits<double>::max());
    for (const PlotRecord& r : records) {
        const double p[3] = {r.x, r.y, r.z};
        for (int k = 0; k < 3; ++k) {
            b.min[k] = std::min(b.min[k], p[k]);
            b.max[k] = std::max(b.max[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k)
        b.centre[k] = b.min[k] + (b.max[k] - b.min[k]) * 0.5;
    double largest = 0;
    // A second pass, since the centre is known only after all points have been seen.
    for (const PlotRecord& r : records) {
        const double dx = r.x - b.centre[0], dy = r.y - b.centre[1], dz = r.z - b.centre[2];
        largest = std::max(largest, dy * dy + dz * dz + dx * dx);
    }
    b.radius = std::sqrt(largest);
    return b;
}

// Expects a radius above 0, as near and far would coincide otherwise. For radius 1 the distance is
// 2.613, near is 1.613 and far 3.613.
PlotCamera plotCamera(double radius, double zoom, double aspect)
{
    PlotCamera c;
    // The bounding sphere just fills the field of view at zoom 1; near and far enclose it.
    c.distance = radius / std::sin(kHalfAngle);
    c.nearPlane = c.distance - radius;
    c.farPlane = c.distance + radius;
    // Half the opening at the near plane, 0.668 for radius 1 and zoom 1. A larger zoom widens the
    // opening, so the scene looks smaller.
    const double e = c.nearPlane * std::tan(kHalfAngle) * zoom;
    // The shorter side keeps the opening e and the longer one is widened, so the sphere fits
    // either way: aspect 2 doubles the width, aspect 0.5 doubles the height.
    if (aspect >= 1) {
        c.left = -e * aspect, c.right = e * aspect, c.bottom = -e, c.top = e;
    } else {
        c.left = -e, c.right = e, c.bottom = -e / aspect, c.top = e / aspect;
    }
    return c;
}

CurrentPlotWidget::CurrentPlotWidget(QWidget* parent) : QOpenGLWidget(parent)
{
    // Display lists, stipple and the fixed-function matrices need a compatibility context.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    // Has to be set before the widget is first shown, since the context is created from it then.
    setFormat(format);
    m_trackball.reset();
    setGeometry(10, 10, 200, 200);
    setFocusPolicy(Qt::StrongFocus);
    update();
    setWindowIcon(QIcon(":/icons/Resources/3d_icon.png"));
    // Done here so that the settings forms can already read the component and line choice.
    applyPlotDefaults();
}

CurrentPlotWidget::~CurrentPlotWidget()
{
    // The list belongs to the view's context, which must be current to delete it. A view that was
    // never shown has neither.
    if (m_displayList != 0 && context()) {
        makeCurrent();
        glDeleteLists(m_displayList, 1);
        doneCurrent();
    }
}

// If no mirror object can be made, both members keep their initial values.
void CurrentPlotWidget::applyPlotDefaults()
{
    // The component and line defaults are those of the analysis program's class, through a mirror
    // object that has no twin.
    if (const ClassBasePtr defaults = zoral::mirrors::createMirror("currents_colour_plot", "", 2)) {
        m_component = geometry::members::itemText(defaults, "component");
        m_linesEnabled = geometry::members::itemText(defaults, "show_lines") == "on";
    }
}

void CurrentPlotWidget::setPlot(const QStringList& names, int frequencyIndex, AnalysisManager* tree, int kind,
                                std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    m_names = names;
    m_frequencyIndex = frequencyIndex;
    m_tree = tree;
    m_kind = kind;
    m_proxy = std::move(proxy);
    // The field inside the horn is best seen from the side, looking into the cut.
    if (kind == FieldInsideHorn)
        m_trackball.setViewAngles(2.12891, 1.02201, 3.4358);
    reloadPlot();
    // A successful request has already reset the view in setRecords; this covers a refused one.
    resetView();
}

// Stores the radius before the request, which reads it, and leaves the viewing angles as they are.
void CurrentPlotWidget::setPlot(const QStringList& names, int frequencyIndex, AnalysisManager* tree, int kind,
                                double maxRadius, std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    m_names = names;
    m_frequencyIndex = frequencyIndex;
    m_tree = tree;
    m_kind = kind;
    m_maxRadius = maxRadius;
    m_proxy = std::move(proxy);
    reloadPlot();
    resetView();
}

// Pan and zoom go back to their start, but the rotation stays.
void CurrentPlotWidget::resetView()
{
    m_drag.panX = m_drag.panY = 0;
    m_zoom = 1;
    update();
}

QString CurrentPlotWidget::freePrefix(zoral::link::ZoralProxy& proxy)
{
    // The list of objects is refreshed first, as the test below looks at that list alone.
    proxy.refreshObjects();
    auto used = [&proxy](const QString& prefix) {
        const std::string p = prefix.toStdString();
        // Any name that merely begins with the prefix counts as taken, because reloadPlot later
        // deletes everything that begins with it.
        for (const auto& [name, type] : proxy.listedObjects())
            if (name.compare(0, p.size(), p) == 0)
                return true;
        return false;
    };
    QString prefix = kPrefix;
    // The counter starts at 1, giving SurfaceCurrents1234_1__, then SurfaceCurrents1234_2__, until
    // no listed name begins with it.
    for (int n = 1; used(prefix); ++n)
        prefix = QString("SurfaceCurrents1234_%1__").arg(n);
    return prefix;
}

void CurrentPlotWidget::reloadPlot()
{
    // Without proxy or tree nothing is asked, plotAnswered is not emitted and m_plotRefused stays
    // as it was. This is the state while the dialog builds its form.
    if (!m_proxy || !m_tree)
        return;
    // Declared outside the try block and passed on by reference, so that the clean-up knows the
    // prefix last in use.
    QString prefix = kPrefix;
    m_plotRefused = true;  // until the records have come
    try {
        prefix = freePrefix(*m_proxy);
        fetchPlotRecords(prefix);
    } catch (const TError& e) {
        warn(e.message);
    } catch (const std::exception& e) {
        warn(QString::fromLocal8Bit(e.what()));
    }
    // The clean-up runs also after a failed request; its own failure is shown, never thrown on
    // into the slot that asked for the plot.
    try {
        m_proxy->deleteObjectsWithPrefix(prefix.toStdString());
        // fetchPlotRecords moves the analysis program to the run's folder; this takes it back to
        // the project's.
        m_proxy->customizeDirectory(m_tree->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        warn(e.message);
    }
    // Sent after failures too; receivers have to ask plotRefused for the outcome.
    emit plotAnswered();
}

void CurrentPlotWidget::fetchPlotRecords(QString& prefix)
{
    m_needsRebuild = true;
    // The old records go first, so a failed request shows an empty view instead of the previous
    // plot.
    m_opaque.clear();
    m_stippled.clear();
    // Every object made here, the analysis object first, goes when this function returns: their
    // twins leave zoral-analysis with them.
    std::vector<ClassBasePtr> kept;
    const QString run = m_names.value(0);
    const QDir folder = m_tree->setup()->projectSubDir(run);
    const QString file = m_tree->setup()->childPath(run, "Geometry");
    qCDebug(logAnalysis) << "Loading " << file;
    // The path comes from the project file: it is read only from inside the run's own folder.
    const QString inside = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // The path was cleaned of ".." before the comparison. The added slash keeps out neighbours:
    // without it a folder ending in run1 would also accept a file in run10.
    if (file.isEmpty() || !inside.startsWith(QDir::cleanPath(folder.absolutePath()) + "/"))
        throw TError(tr("The geometry of the analysis \"%1\" is not stored in its folder.").arg(run));
    const std::string objects = inside.toLocal8Bit().toStdString();
    // The prefix may change here. As it is the caller's variable, the clean-up deletes under the
    // name really used.
    prefix = m_proxy->prefixFitting(prefix, objects);
    m_proxy->readFilesWithPrefix(objects, prefix.toStdString());

    // Looks for the analysis among the objects just read, so the read has to come first.
    LoadedGeometry loaded(parentWidget(), prefix, m_proxy);
    const ClassBasePtr analysisObject = loaded.findAnalysis(m_names.value(1));
    if (!analysisObject) {
        warn(tr("Could not locate the analysis settings."));
        // Leaves m_plotRefused set, so the caller counts this as a refused plot.
        return;
    }
    kept.push_back(analysisObject);

    // Names each object under the prefix, which is how the clean-up finds it, and adds it to the
    // kept list, from which it is written below.
    auto make = [&](const char* type, const QString& suffix) {
        const ClassBasePtr o = zoral::link::ZoralProxy::createAnalysisObject(type, (prefix + suffix).toStdString(), 0);
        if (!o)
            throw TError(tr("The analysis program cannot make the plot objects."));
        kept.push_back(o);
        return o;
    };
    // The object the command is addressed to; the plots themselves are passed as its arguments.
    const ClassBasePtr settings = make("plot_settings", "_plotsettings");
    ClassBasePtr plot, geometryPlot;
    const QString onOff = m_linesEnabled ? "on" : "off", scale = m_logarithmicScale ? "db" : "linear";
    switch (m_kind) {
    case SurfaceCurrents:
        plot = make("currents_colour_plot", "_currents_colour_plot");
        setReferencesAt(plot, "current_objects", {analysisObject});
        setIntegerAt(plot, "frequency_index", m_frequencyIndex);
        geometry::members::member(plot, "component").item.setCurrent(m_component);
        geometry::members::member(plot, "show_lines").item.setCurrent(onOff);
        geometry::members::member(plot, "scale_type").item.setCurrent(scale);
        geometryPlot = make("horn_section_plot", "_geometry_plot");
        break;
    case RadiationPattern3D:
        plot = make("radiation_pattern_3d", "_radiation_pattern_3d");
        setIntegerAt(plot, "frequency_index", m_frequencyIndex);
        geometry::members::unitOf(plot, "max_radius").setValue(m_maxRadius);
        setReferencesAt(plot, "source_names", {analysisObject});
        geometryPlot = make("horn_section_plot", "_geometry_plot");
        break;
    case FieldInsideHorn:
        plot = make("mode_matching_field_plot", "_field_inside");
        setIntegerAt(plot, "frequency_index", m_frequencyIndex);
        setReferencesAt(plot, "source_names", {analysisObject});
        geometry::members::member(plot, "show_lines").item.setCurrent(onOff);
        geometry::members::member(plot, "scale_type").item.setCurrent(scale);
        break;
    default:
        break;
    }
    if (geometryPlot) {
        // Draws the horn that the analysis refers to, alongside the result. The field inside the
        // horn has no such second plot.
        setReferencesAt(geometryPlot, "horn_section_names", {referenceAt(analysisObject, "horn")});
        geometry::members::member(geometryPlot, "plot_selection")
            .item.setCurrent(QString(m_kind == SurfaceCurrents ? "horn_interior" : "everything"));
    }
    // The objects are named as they were made: a name already taken got a counter.
    QString list = "plot_objects:sequence(%1)";
    // With both plots the argument reads plot_objects:sequence(ref(A),ref(B)), where A and B are
    // the objects' names.
    if (plot)
        list = list.arg("ref(" + QString::fromStdString(plot->name()) + ")" +
                        (geometryPlot ? ",ref(" + QString::fromStdString(geometryPlot->name()) + ")" : QString()));
    // The command refers to the objects by name, so they have to be written before it is sent.
    m_proxy->writeObjects(kept);

    qCDebug(logAnalysis) << "Setting working dir to: " << folder.path();
    m_proxy->customizeDirectory(folder.absolutePath().toLocal8Bit().toStdString());
    const QString command =
        "command object " + QString::fromStdString(settings->name()) + " get_ogl_plot  (" + list + ")";
    ProgressReport progress;
    // A request that does not go through leaves the view empty and m_plotRefused set.
    if (!progress.attachChannel(command, true, m_proxy->channel()))
        return;
    const std::vector<char> reply = progress.reply();
    setRecords(reply);
    // Cleared last, after the records have been taken over, so that an exception on the way still
    // counts as a refusal.
    m_plotRefused = false;
}

void CurrentPlotWidget::setRecords(const std::vector<char>& reply)
{
    const std::vector<PlotRecord> records = decodePlotRecords(reply.data(), reply.size());
    m_opaque.clear();
    m_stippled.clear();
    // Each list keeps the order of arrival. drawRecords depends on it, because a line or face is a
    // run of neighbouring records.
    for (const PlotRecord& r : records)
        (r.style == kSeeThrough ? m_stippled : m_opaque).push_back(r);
    // Measured over both lists together, so switching transparency does not move the camera.
    m_bounds = plotBounds(records);
    m_needsRebuild = true;
    resetView();
}

void CurrentPlotWidget::writeState(ViewState& state) const
{
    if (m_kind == SurfaceCurrents) {
        state.set("type", "surfacecurrents");
    } else if (m_kind == RadiationPattern3D) {
        state.set("type", "radiationpattern3d");
        state.set("Max_Radius", kavro::shortestNumberText(m_maxRadius));
    } else {
        // A type of its own, so that the window reads back as what it showed.
        state.set("type", "fieldinsidehorn");
    }
    state.add("Path").set("frequency", m_frequencyIndex);
}

bool CurrentPlotWidget::readState(const ViewState& state)
{
    const ViewState* path = state.child("Path");
    // A missing type means surface currents, while an unknown one leaves the current kind in
    // place.
    const QString type = state.value("type", "surfacecurrents");
    if (type == "surfacecurrents") {
        m_kind = SurfaceCurrents;
    } else if (type == "radiationpattern3d") {
        m_kind = RadiationPattern3D;
        m_maxRadius = state.value("Max_Radius", "2.0").toDouble();
    } else if (type == "fieldinsidehorn") {
        m_kind = FieldInsideHorn;
    }
    // Without a path there is no frequency to ask for, and the present drawing stays.
    if (!path)
        return false;
    m_frequencyIndex = path->value("frequency", "1").toInt();
    reloadPlot();
    resetView();
    return true;
}

void CurrentPlotWidget::zoomAll() { resetView(); }

// For settings that the analysis program applies itself. A successful answer also resets pan and
// zoom, through setRecords.
void CurrentPlotWidget::rePlot()
{
    m_needsRebuild = true;
    reloadPlot();
    update();
}

void CurrentPlotWidget::setLinesEnabled(int checkState)
{
    // A check box sends its state as a number; a partly checked box counts as off.
    m_linesEnabled = checkState == Qt::Checked;
    rePlot();
}

void CurrentPlotWidget::setComponent(const QString& component)
{
    m_component = component;
    rePlot();
}

void CurrentPlotWidget::setTransparencyEnabled(int checkState)
{
    m_transparencyEnabled = checkState == Qt::Checked;
    // The stipple choice is fixed when the list is compiled, so the list has to be rebuilt, but
    // the records can stay.
    m_needsRebuild = true;
    update();
}

void CurrentPlotWidget::setLogaritmicScale(bool on)
{
    m_logarithmicScale = on;
    rePlot();
}

void CurrentPlotWidget::initializeGL()
{
    glClearColor(1, 1, 1, 0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    // Qt calls this method again when the view gets a new context, for which the old list does not
    // exist; hence the new list and the rebuild.
    m_displayList = glGenLists(1);
    m_needsRebuild = true;
}

void CurrentPlotWidget::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    // A view of no height has no aspect: take it as square rather than divide by zero.
    m_aspect = h != 0 ? static_cast<double>(w) / h : 1.0;
    // saveBitmap also comes through here with the bitmap's size. The dialog works from the
    // widget's own size, so its boxes do not pick up the bitmap's.
    emit resized();
}

void CurrentPlotWidget::paintGL()
{
    if (m_needsRebuild) {
        buildDisplayList();
        // Cleared even if the list could not be built, so the warning does not come back with
        // every repaint.
        m_needsRebuild = false;
    }
    drawScene();
}

void CurrentPlotWidget::drawScene()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without records there is no sphere to look at, and near = far would be an invalid frustum.
    if (m_bounds.radius <= 0 || m_displayList == 0)
        return;
    const PlotCamera c = plotCamera(m_bounds.radius, m_zoom, m_aspect);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(c.left, c.right, c.bottom, c.top, c.nearPlane, c.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    const double shift = c.distance * std::tan(kHalfAngle);  // a pan of 1 moves by half the view
    // The matrix calls take effect on the points in reverse: the scene's centre moves to the
    // origin, is rotated there, and is then panned and pushed back to the camera distance. Another
    // order would rotate about the wrong point.
    glTranslated(m_drag.panX * shift, m_drag.panY * shift, -c.distance);
    glMultMatrixd(m_trackball.rotationMatrix().data());
    // The centre is given as z, y, x because vertex() swaps x and z in the same way.
    glTranslated(-m_bounds.centre[2], -m_bounds.centre[1], -m_bounds.centre[0]);
    glCallList(m_displayList);
    glPopMatrix();
}

void CurrentPlotWidget::buildDisplayList()
{
    if (m_displayList == 0) {
        warn(tr("Failed to initialize OpenGL display!"));
        return;
    }
    // GL_COMPILE stores the calls without drawing; drawScene replays them.
    glNewList(m_displayList, GL_COMPILE);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Opaque records come first and the see-through ones over them. With transparency off the
    // latter are drawn as full faces.
    drawRecords(m_opaque, false);
    if (m_transparencyEnabled)
        glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(stipplePattern());
    drawRecords(m_stippled, true);
    if (m_transparencyEnabled)
        glDisable(GL_POLYGON_STIPPLE);
    glEndList();
}

// Walks through runs of records: a start code followed by its points or corners. A record that
// belongs to no run is skipped.
void CurrentPlotWidget::drawRecords(const std::vector<PlotRecord>& records, bool seeThrough)
{
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlotRecord& r = records[i];
        if (r.code == kLineStart) {
            // Lines start black; with smooth shading the first segment blends into the next colour.
            glColor3d(0, 0, 0);
            glBegin(GL_LINE_STRIP);
            vertex(r);
            std::size_t j = i + 1;
            for (; j < n && records[j].code == kLinePoint; ++j) {
                glColor3f(records[j].red, records[j].green, records[j].blue);
                vertex(records[j]);
            }
            glEnd();
            // The loop adds one itself. For a line starting at 4 with points 5 and 6, j ends at 7,
            // i becomes 6 and the next round begins at 7.
            i = j - 1;
        } else if (r.code == kFaceStart) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes faces slightly back in depth, so that lines lying on them are not hidden in
            // patches.
            glPolygonOffset(1.0f, 1.0f);
            std::size_t end = i;
            // Finds the last corner of the face: a start at 10 with corners 11 to 13 gives 13,
            // which is i + 3 and therefore four corners.
            while (end + 1 < n && records[end + 1].code == kFaceCorner)
                ++end;
            // Only four-cornered faces are drawn; a face of another count is passed over.
            if (end == i + 3) {
                glBegin(GL_QUADS);
                for (std::size_t k = i; k <= end; ++k) {
                    if (seeThrough)
                        glColor4f(records[k].red, records[k].green, records[k].blue, kSeeThroughAlpha);
                    else
                        glColor3f(records[k].red, records[k].green, records[k].blue);
                    vertex(records[k]);
                }
                glEnd();
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            i = end;
        }
    }
}

// Draws the scene once more into a buffer of the bitmap's size, reads it back and writes the file.
// The view's own size and framebuffer are restored before the file is written, so a failed write
// does not affect the view.
bool CurrentPlotWidget::saveBitmap(const QString& file, const QSize& size)
{
    m_needsRebuild = true;
    makeCurrent();
    std::unique_ptr<QOpenGLFramebufferObject> buffer;
    if (context() && size.isValid()) {
        glEnable(GL_DEPTH_TEST);
        QOpenGLFramebufferObjectFormat format;
        // The depth test needs a depth buffer; without this attachment hidden faces would be drawn
        // over nearer ones.
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        buffer = std::make_unique<QOpenGLFramebufferObject>(size, format);
    }
    // There is no buffer if the view has no context or the size is negative, and an invalid one if
    // the driver refuses it, for example as too large.
    if (!buffer || !buffer->isValid()) {
        doneCurrent();
        warn(tr("Failed to export to bitmap.\n\nPlease try with a smaller bitmap."));
        return false;
    }
    // The buffer lives in the view's own context: the display list is used as it is.
    buffer->bind();
    glClearColor(1, 1, 1, 0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    // Sets viewport and aspect for the bitmap; the second resizeGL call below puts back those of
    // the view.
    resizeGL(size.width(), size.height());
    paintGL();
    // Read as stored, alpha unpremultiplied: the background stays white where nothing is drawn.
    QImage image(size, QImage::Format_RGBA8888);
    // Rows of 4-byte pixels always end on a multiple of 4, which matches the row layout of the
    // image.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // OpenGL delivers the bottom row first, while an image starts at the top.
    image = image.mirrored();
    buffer->release();
    // Deleted while the context is still current, as its OpenGL objects belong to that context.
    buffer.reset();
    makeCurrent();  // the view's own framebuffer again
    const qreal ratio = devicePixelRatioF();
    // The viewport counts device pixels: a widget 200 wide at a ratio of 1.5 needs 300.
    resizeGL(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    m_needsRebuild = true;
    doneCurrent();
    update();
    if (QString error; !widgets::saveImageFile(image, file, error)) {
        warn(tr("Could not write the bitmap to %1.").arg(file) + "\n" + error);
        return false;
    }
    return true;
}

void CurrentPlotWidget::mousePressEvent(QMouseEvent* event) { m_drag.press(*event, size(), m_trackball); }

void CurrentPlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The zoom goes along with the pan step, and the call changes the drag state and trackball
    // that drawScene reads at the next repaint.
    m_drag.move(*event, size(), m_trackball, kPanStep, m_zoom);
    update();
}

void CurrentPlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(*event, size(), m_trackball);
    update();
}

void CurrentPlotWidget::wheelEvent(QWheelEvent* event)
{
    m_zoom = ViewZoom::afterWheel(m_zoom, *event);  // a forward turn shows more of the scene
    update();
}

void CurrentPlotWidget::keyPressEvent(QKeyEvent* event)
{
    // A key that does not zoom yields no value, and the zoom stays as it is.
    if (const std::optional<double> zoom = ViewZoom::afterKey(m_zoom, *event))
        m_zoom = *zoom;
    else
        event->ignore();  // on to the parent
    update();
}

}  // namespace zoral::analysis

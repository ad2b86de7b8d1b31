// combined_horn_plot.cpp — COMBINED_HORN_SECTION_PLOT: the horn drawn as surfaces of revolution and
// outlines through the plot sink; its meshes are kept until the horn or the plot settings change.
#include <algorithm>
#include <cmath>
#include <new>

#include "class/coor_sys/coor_sys.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

namespace {

// Draws a combined horn through the plot sink, as bands of faces and as outlines, from meshes kept
// between calls. COMBINED_HORN_SECTION_PLOT compares the request with a single cache entry, has
// build_meshes refill it when something differs, and feeds the cached nodes to a PlotWriter. The
// writer collects points in the horn's own frame and moves them to the global frame just before a
// buffer is sent. Faces have to be flushed before the lines begin, because the sink's colour and
// line mode change in between.
constexpr int kAngles = 64;               // steps of a full turn in a band of faces and in a ring
constexpr std::size_t kFaceRoom = 1000;   // faces per buffer sent
constexpr std::size_t kPointRoom = 1000;  // points per buffer sent

// What the last plot computed, and for which horn, settings and object times.
struct PlotCache {
    // True only after a build that ran to its end, so a failed one is tried again by the next
    // plot.
    bool valid = false;
    int instance = 0, selection = 0, accuracy = 0, time = 0;
    InteriorMesh interior;
    double start_z = 0.0;  // -L: the input end
    std::vector<WallPoint> staircase;
    HORN_EXTERIOR_MESH wall, reflector;
};
PlotCache& cache()
{
    // One entry serves the whole program, so drawing two horns in turn computes the meshes each
    // time.
    static PlotCache c;
    return c;
}
int g_mesh_builds = 0;

// The newest internal time of the horn and of every object it references.
int horn_time(int number)
{
    int own = 0, references = 0, st = 0;
    OM_GET_TIMES(number, own, references, st);
    // Taking the larger value makes an edit to a listed section count as a change of the horn: own
    // 12 and references 15 give 15. A failed query gives -1.
    return st == 0 ? std::max(own, references) : -1;
}

bool build_meshes(int instance, int selection, int accuracy_index, PlotCache& c, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_PLOT";
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const COMBINED_HORN_RECORD& r = *rec.combined;
    // Counted at the start, so a build that fails counts too.
    ++g_mesh_builds;
    // Everything is emptied first because the drawing code shows whatever the entry holds; a part
    // the new selection leaves out would otherwise appear with its earlier shape.
    c.interior = InteriorMesh{};
    c.staircase.clear();
    c.wall = HORN_EXTERIOR_MESH{};
    c.reflector = HORN_EXTERIOR_MESH{};
    c.start_z = 0.0;
    int st = 0;
    double aperture_radius = 0.0;
    // Selection 3 is the reflector without the horn itself. The others draw the interior, 2 adds
    // the wall, and 4 adds both wall and reflector.
    if (selection != 3 && !r.sections.empty()) {
        const double length = COMBINED_HORN_SECTION_LENGTH(instance, st);
        if (st != 0) {
            fail_object(status, rec.number, routine, "Not able to get horn section length.");
            return false;
        }
        // The aperture lies at z = 0 and the horn extends towards negative z.
        c.start_z = -length;
        if (std::abs(length) > 0) {  // sections without length draw no interior
            int modules = 0;
            // Accuracy is scaled by the length so that their product stays at 100 times the index:
            // a length of 0.5 with index 2 gives 400, a length of 1 gives 200.
            COMBINED_HORN_SECTION_INTERIOR_MESH(instance, 1.0, 100.0 * accuracy_index / std::abs(length), modules,
                                                c.interior, st);
            int segments = 0;
            if (st == 0 && modules > 0)
                INTERIOR_ZRHO_POLYLINE(c.start_z, modules, c.interior, segments, c.staircase, st);
            if (st != 0) {
                fail_object(status, rec.number, routine, "Not able to compute a mesh of this horn.");
                return false;
            }
            if (modules > 0)
                aperture_radius = c.interior(3, modules);
        }
    }
    // start_z is still 0 when no interior length was found. Accuracy then becomes 0, which avoids
    // the division and skips the wall, as there is no aperture rim for it to start from.
    const double accuracy = c.start_z != 0.0 ? 100.0 * accuracy_index / std::abs(c.start_z) : 0.0;
    if ((selection == 2 || selection == 4) && r.exterior != 0 && accuracy > 0) {
        COMBINED_HORN_SECTION_EXTERIOR_MESH(instance, 1.0, accuracy, {0.0, aperture_radius}, true, 1, c.wall, st);
        if (st != 0) {
            fail_object(status, rec.number, routine, "Not able to compute an exterior mesh of this horn.");
            return false;
        }
    }
    if ((selection == 3 || selection == 4) && r.reflector != 0) {
        SectionRef part;
        if (!referenced_part(r.reflector, 4, routine, rec.number, part, status))
            return false;
        const double size = CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(part.instance, st);
        // The reflector is scaled by its own size, as it may be drawn without any horn length.
        // Mode 2 builds no wall, so the rim is a mere placeholder, and geometry_only lets a
        // reflector without a wall pass. A size of 0 leaves the reflector mesh empty.
        if (st == 0 && size > 0)
            COMBINED_HORN_SECTION_EXTERIOR_MESH(instance, 1.0, 100.0 * accuracy_index / size, {0.0, 0.0}, true, 2,
                                                c.reflector, st);
        if (st != 0) {
            fail_object(status, rec.number, routine, "Not able to compute the mesh of the reflector " + part.name);
            return false;
        }
    }
    return true;
}

// Sends buffers through the sink, placing every point in the global frame first.
class PlotWriter {
public:
    PlotWriter(HornPlotSink& sink, bool placed, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z)
        : m_sink(sink), m_placed(placed), m_o(o), m_x(x), m_y(y), m_z(z)
    {
        for (int k = 0; k <= kAngles; ++k) {
            // The remainder makes entry 64 use angle 0 again rather than a rounded full turn, so
            // the last point of a circle equals the first exactly.
            const double t = 2.0 * std::acos(-1.0) * (k % kAngles) / kAngles;
            m_cos[k] = std::cos(t);
            m_sin[k] = std::sin(t);
        }
    }
    // Once this is true the drawing and sending methods do nothing more, so callers need not test
    // between curves. A requested break leaves status() at 0 and the plot ends as a success; a
    // sink error does not.
    bool stopped() const { return m_stopped || m_status != 0; }
    int status() const { return m_status; }

    // 64 quadrilaterals between the circles of (z1, rho1) and (z2, rho2).
    void band(double z1, double rho1, double z2, double rho2)
    {
        if (stopped())
            return;
        // A band adds 64 faces of four points each, so the buffer is sent once it holds more than
        // 1000 - 64 = 936. Fifteen bands make 960 faces, and the sixteenth sends them before
        // adding its own.
        if (m_faces.size() / 4 > kFaceRoom - kAngles)
            send_faces();
        for (int k = 0; k < kAngles; ++k) {
            m_faces.push_back({rho1 * m_cos[k], rho1 * m_sin[k], z1});
            m_faces.push_back({rho1 * m_cos[k + 1], rho1 * m_sin[k + 1], z1});
            m_faces.push_back({rho2 * m_cos[k + 1], rho2 * m_sin[k + 1], z2});
            m_faces.push_back({rho2 * m_cos[k], rho2 * m_sin[k], z2});
        }
    }
    void send_faces()
    {
        if (stopped() || m_faces.empty())
            return;
        place(m_faces);
        m_sink.faces(m_faces, m_status);
        m_faces.clear();
        check_break();
    }
    // A closed circle of 65 points at z.
    void ring(double z, double rho)
    {
        if (stopped())
            return;
        // A ring needs 65 places, so the buffer is sent when more than 935 points are waiting. A
        // ring is therefore not split over two buffers.
        if (m_points.size() > kPointRoom - kAngles - 1)
            send_points();
        for (int k = 0; k <= kAngles; ++k)
            add_point({rho * m_cos[k], rho * m_sin[k], z}, k == 0);
    }
    // A polyline in the half plane whose radius runs along direction (dx, dy).
    void polyline(const std::vector<WallPoint>& p, double dx, double dy)
    {
        for (std::size_t i = 0; i < p.size() && !stopped(); ++i) {
            // A polyline, unlike a ring, may be split. The point after the flush keeps code 2, as
            // it is not the first of its curve.
            if (m_points.size() >= kPointRoom)
                send_points();
            add_point({p[i].rho * dx, p[i].rho * dy, p[i].z}, i == 0);
        }
    }
    void send_points()
    {
        if (stopped() || m_points.empty())
            return;
        place(m_points);
        m_sink.points(m_points, m_codes, m_status);
        m_points.clear();
        m_codes.clear();
        check_break();
    }

private:
    void add_point(const PlotPoint& p, bool first)
    {
        m_points.push_back(p);
        // Code 3 opens a curve and 2 continues it, which keeps separate curves in one buffer
        // apart. m_codes must stay as long as m_points, so the two are filled and cleared
        // together.
        m_codes.push_back(first ? 3 : 2);
    }
    void place(std::vector<PlotPoint>& buffer) const
    {
        if (!m_placed)
            return;
        for (PlotPoint& p : buffer) {
            PlotPoint q{};
            // Each new coordinate needs all three old ones, hence the separate q. With origin (0,
            // 0, 5) and unit axes the point (1, 2, 3) becomes (1, 2, 8).
            for (int i = 0; i < 3; ++i)
                q[i] = m_o[i] + p[0] * m_x[i] + p[1] * m_y[i] + p[2] * m_z[i];
            p = q;
        }
    }
    void check_break()
    {
        // An error from sending is kept; polling for a break now could overwrite it.
        if (m_status != 0)
            return;
        m_sink.check_break(m_status);
        if (m_sink.break_requested())
            m_stopped = true;
    }

    HornPlotSink& m_sink;
    bool m_placed;
    Vec3 m_o, m_x, m_y, m_z;
    double m_cos[kAngles + 1]{}, m_sin[kAngles + 1]{};
    std::vector<PlotPoint> m_faces, m_points;
    std::vector<int> m_codes;
    int m_status = 0;
    bool m_stopped = false;
};

std::vector<WallPoint> nodes_of(const HORN_EXTERIOR_MESH& m)
{
    std::vector<WallPoint> p;
    if (m.n_segments() < 1)
        return p;
    for (std::size_t k = 0; k < m.z.size() && k < m.rho.size(); ++k)
        p.push_back({m.z[k], m.rho[k]});
    return p;
}

void bands(PlotWriter& w, const std::vector<WallPoint>& p)
{
    // Starts at the second node, so an empty list or a single node draws nothing.
    for (std::size_t i = 1; i < p.size(); ++i)
        w.band(p[i - 1].z, p[i - 1].rho, p[i].z, p[i].rho);
}

}  // namespace

int combined_horn_plot_mesh_builds() { return g_mesh_builds; }

void COMBINED_HORN_SECTION_PLOT(int instance, int selection, int upper_lower, int accuracy, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_PLOT";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    PlotCache& c = cache();
    const int time = horn_time(rec.number);
    if (!c.valid || c.instance != instance || c.selection != selection || c.accuracy != accuracy || c.time != time) {
        // Cleared before the build because the entry is overwritten in place. A failure halfway
        // would otherwise leave partial meshes under a key that still matches.
        c.valid = false;
        bool built = false;
        try {
            built = build_meshes(instance, selection, accuracy, c, status);
        } catch (const std::bad_alloc&) {
            fail_object(status, rec.number, routine, "Insufficient memory");
        }
        if (!built) {
            status = 1;
            return;
        }
        c.valid = true;
        c.instance = instance;
        c.selection = selection;
        c.accuracy = accuracy;
        c.time = time;
    }

    Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const int coor_sys = rec.combined->coor_sys;
    int st = 0;
    // Looked up on each plot, also when the meshes are reused: they are stored in the horn's frame
    // and do not contain the placement.
    COOR_GLOBAL(coor_sys, o, x, y, z, st);
    if (st != 0)
        return fail_object(status, rec.number, routine, "Invalid coordinate system");

    HornPlotSink& sink = horn_plot_sink();
    sink.colour_index(0);
    sink.label({0.0, 0.0, 0.0}, rec.number);  // at the global origin, not placed
    const std::vector<WallPoint> wall = nodes_of(c.wall), reflector = nodes_of(c.reflector);
    const int modules = c.interior.modules();
    const bool surface = sink.ogl_mode();
    try {
        PlotWriter w(sink, coor_sys != 0, o, x, y, z);
        if (surface) {
            sink.line_codes(true);
            sink.colour_index(6);
            bands(w, c.staircase);
            bands(w, wall);
            bands(w, reflector);
            w.send_faces();
        }
        if (!w.stopped()) {
            sink.line_codes(false);
            sink.colour_index(0);
            // The rings outline the two openings, the input end at start_z and the aperture at 0.
            // They need a first and a last module, hence the test.
            if (surface && modules > 0) {
                w.ring(c.start_z, c.interior(1, 1));
                w.ring(0.0, c.interior(3, modules));
            }
            // Radius along +y, -y, +x, -x in turn: all four for surfaces, one or two for lines.
            const double directions[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
            // For lines, upper_lower 2 draws the +y and -y halves, and any other value draws +y
            // alone.
            const int passes = surface ? 4 : upper_lower == 2 ? 2 : 1;
            for (int d = 0; d < passes; ++d) {
                w.polyline(c.staircase, directions[d][0], directions[d][1]);
                w.polyline(wall, directions[d][0], directions[d][1]);
                w.polyline(reflector, directions[d][0], directions[d][1]);
            }
            // Sends what is left in the last, partly filled buffer.
            w.send_points();
        }
        if (w.status() != 0)
            return fail_object(status, rec.number, routine, "Not able to send the plot of this horn.");
    } catch (const std::bad_alloc&) {
        return fail_object(status, rec.number, routine, "Insufficient memory");
    }
}

}  // namespace zoral

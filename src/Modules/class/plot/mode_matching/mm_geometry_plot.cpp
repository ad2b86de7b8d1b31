// mm_geometry_plot.cpp — COR_HORN_MODE_MATCHING_PLOT: the horn of an analysis as polylines of its
// longitudinal cross-section, meshed as the analysis meshes it and kept until anything changes.
#include <algorithm>
#include <cmath>
#include <new>

#include "class/coor_sys/coor_sys.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/plot_output.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Draws the longitudinal section of a horn by walking its mesh module by module and sending the
// points in blocks. The entry point checks the object, refreshes a one-entry cache through rebuild
// when its key differs, and feeds radius and z pairs to a ProfileWriter. The writer places them in
// space and sends them on each flush. The line code set has to be selected before the first flush,
// because the codes are looked up there, and it goes back to the default on every way out after
// that.
constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_PLOT";
constexpr std::size_t kRoom = 1000;

// Holds one horn only, so drawing two horns in turn meshes again each time. object, time and
// interior_only form the key; object is 0 while the contents must not be reused.
struct GeometryCache {
    int object = 0, time = -1;
    bool interior_only = false;
    int coor_sys = 0;
    Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    InteriorMesh mesh;
    // Minus the horn's length: the profile starts at negative z and runs up towards z = 0.
    double start_z = 0.0;
    HORN_EXTERIOR_MESH wall, reflector;
};
GeometryCache& cache()
{
    static GeometryCache c;
    return c;
}
int g_builds = 0;

// Fills c in place, so a failure halfway leaves old and new contents mixed. The caller therefore
// clears the key first and sets it only after true.
bool rebuild(int object, int instance, bool interior_only, GeometryCache& c, int& status)
{
    SOURCE_RECORD* source = source_record_at(instance);
    MODE_MATCHING_RECORD* mm = mode_matching_record(instance);
    COR_HORN_MM_RUN* run = cor_horn_mm_run(instance);
    if (!source || !mm || !run) {
        fail_object(status, object, kRoutine, "Illegal class", true);
        return false;
    }
    // Counted before the steps that can fail, so an unsuccessful attempt counts too.
    ++g_builds;
    int st = 0;
    const double lambda_min = WAVELEN_MIN_VAL(source->frequency, st);
    c.coor_sys = HORN_SECTION_COOR_SYS(mm->horn, st);
    if (st != 0) {
        fail_object(status, object, kRoutine, "Invalid coordinate system");
        return false;
    }
    COOR_GLOBAL(c.coor_sys, c.o, c.x, c.y, c.z, st);
    if (st != 0) {
        fail_object(status, object, kRoutine, "Invalid coordinate system");
        return false;
    }
    int modules = 0;
    HORN_SECTION_INTERIOR_MESH(mm->horn, lambda_min, mm->segmentation_accuracy, modules, c.mesh, st);
    if (st == 0)
        c.start_z = -HORN_SECTION_LENGTH(mm->horn, st);
    if (st != 0) {
        fail_object(status, object, kRoutine, "Not able to compute a mesh of this horn.");
        return false;
    }
    // The cache entry is reused, so without this reset a wall of the previous horn would be drawn
    // when the branch below is skipped.
    c.wall = HORN_EXTERIOR_MESH{};
    c.reflector = HORN_EXTERIOR_MESH{};
    // Values 2 and 3 both mesh the outer wall and 3 adds the reflector. modules > 0 guards the
    // 1-based read of the last module's end radius, where the exterior starts.
    if (!interior_only && (run->exterior_analysis == 2 || run->exterior_analysis == 3) && modules > 0) {
        const WallPoint rim{0.0, c.mesh(3, modules)};
        HORN_SECTION_EXTERIOR_MESH(mm->horn, lambda_min, run->exterior_segmentation_accuracy, rim, true, 1, c.wall, st);
        if (st == 0 && run->exterior_analysis == 3)
            HORN_SECTION_EXTERIOR_MESH(mm->horn, lambda_min, run->exterior_segmentation_accuracy, rim, true, 2,
                                       c.reflector, st);
        if (st != 0) {
            fail_object(status, object, kRoutine, "Not able to compute an exterior mesh of this horn.");
            return false;
        }
    }
    return true;
}

class ProfileWriter {
public:
    ProfileWriter(const GeometryCache& c, std::optional<double> angle) : m_c(c), m_angle(angle) {}
    void add(double r, double z, bool first)
    {
        m_points.push_back({0.0, r, z});
        m_codes.push_back(first ? 3 : 2);
    }
    std::size_t size() const { return m_points.size(); }
    // False when the drawing ends here (a failed send, or a break).
    bool flush(int& status)
    {
        if (m_points.empty())
            return true;
        for (Vec3& p : m_points) {
            // Without an angle the profile stays at x = 0 as (0, r, z). An angle of pi/2 gives the
            // same plane, and 0 puts the radius along x.
            if (m_angle)
                p = {p[1] * std::cos(*m_angle), p[1] * std::sin(*m_angle), p[2]};
            if (m_c.coor_sys != 0) {
                Vec3 q{};
                VEC3_TRANSFORM(m_c.o, m_c.x, m_c.y, m_c.z, 4, p, q);
                p = q;
            }
        }
        // The profile's codes follow the set in use (the ogl form draws it in the alternate set).
        const PLOT_OUTPUT_STATE& s = plot_output_state();
        // add() stores 3 for the start of a polyline and 2 for a continuation; both are replaced
        // only now by the set in use.
        for (int& code : m_codes)
            code = code == 3 ? s.first_code : s.middle_code;
        POINTS_3D_PLOT(m_points, m_codes, status);
        m_points.clear();
        m_codes.clear();
        if (status != 0)
            return false;
        int st = 0;
        PLOT_CHECK_BREAK(st);
        return !plot_break_requested();
    }

private:
    const GeometryCache& m_c;
    std::optional<double> m_angle;
    std::vector<Vec3> m_points;
    std::vector<int> m_codes;
};

}  // namespace

int cor_horn_geometry_mesh_builds() { return g_builds; }

void COR_HORN_MODE_MATCHING_PLOT(int object, bool upper, bool mirror, int& status, std::optional<double> angle,
                                 bool interior_only)
{
    status = 0;
    int instance = 0, st = 0;
    OM_GET_INSTANCE(object, instance, st);
    // The instance must be this object's own source record: other families number theirs alike.
    const SOURCE_RECORD* source = st == 0 ? source_record_at(instance) : nullptr;
    if (!source || source->number != object || !cor_horn_mm_run(instance))
        return fail_object(status, object, kRoutine, "Illegal class", true);
    int own = 0, references = 0;
    OM_GET_TIMES(object, own, references, st);
    const int time = std::max(own, references);
    GeometryCache& c = cache();
    if (c.object != object || c.time != time || c.interior_only != interior_only) {
        // Dropped before rebuilding, so that an error or an exception cannot leave a key that
        // matches half-filled contents.
        c.object = 0;
        try {
            if (!rebuild(object, instance, interior_only, c, status))
                return;
        } catch (const std::bad_alloc&) {
            return fail_object(status, object, kRoutine, "Insufficient memory");
        }
        c.object = object;
        c.time = time;
        c.interior_only = interior_only;
    }

    plot_output_state().colour_index = 0;
    LABEL_3D_PLOT({0.0, 0.0, 0.0}, object);
    if (plot_request_flags().ogl)
        PLOT_LINE_CODES_ALT();
    else
        PLOT_LINE_CODES_DEFAULT();
    // A destructor does this because the drawing below has several early returns.
    struct Restore {
        ~Restore() { PLOT_LINE_CODES_DEFAULT(); }
    } restore;

    ProfileWriter w(c, angle);
    const int n = c.mesh.modules();
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !upper) || (pass == 1 && !mirror))
            continue;
        const double s = pass == 0 ? 1.0 : -1.0;
        double z = c.start_z;
        for (int i = 1; i <= n; ++i) {
            const double r1 = c.mesh(1, i), rc = c.mesh(2, i), r2 = c.mesh(3, i);
            const double L = c.mesh(4, i), d1 = c.mesh(5, i), d2 = c.mesh(6, i);
            // With z = -10, r1 = 5, rc = 8, r2 = 4, L = 2, d1 = 1 and d2 = 3 the points are
            // (5,-10), (5,-9), (5,-7), (8,-7), (8,-9), (4,-9), (4,-6). z advances by d1 + d2 = 4;
            // the stub length L does not count.
            w.add(s * r1, z, i == 1);
            if (d1 > 0) {
                z += d1;
                w.add(s * r1, z, false);
            }
            if (L <= 0) {
                w.add(s * r2, z, false);
            } else if (r2 <= r1) {  // the stub opens forward
                w.add(s * r1, z + L, false);
                w.add(s * rc, z + L, false);
                w.add(s * rc, z, false);
                w.add(s * r2, z, false);
            } else {  // the stub opens backward
                w.add(s * rc, z, false);
                w.add(s * rc, z - L, false);
                w.add(s * r2, z - L, false);
            }
            z += d2;
            w.add(s * r2, z, false);
            // A module adds at most 7 points, so testing at 992 keeps a block within kRoom. Points
            // after a flush keep the continuation code, as the profile goes on. A break returns
            // with status 0, without a report.
            if (w.size() >= kRoom - 8 && !w.flush(status))
                return status != 0 ? fail_object(status, object, kRoutine, "Channel write error") : void();
        }
        // Both parts are empty when the mesh was built with interior_only, so no separate test is
        // needed here.
        for (const HORN_EXTERIOR_MESH* part : {&c.wall, &c.reflector}) {
            if (part->n_segments() < 1)
                continue;
            for (std::size_t k = 0; k < part->z.size() && k < part->rho.size(); ++k) {
                if (w.size() >= kRoom && !w.flush(status))
                    return status != 0 ? fail_object(status, object, kRoutine, "Channel write error") : void();
                w.add(s * part->rho[k], part->z[k], k == 0);
            }
        }
    }
    if (!w.flush(status) && status != 0)
        fail_object(status, object, kRoutine, "Channel write error");
}

}  // namespace zoral

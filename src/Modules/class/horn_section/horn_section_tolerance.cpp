// horn_section_tolerance.cpp — HORN_SECTION_TOLERANCE_LIMITS: the tolerances a horn takes in an
// analysis, its inside's own limits narrowed by the clearance from its outside.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/tolerance_limits.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

namespace {

// Why a horn with every radius moved by the same amount is refused beside its outside.
enum class OutsideFault { none, rim, crossing };

// The outside of the horn as an analysis meshes it from an aperture rim of any radius: the exterior
// wall, which starts at the rim, and what follows it (the connecting segment and a subreflector),
// which does not move with the rim and is taken from the nominal mesh.
class MovedOutside {
public:
    MovedOutside(const PWL_EXTERIOR_RECORD& wall, const HORN_EXTERIOR_MESH& nominal, double aperture,
                 double min_wavelength, double accuracy)
        : m_wall(wall), m_nominal(nominal), m_wavelength(min_wavelength), m_accuracy(accuracy)
    {
        for (int k = 0; k < static_cast<int>(m_wall.nodes.size()); ++k)
            m_nodes.push_back(pwl_exterior_node(m_wall, k));
        const std::optional<ReflectorOutline> there = at_rim(aperture);
        m_wall_segments = there ? there->n_segments() : 0;
    }

    // The outside from the rim (0, rim_rho); nothing when the wall refuses that rim.
    std::optional<ReflectorOutline> at(double rim_rho) const
    {
        std::optional<ReflectorOutline> out = at_rim(rim_rho);
        const auto first = static_cast<std::size_t>(m_wall_segments);
        if (!out || first >= m_nominal.counts.size() || m_nominal.z.size() < first + 2)
            return out;
        out->counts.insert(out->counts.end(), m_nominal.counts.begin() + first, m_nominal.counts.end());
        out->types.insert(out->types.end(), m_nominal.types.begin() + first, m_nominal.types.end());
        out->z.insert(out->z.end(), m_nominal.z.begin() + first + 1, m_nominal.z.end());
        out->rho.insert(out->rho.end(), m_nominal.rho.begin() + first + 1, m_nominal.rho.end());
        return out;
    }

private:
    std::optional<ReflectorOutline> at_rim(double rim_rho) const
    {
        std::vector<std::string> lines;
        return exterior_wall_outline(m_nodes, {0.0, rim_rho}, m_wavelength, m_accuracy, m_wall.snap_to_aperture, false,
                                     lines);
    }

    const PWL_EXTERIOR_RECORD& m_wall;
    const HORN_EXTERIOR_MESH& m_nominal;
    std::vector<WallPoint> m_nodes;
    double m_wavelength, m_accuracy;
    int m_wall_segments = 0;
};

// The modules with every wall radius (and every stub's inner radius) moved by s.
InteriorMesh moved_radii(const InteriorMesh& mesh, double s)
{
    InteriorMesh moved = mesh;
    for (int j = 1; j <= moved.modules(); ++j) {
        moved(1, j) += s;
        moved(3, j) += s;
        if (moved(4, j) > 0)
            moved(2, j) += s;
    }
    return moved;
}

}  // namespace

namespace {

// kind_modules: how many modules the kinds cut the horn into, before the analysis finishes its mesh.
void limits_in_the_analysis(int number, double min_wavelength, double accuracy, int exterior_mode,
                            double exterior_accuracy, ToleranceLimits& limits, int& kind_modules, int& status)
{
    status = 0;
    limits = ToleranceLimits{};
    InteriorMesh modules;
    horn_section_kind_mesh(number, min_wavelength, accuracy, modules, status);
    if (status != 0)
        return;
    kind_modules = modules.modules();
    InteriorMesh nominal = modules;
    if (const std::optional<InteriorMeshRefusal> refusal = finish_interior_mesh_checked(nominal, nullptr))
        return report_interior_mesh_refusal(number, min_wavelength, accuracy, *refusal, status);
    // The samples are drawn on the modules as the analysis sees them: their pieces below the floor
    // of one plane joined, their matched radii one.
    if (const std::optional<InteriorMeshRefusal> refusal = MESH_TOLERANCE_BASE(modules))
        return report_interior_mesh_refusal(number, min_wavelength, accuracy, *refusal, status);
    limits = tolerance_limits(modules);
    if (exterior_mode == 0)
        return;

    // The outside as the analysis meshes it; a horn whose outside the analysis refuses is refused
    // here with the analysis's report.
    int st = 0;
    const double aperture = nominal(3, nominal.modules());
    HORN_EXTERIOR_MESH outside;
    HORN_SECTION_EXTERIOR_MESH(number, min_wavelength, exterior_accuracy, {0.0, aperture}, false, exterior_mode,
                               outside, st);
    if (st != 0) {
        status = 1;
        return;
    }
    if (outside.n_segments() == 0)
        return;
    const double length = HORN_SECTION_LENGTH(number, st);
    if (st != 0) {
        status = 1;
        return;
    }
    // Without an exterior wall the analysis refuses a subreflector (above): the outside is the wall.
    const PWL_EXTERIOR_RECORD* wall = nullptr;
    if (const HORN_SECTION_RECORD* rec = horn_section_record(horn_section_instance(number));
        rec && rec->combined && rec->combined->exterior != 0)
        if (const HORN_SECTION_RECORD* w = horn_section_record(combined_section(rec->combined->exterior).instance))
            wall = w->exterior.get();
    if (wall == nullptr)
        return;
    const MovedOutside moved(*wall, outside, aperture, min_wavelength, exterior_accuracy);

    // A sample's radii move by up to the tolerance either way; the outline is checked against the
    // outside with every radius moved out and in by it, the aperture rim with them.
    auto fault_at = [&](double t) {
        for (const double s : {t, -t}) {
            const InteriorMesh shifted = moved_radii(modules, s);
            std::vector<WallPoint> outline;
            int segments = 0, ok = 0;
            INTERIOR_ZRHO_POLYLINE(-length, shifted.modules(), shifted, segments, outline, ok);
            if (ok != 0)
                return OutsideFault::crossing;
            const std::optional<ReflectorOutline> there = moved.at(aperture + s);
            if (!there)
                return OutsideFault::rim;
            if (!horn_mesh_crossing(outline, *there).empty())
                return OutsideFault::crossing;
        }
        return OutsideFault::none;
    };
    if (fault_at(0.0) != OutsideFault::none)
        return;  // the analysis refuses the horn as designed, with its own report
    // Along the axis: every length of a sample, and so every junction's distance from the aperture,
    // grows with every draw of its lengths. The samples of the tolerance t lie between the one whose
    // every draw is -t and the one whose every draw is t, each junction of them at its nearest to
    // the aperture and at its farthest; the outline of both is checked against the outside.
    // The sample whose every draw is d but the first `zeroed`, which are 0, against the outside.
    const std::optional<ReflectorOutline> there = moved.at(aperture);
    auto axial_fault = [&](double d, int zeroed) {
        InteriorMesh drawn = modules;
        int k = 0;
        const double change = MESH_PERTURB_LENGTHS(drawn, [d, zeroed, &k] { return k++ < zeroed ? 0.0 : d; });
        std::vector<WallPoint> outline;
        int segments = 0, ok = 0;
        INTERIOR_ZRHO_POLYLINE(-(length + change), drawn.modules(), drawn, segments, outline, ok);
        return ok != 0 || !there || !horn_mesh_crossing(outline, *there).empty();
    };
    auto axial_fault_at = [&](double t) { return axial_fault(t, 0) || axial_fault(-t, 0); };
    // The least tolerance at which the predicate holds, found between 0 and `start` (doubled while it
    // does not hold, up to `most`); nothing when it does not hold below `most`.
    auto least_fault = [](const auto& faults, double start, double most) -> std::optional<double> {
        double lo = 0.0, hi = start;
        while (!faults(hi)) {
            lo = hi;
            hi *= 2.0;
            if (!(hi < most))
                return std::nullopt;
        }
        for (int i = 0; i < 60 && hi - lo > 1e-15 * hi; ++i) {
            const double mid = 0.5 * (lo + hi);
            (faults(mid) ? hi : lo) = mid;
        }
        return hi;
    };
    if (const std::optional<double> hi = least_fault(axial_fault_at, length, 1e3 * length + 1.0);
        hi && !(limits.longitudinal.bounded() && limits.longitudinal.value <= *hi)) {
        // Every piece in front of the place where the clearance is least moves it by its draw: they
        // share it, the pieces from the first draw that acts on the fault to the aperture.
        const double d = axial_fault(*hi, 0) ? *hi : -*hi;
        const std::vector<bool> pieces = length_draws(modules);
        const int first =
            first_acting_draw(static_cast<int>(pieces.size()), [&](int zeroed) { return axial_fault(d, zeroed); });
        const int sharing = static_cast<int>(std::count(pieces.begin() + first, pieces.end(), true));
        limits.longitudinal.narrow(*hi, "the clearance of the horn's inside from its outside along the axis",
                                   sharing > 1 ? "each may grow or shrink by the tolerance, and a perturbed horn could "
                                                 "cross its outside"
                                               : "a perturbed horn could cross its outside",
                                   sharing);
    }

    double lo = 0.0, hi = limits.radial.bounded() ? limits.radial.value : aperture;
    if (!(hi > 0) || fault_at(hi) == OutsideFault::none)
        return;
    for (int i = 0; i < 60 && hi - lo > 1e-15 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (fault_at(mid) == OutsideFault::none ? lo : hi) = mid;
    }
    if (fault_at(hi) == OutsideFault::rim)
        limits.radial.narrow(
            hi, "how far the aperture rim may move from the exterior wall's first node",
            "a perturbed aperture could leave the wall, which snap_to_aperture off does not join to it");
    else
        limits.radial.narrow(hi, "the clearance of the horn's inside from its outside",
                             "a perturbed horn could cross its outside");
}

}  // namespace

void HORN_SECTION_TOLERANCE_LIMITS(int number, double min_wavelength, double accuracy, int exterior_mode,
                                   double exterior_accuracy, ToleranceLimits& limits, int& status)
{
    int kind_modules = 0;
    limits_in_the_analysis(number, min_wavelength, accuracy, exterior_mode, exterior_accuracy, limits, kind_modules,
                           status);
    // A length that pieces share is shared by the pieces the analysis cuts at its segmentation
    // accuracy: a finer cut of a smooth wall makes more of them, and each takes less of it.
    if (status != 0)
        return;
    // The kinds cut the same sections at half the accuracy: what the inside alone takes there says
    // whether a lower accuracy would take more.
    std::optional<bool> coarser;  // the kinds cut the horn into fewer modules at half the accuracy
    ToleranceLimits halved;
    for (ToleranceBound* b : {&limits.radial, &limits.longitudinal}) {
        if (b->pieces < 1)
            continue;
        if (!coarser) {
            InteriorMesh half;
            int st = 0;
            horn_section_kind_mesh(number, min_wavelength, accuracy / 2, half, st);
            coarser = st == 0 && half.modules() < kind_modules;
            if (*coarser && !MESH_TOLERANCE_BASE(half))
                halved = tolerance_limits(half);
        }
        if (b->pieces == 1 && !*coarser)
            continue;  // one piece the designer drew
        b->cut = "at segmentation_accuracy " + fmt::plain(accuracy);
        if (*coarser && b->pieces > 1)
            b->advice = "At a lower segmentation_accuracy fewer pieces share it.";
        else if (*coarser && b == &limits.longitudinal && halved.longitudinal.value > b->value)
            b->advice = "At a lower segmentation_accuracy the piece is longer.";  // whatever bounds it there
    }
}

}  // namespace zoral

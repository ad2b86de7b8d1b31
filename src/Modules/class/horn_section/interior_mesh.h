// interior_mesh.h — the horn interior as a chain of waveguide modules (ten reals per module) and
// the post-processing every mesh gets: tolerance perturbation, checks, dielectric interfaces and
// merging of uniform modules. Pure functions: no object table, no messages.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zoral {

constexpr int kMeshRows = 10;

// The horn interior mesh: 10 rows x n modules, column-major (module j's rows are consecutive), input end
// first; radii and lengths in metres. Rows: 1 input radius, 2 inner radius of the coaxial stub,
// 3 output radius, 4 axial length of the stub (0 = none), 5 input reference-plane shift (uniform
// piece before the junction), 6 output shift (after it), 7 EPS1, 8 EPS2, 9 EPS3 (stub),
// 10 wall conductivity in S/m. data() is the flat table the mode-matching core takes
// (mesh_from_columns(mesh.data(), mesh.modules())).
class InteriorMesh {
public:
    InteriorMesh() = default;
    explicit InteriorMesh(int modules) { resize(modules); }
    int modules() const { return static_cast<int>(m_data.size()) / kMeshRows; }
    void resize(int modules) { m_data.assign(static_cast<std::size_t>(modules > 0 ? modules : 0) * kMeshRows, 0.0); }
    // Element (row, module), both counted from 1 as the rows are named.
    double& operator()(int row, int module) { return m_data[index(row, module)]; }
    double operator()(int row, int module) const { return m_data[index(row, module)]; }
    const double* data() const { return m_data.data(); }
    double* column(int module) { return m_data.data() + index(1, module); }
    const double* column(int module) const { return m_data.data() + index(1, module); }
    void append_column(const double* values) { m_data.insert(m_data.end(), values, values + kMeshRows); }
    bool operator==(const InteriorMesh&) const = default;

private:
    static std::size_t index(int row, int module)
    {
        return static_cast<std::size_t>(module - 1) * kMeshRows + static_cast<std::size_t>(row - 1);
    }
    std::vector<double> m_data;
};

// The manufacturing-tolerance study of one horn: perturbations drawn uniformly in (-t, t).
struct SECTION_TOLERANCE {
    bool active = false;
    double random_state = 0.0;   // state of RANDOM_UNIFORM, advanced by every draw
    double longitudinal = 0.0;   // t_l, metres
    double radial = 0.0;         // t_r, metres
    double length_change = 0.0;  // change of the axial length made by the last perturbed mesh, metres
};

// Perturbs every radius and length of the mesh; the draw order is fixed so that one random state
// reproduces one horn. Radial moves keep the chain continuous, and a module without a junction (a
// straight guide) keeps one radius, moved by its input radius's draw; a negative remainder of an output
// length is carried to the next module's input length, and one of an input length to the output
// length of its module: no shift turns negative (a stub may). Stores the change of the axial length
// (the sum of the shifts, which a stub's groove at its junction does not lengthen), so that the
// sample's length is the length of its modules and its outline ends in the aperture plane.
void MESH_ADD_TOLERANCES(InteriorMesh& mesh, SECTION_TOLERANCE& block);

// The longitudinal pass of MESH_ADD_TOLERANCES with its draws taken from `draw`, in their order:
// returns the change of the axial length. Each length it leaves grows with every draw, so a pass
// whose every draw is -t gives the least lengths any sample of the tolerance t can have.
double MESH_PERTURB_LENGTHS(InteriorMesh& mesh, const std::function<double()>& draw);

// The first module that breaks an invariant, as the text to report; nothing when all hold.
std::optional<std::string> interior_mesh_error(const InteriorMesh& mesh);

// Moves permittivity changes to junction planes: adjusts EPS1/EPS2 where a side has zero length,
// otherwise inserts zero-length interface modules (and one at the aperture when EPS2 of the last
// module is above 1). Returns false, leaving the mesh as it was, when storage runs out.
[[nodiscard]] bool MESH_DIELECTRIC_INTERFACES(InteriorMesh& mesh);

// Two junctions lie in one plane when the guide between them is shorter than this fraction of its
// radius: the piece is no piece, and the mesh joins the junctions (MESH_JOIN_COINCIDENT_JUNCTIONS).
// The floor comes from the cascade. Through a guide of length d and radius b between two
// junctions it inverts I - A22·B11, where both junctions reflect the guide's higher modes almost
// wholly: the matrix nears singularity as d/b falls, and the rounding it carries into the result
// grows as about 1e-17·b/d. Only d/b counts (a horn and its copy scaled with the wavelength give
// the same figures): the input reflection wanders by 1e-8 at d = 1e-9 b, by 1e-5 to 1e-4 at
// 1e-12 b, and from 1e-15 b down the analysis is lost (reflections of 1 to 1e4, up to 1e24 times
// the power fed given back). Before the rounding shows, from about 1e-7 b down (1e-6 b with few
// modes), the truncated modes of so short a piece already drift away from the plane it tends to.
// At 1e-6 b the rounding is a few 1e-11 and the drift within the modes' own truncation error,
// while the piece is 15 nm in a 15 mm guide, 0.3 nm in a 0.3 mm guide and 0.5 µm in a 0.5 m one:
// far below any machining or plating tolerance, and its phase k·d stays below 1e-3 rad even in a
// guide a hundred wavelengths across. Pieces that short also come from rounding, of positions made
// by sums, as well as from users.
constexpr double kOnePlaneFraction = 1e-6;

// Two modules whose junctions meet at one plane (no guide between them, or one shorter than the
// floor), one of them with a coaxial stub: the groove opens onto the other junction's face, which
// no module describes, and the cascade through the guide between them is no analysis of that horn.
// Modules counted from 1.
struct CoincidentStubJunctions {
    int first = 0, second = 0;
};
// The first such pair of the mesh; nothing when every junction with a stub has guide beside it.
std::optional<CoincidentStubJunctions> coincident_stub_junctions(const InteriorMesh& mesh);
// The refusal of that pair, naming the modules by their numbers in the mesh.
std::string coincident_stub_text(const CoincidentStubJunctions& pair);

// Junctions without a stub that meet at one plane are one junction: the guides between them have
// no length that counts, so only the guide before the first and the one after the last remain,
// joined where the plane is open between them; the lengths inside the plane go to the guide after
// it, so that the horn keeps its length. When an intermediate guide is narrower than both of
// those, the plane is a thin iris of that radius and stays two junctions (narrowing to it,
// widening from it).
// A run becomes the first module, now ending in the joined radius, and the last, now starting
// there with no guide before its junction (a module without a junction when the plane is one
// step, which MESH_MERGE_UNIFORM then takes into its neighbour). Returns false, leaving the mesh
// as it was, when storage runs out.
[[nodiscard]] bool MESH_JOIN_COINCIDENT_JUNCTIONS(InteriorMesh& mesh);

// Removes modules without a junction (same radius, filling and wall on both sides) by adding their
// length to a neighbour: a leading run into the first real junction, later ones into the module
// before. Returns false, leaving the mesh as it was, when storage runs out.
[[nodiscard]] bool MESH_MERGE_UNIFORM(InteriorMesh& mesh);

// Why a mesh cannot be handed out: the text, and for junctions at one plane with a stub the pair
// of modules (numbered as the kind made them) so that the caller can name their sections.
struct InteriorMeshRefusal {
    std::string text;
    std::optional<CoincidentStubJunctions> coincident;
};

// The mesh a perturbation is drawn on, the junctions the analysis sees: the kind's columns checked,
// their junctions at one plane joined (a piece the analysis does not see is no piece a tolerance
// moves), modules without a junction merged into their neighbours (a uniform guide has one radius;
// one that stays, beside another wall or filling, is given its input radius at both ends) and the
// radii that meet at a junction, matched within the mesh's 1e-5, made one radius (they move as
// one). Refuses as the checks do.
std::optional<InteriorMeshRefusal> MESH_TOLERANCE_BASE(InteriorMesh& mesh);

// Steps 3 to 6 after a kind built its columns: tolerances (when the block is active, drawn on
// MESH_TOLERANCE_BASE), checks,
// junctions at one plane joined, interfaces and merging. The one routine every interior mesh goes
// through: the horn as designed, and each sample of a tolerance study, which is checked as any
// horn is.
std::optional<InteriorMeshRefusal> finish_interior_mesh_checked(InteriorMesh& mesh, SECTION_TOLERANCE* block);
// The same with the refusal's text alone.
std::optional<std::string> finish_interior_mesh(InteriorMesh& mesh, SECTION_TOLERANCE* block);

// The summary figures of a finished mesh (HORN_SECTION_INTERIOR_MESH_PARAM), given the horn length:
// length, input, output, smallest and largest radius, smallest/largest slot width, corrugation
// depth, tooth width, slot width-to-depth ratio and depth-to-diameter ratio. Metres.
std::array<double, 15> interior_mesh_param(const InteriorMesh& mesh, double length);

}  // namespace zoral

// interior_mesh.cpp — post-processing of the horn interior mesh: tolerances, checks, dielectric
// interfaces, merging of uniform modules and the summary figures.
#include "class/horn_section/interior_mesh.h"

#include "class/horn_section/horn_mesh.h"

#include "util/random.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace {

using zoral::InteriorMesh;

constexpr double kRelative = zoral::kMeshRadiusTolerance;  // radius continuity, permittivity and wall equality

std::string module_text(int j) { return std::to_string(j); }

// The stub groove lies between row 2 and the larger radius; any other inner radius is no groove.
bool stub_radius_illegal(const InteriorMesh& m, int j)
{
    return m(4, j) > 0 && (m(2, j) < std::min(m(1, j), m(3, j)) || m(2, j) > std::max(m(1, j), m(3, j)));
}

bool eps_differ(double a, double b) { return std::abs(a - b) > kRelative; }

// The permittivity jumps between j-1 and j with guide on both sides of the plane between them.
bool needs_interface(const InteriorMesh& m, int j)
{
    return eps_differ(m(8, j - 1), m(7, j)) && m(6, j - 1) != 0 && m(5, j) != 0;
}

bool same_wall(double sigma_k, double sigma_j)
{
    if (sigma_k == 0 && sigma_j == 0)
        return true;  // two lossless walls
    return std::abs(sigma_k - sigma_j) / std::abs(sigma_j) < kRelative;
}

// Module j has no junction of its own and the same wall as its neighbour k.
bool uniform_against(const InteriorMesh& m, int j, int k)
{
    return std::abs(m(3, j) - m(1, j)) / m(3, j) < kRelative && std::abs(m(8, j) - m(7, j)) < kRelative &&
           same_wall(m(10, k), m(10, j));
}

// Module j changes the guide at its junction plane: a step of radius, or a coaxial stub there.
bool real_junction(const InteriorMesh& m, int j)
{
    return m(4, j) > 0 || !(std::abs(m(3, j) - m(1, j)) / m(3, j) < kRelative);
}

// The guide between the junctions of modules j and j + 1: its length.
double gap(const InteriorMesh& m, int j) { return m(6, j) + m(5, j + 1); }

// The junction planes of modules j and j + 1 coincide: the guide between them is no guide, or one
// shorter than the floor of its radius.
bool one_plane(const InteriorMesh& m, int j) { return gap(m, j) < zoral::kOnePlaneFraction * m(3, j); }

// The last module of the run of modules from `first` whose junctions all lie in one plane.
int plane_run_end(const InteriorMesh& m, int first)
{
    int last = first;
    while (last < m.modules() && one_plane(m, last))
        ++last;
    return last;
}

}  // namespace

void zoral::MESH_ADD_TOLERANCES(InteriorMesh& m, SECTION_TOLERANCE& block)
{
    const int n = m.modules();
    block.length_change = 0.0;
    if (n <= 0)
        return;
    // Uniform in (-t, t) from one step of the block's own generator.
    auto draw = [&block](double t) { return (2.0 * RANDOM_UNIFORM(block.random_state) - 1.0) * t; };

    // Radial: the output radius of module j and the input radius of j + 1 share one draw. A module
    // without a junction is a straight guide, whose one radius moves by one draw, its input's: drawn
    // apart, its two radii would make a step the horn does not have, at a plane where the analysis
    // matches the modes of two guides (at the aperture, in front of the outside, a step of any
    // height, however small, changes the return loss by decibels). Its output's draw is still taken,
    // so that each module draws as many as the order of the draws says.
    double a = draw(block.radial);
    for (int j = 1; j <= n; ++j) {
        const bool straight = !real_junction(m, j);
        m(1, j) += a;
        if (m(4, j) > 0)
            m(2, j) += draw(block.radial);
        const double output = draw(block.radial);
        if (!straight)
            a = output;
        m(3, j) += a;
    }

    block.length_change = MESH_PERTURB_LENGTHS(m, [&] { return draw(block.longitudinal); });
}

double zoral::MESH_PERTURB_LENGTHS(InteriorMesh& m, const std::function<double()>& draw)
{
    const int n = m.modules();
    if (n <= 0)
        return 0.0;
    // Longitudinal: what an output length cannot give up (it would turn negative) moves on to the
    // next input length; a carry meeting no positive input length is dropped. What an input length
    // cannot give up of a carry moves on in the same way, to the output length after its junction:
    // while the carries reach it, each junction keeps its drawn place but never passes the one before
    // it, where it meets it in one plane (joined afterwards), so that no length of a sample turns
    // negative. A dropped carry (a piece that is one module's output length alone, a slot's or a
    // tooth's) lets the junctions after it be drawn from where the one before was kept.
    double d = draw();
    double s = 0.0;
    for (int j = 1; j <= n; ++j) {
        double rest = 0.0;  // of the carry, what the input length could not give up
        if (m(5, j) > 0) {
            const double e = m(5, j) + d;
            s += d;
            if (e >= 0) {
                m(5, j) = e;
            } else {
                m(5, j) = 0.0;
                s -= e;
                rest = e;
            }
        }
        if (m(4, j) > 0)
            m(4, j) += draw();  // a groove at the junction: no length along the axis
        d = draw() + rest;
        if (m(6, j) > 0) {
            const double h = m(6, j) + d;
            s += d;
            if (h >= 0) {
                m(6, j) = h;
                d = 0.0;
            } else {
                m(6, j) = 0.0;
                s -= h;
                d = h;
            }
        }
    }
    return s;
}

std::optional<std::string> zoral::interior_mesh_error(const InteriorMesh& m)
{
    const int n = m.modules();
    if (n < 1)
        return "Illegal mesh with no modules.";
    for (int j = 1; j <= n; ++j) {
        const std::string N = module_text(j);
        if (j >= 2 && std::abs(m(3, j - 1) - m(1, j)) / m(3, j - 1) > kRelative)
            return "The input radius of a section must match the output radius of the prev. section";
        if (m(1, j) < 0)
            return "The input radius of section " + N + " is negative";
        if (m(2, j) < 0)
            return "The inner radius of the coaxial stub in section " + N + " is negative";
        if (!(m(3, j) > 0))
            return "The output radius of section " + N + " must be positive";
        if (m(4, j) < 0)
            return "The axial length of the coaxial stub in section " + N + " is negative";
        if (m(5, j) < 0)
            return "The shift of the input reference plane in section " + N + " is negative";
        if (m(6, j) < 0)
            return "The shift of the output reference plane in section " + N + " is negative";
        if (stub_radius_illegal(m, j))
            return "The value of the inner radius of the coaxial stub in section " + N + " is illegal";
        if (m(7, j) < 1)
            return "The relative permittivity, EPS1, in module no. " + N + " must be >= 1.";
        if (m(8, j) < 1)
            return "The relative permittivity, EPS2, in module no. " + N + " must be >= 1.";
        if (m(4, j) > 0 && m(9, j) < 1)
            return "The relative permittivity, EPS3, in module no. " + N + " must be >= 1.";
    }
    return std::nullopt;
}

std::optional<zoral::CoincidentStubJunctions> zoral::coincident_stub_junctions(const InteriorMesh& m)
{
    for (int first = 1; first <= m.modules();) {
        const int last = plane_run_end(m, first);
        int previous = 0;  // the run's last real junction so far
        for (int j = first; j <= last; ++j) {
            if (!real_junction(m, j))
                continue;
            if (previous != 0 && (m(4, previous) > 0 || m(4, j) > 0))
                return CoincidentStubJunctions{previous, j};
            previous = j;
        }
        first = last + 1;
    }
    return std::nullopt;
}

std::string zoral::coincident_stub_text(const CoincidentStubJunctions& pair)
{
    return "The junctions of modules " + module_text(pair.first) + " and " + module_text(pair.second) +
           " meet at one plane beside a coaxial stub";
}

bool zoral::MESH_JOIN_COINCIDENT_JUNCTIONS(InteriorMesh& m)
{
    struct Join {
        int first, last;
        double radius;  // where the plane is open: the joined radius, or the iris
        double eps;     // the filling on that radius
    };
    std::vector<Join> joins;
    try {
        for (int first = 1; first <= m.modules();) {
            const int last = plane_run_end(m, first);
            int real = 0;
            for (int j = first; j <= last; ++j)
                real += real_junction(m, j) ? 1 : 0;
            // One junction in the plane stays as it is; a stub beside another junction is refused
            // by the checks before this step.
            if (real >= 2) {
                const double a = m(1, first), c = m(3, last);
                int narrowest = first;
                for (int j = first + 1; j < last; ++j)
                    if (m(3, j) < m(3, narrowest))
                        narrowest = j;
                const double iris = m(3, narrowest);
                if (iris >= std::min(a, c) * (1.0 - kRelative))
                    joins.push_back({first, last, c, m(8, last)});  // open over the narrower guide: one step
                else
                    joins.push_back({first, last, iris, m(8, narrowest)});
            }
            first = last + 1;
        }
        if (joins.empty())
            return true;
        InteriorMesh out;
        int next = 1;
        for (const Join& join : joins) {
            for (; next < join.first; ++next)
                out.append_column(m.column(next));
            // The pieces inside the plane, each shorter than the floor, go to the guide after it:
            // the horn keeps its length and every later junction its place.
            double inside = 0.0;
            for (int j = join.first; j < join.last; ++j)
                inside += gap(m, j);
            double before[kMeshRows], after[kMeshRows];
            std::copy(m.column(join.first), m.column(join.first) + kMeshRows, before);
            std::copy(m.column(join.last), m.column(join.last) + kMeshRows, after);
            before[2] = join.radius;  // row 3
            before[5] = 0.0;          // row 6
            before[7] = join.eps;     // row 8
            after[0] = join.radius;   // row 1
            after[4] = 0.0;           // row 5
            after[5] += inside;       // row 6
            after[6] = join.eps;      // row 7
            out.append_column(before);
            out.append_column(after);
            next = join.last + 1;
        }
        for (; next <= m.modules(); ++next)
            out.append_column(m.column(next));
        m = std::move(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool zoral::MESH_DIELECTRIC_INTERFACES(InteriorMesh& m)
{
    const int n = m.modules();
    int marks = 0;
    // Where one side of the plane has no length the change can sit at the neighbouring junction.
    for (int j = 1; j < n; ++j) {
        if (!eps_differ(m(8, j), m(7, j + 1)))
            continue;
        const bool after = m(6, j) != 0, before = m(5, j + 1) != 0;
        if (after && before)
            ++marks;
        else if (after)
            m(7, j + 1) = m(8, j);
        else if (before)
            m(8, j) = m(7, j + 1);
        else if (std::abs(m(3, j + 1) - m(1, j + 1)) >= std::abs(m(3, j) - m(1, j)))
            m(7, j + 1) = m(8, j);  // the larger step carries the change
        else
            m(8, j) = m(7, j + 1);
    }
    // The aperture opens into free space.
    bool aperture = false;
    if (n >= 1 && m(8, n) > 1) {
        if (m(6, n) == 0)
            m(8, n) = 1.0;
        else
            aperture = true;
    }
    if (marks == 0 && !aperture)
        return true;

    try {
        InteriorMesh out;
        out.resize(0);
        for (int j = 1; j <= n; ++j) {
            if (j >= 2 && needs_interface(m, j)) {
                double c[kMeshRows];
                std::copy(m.column(j), m.column(j) + kMeshRows, c);
                c[0] = m(3, j - 1);
                c[1] = 0.0;
                c[2] = m(1, j);
                c[3] = c[4] = c[5] = 0.0;
                c[6] = m(8, j - 1);
                c[7] = m(7, j);
                c[8] = 1.0;
                out.append_column(c);
            }
            out.append_column(m.column(j));
        }
        if (aperture) {
            double c[kMeshRows];
            std::copy(m.column(n), m.column(n) + kMeshRows, c);
            c[0] = m(3, n);
            c[1] = 0.0;
            c[2] = m(3, n);
            c[3] = c[4] = c[5] = 0.0;
            c[6] = m(8, n);
            c[7] = c[8] = 1.0;
            out.append_column(c);
        }
        m = std::move(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool zoral::MESH_MERGE_UNIFORM(InteriorMesh& m)
{
    const int n = m.modules();
    if (n <= 1)
        return true;
    std::vector<bool> uniform_before(static_cast<std::size_t>(n) + 1, false);
    for (int j = 2; j <= n; ++j)
        uniform_before[static_cast<std::size_t>(j)] = uniform_against(m, j, j - 1);

    int r = n;
    for (int j = 1; j < n; ++j) {
        if (!uniform_against(m, j, j + 1)) {
            r = j;
            break;
        }
    }
    try {
        std::vector<int> kept;
        kept.reserve(static_cast<std::size_t>(n));
        for (int j = 1; j < r; ++j)
            m(5, j + 1) += m(5, j) + m(6, j);  // the whole leading run ends up before junction r
        kept.push_back(r);
        for (int j = r + 1; j <= n; ++j) {
            if (uniform_before[static_cast<std::size_t>(j)])
                m(6, kept.back()) += m(5, j) + m(6, j);
            else
                kept.push_back(j);
        }
        if (static_cast<int>(kept.size()) == n)
            return true;
        InteriorMesh out;
        for (const int j : kept)
            out.append_column(m.column(j));
        m = std::move(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::optional<zoral::InteriorMeshRefusal> zoral::MESH_TOLERANCE_BASE(InteriorMesh& mesh)
{
    if (std::optional<std::string> error = interior_mesh_error(mesh))
        return InteriorMeshRefusal{std::move(*error), std::nullopt};
    if (const std::optional<CoincidentStubJunctions> pair = coincident_stub_junctions(mesh))
        return InteriorMeshRefusal{coincident_stub_text(*pair), pair};
    // A module without a junction is no junction to perturb either: drawn apart, its two radii
    // would make a step the horn does not have (at its end, in one plane with the next junction).
    if (!MESH_JOIN_COINCIDENT_JUNCTIONS(mesh) || !MESH_MERGE_UNIFORM(mesh))
        return InteriorMeshRefusal{"Not able to allocate data storage.", std::nullopt};
    for (int j = 1; j <= mesh.modules(); ++j) {
        if (j >= 2)
            mesh(1, j) = mesh(3, j - 1);  // matched by the checks above
        if (!real_junction(mesh, j))
            mesh(3, j) = mesh(1, j);  // a straight guide, within the mesh's match: one radius
    }
    return std::nullopt;
}

std::optional<zoral::InteriorMeshRefusal> zoral::finish_interior_mesh_checked(InteriorMesh& mesh,
                                                                              SECTION_TOLERANCE* block)
{
    if (block && block->active) {
        if (std::optional<InteriorMeshRefusal> refusal = MESH_TOLERANCE_BASE(mesh))
            return refusal;
        MESH_ADD_TOLERANCES(mesh, *block);
    }
    // A sample is checked as drawn, as any horn is.
    if (std::optional<std::string> error = interior_mesh_error(mesh))
        return InteriorMeshRefusal{std::move(*error), std::nullopt};
    if (const std::optional<CoincidentStubJunctions> pair = coincident_stub_junctions(mesh))
        return InteriorMeshRefusal{coincident_stub_text(*pair), pair};
    // Pieces of guide shorter than the floor are no guide: the junctions at their planes are joined
    // before the cascade would have to pass through them.
    if (!MESH_JOIN_COINCIDENT_JUNCTIONS(mesh) || !MESH_DIELECTRIC_INTERFACES(mesh) || !MESH_MERGE_UNIFORM(mesh))
        return InteriorMeshRefusal{"Not able to allocate data storage.", std::nullopt};
    return std::nullopt;
}

std::optional<std::string> zoral::finish_interior_mesh(InteriorMesh& mesh, SECTION_TOLERANCE* block)
{
    if (std::optional<InteriorMeshRefusal> refusal = finish_interior_mesh_checked(mesh, block))
        return std::move(refusal->text);
    return std::nullopt;
}

std::array<double, 15> zoral::interior_mesh_param(const InteriorMesh& m, double length)
{
    constexpr double big = std::numeric_limits<double>::max();
    const int n = m.modules();
    double r_min = big, r_max = -big;
    for (int j = 1; j <= n; ++j) {
        r_min = std::min({r_min, m(1, j), m(3, j)});
        r_max = std::max({r_max, m(1, j), m(3, j)});
    }
    double slot_min = big, slot_max = 0, depth_min = big, depth_max = 0, tooth_min = big, tooth_max = 0;
    double ratio_min = big, ratio_max = 0, dd_min = big, dd_max = 0;

    enum class Junction { none, widening, narrowing, flat };
    Junction last = Junction::none;
    for (int j = 1; j <= n; ++j) {
        const Junction here = m(1, j) < m(3, j)   ? Junction::widening
                              : m(1, j) > m(3, j) ? Junction::narrowing
                                                  : Junction::flat;
        if (j >= 2) {
            const double G = m(6, j - 1) + m(5, j);  // axial distance between the two junctions
            if (here == Junction::narrowing && last == Junction::widening) {
                // A slot between the two steps; its depth is the lower wall.
                const double I = m(3, j - 1) - m(1, j - 1), F = m(1, j) - m(3, j);
                const double depth = std::min(I, F);
                if (G > 0 && depth >= 0.25 * G) {
                    depth_min = std::min(depth_min, depth);
                    depth_max = std::max(depth_max, std::max(I, F));
                    slot_min = std::min(slot_min, G);
                    slot_max = std::max(slot_max, G);
                    ratio_min = std::min({ratio_min, G / I, G / F});
                    ratio_max = std::max({ratio_max, G / I, G / F});
                    if (m(1, j - 1) > 0) {
                        dd_min = std::min(dd_min, I / (2 * m(1, j - 1)));
                        dd_max = std::max(dd_max, I / (2 * m(1, j - 1)));
                    }
                    if (m(3, j) > 0) {
                        dd_min = std::min(dd_min, F / (2 * m(3, j)));
                        dd_max = std::max(dd_max, F / (2 * m(3, j)));
                    }
                }
            } else if (here == Junction::widening && last == Junction::narrowing) {
                const double H = m(1, j - 1) - m(3, j - 1), E = m(3, j) - m(1, j);
                if (std::min(H, E) >= 0.25 * G) {
                    depth_min = std::min(depth_min, std::min(H, E));
                    depth_max = std::max(depth_max, std::max(H, E));
                    tooth_min = std::min(tooth_min, G);
                    tooth_max = std::max(tooth_max, G);
                }
            }
        }
        last = here;
    }
    if (ratio_min > ratio_max) {  // no slot counted
        slot_min = depth_min = tooth_min = ratio_min = 0;
    }
    if (dd_min > dd_max)
        dd_min = 0;
    const double r_in = n >= 1 ? m(1, 1) : 0.0, r_out = n >= 1 ? m(3, n) : 0.0;
    return {length,    r_in,      r_out,     r_min,     r_max,     slot_min, slot_max, depth_min,
            depth_max, tooth_min, tooth_max, ratio_min, ratio_max, dd_min,   dd_max};
}

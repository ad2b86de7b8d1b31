// horn_outline.h — the horn in the (z, rho) half-plane: the staircase outline of the interior, the
// horn_section entry points of the exterior mesh, its crossing check and the horn plot, and the
// combined-horn routines they hand kind 2 to.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "class/horn_section/exterior/exterior_geometry.h"
#include "class/horn_section/interior_mesh.h"

namespace zoral {

// The exterior mesh the method of moments reads (horn_mesh.h): nodes (z, rho) in metres,
// counts[j] sub-segments and types[j] kind codes of segment j (0-based, node j to node j + 1).
// Kind codes: 0 exterior wall, 1 aperture / rim-leaving / closing / connecting segment, 2 reflector.
struct HORN_EXTERIOR_MESH;

// The same outline in the two records that carry it (the geometry library's and the solver's).
HORN_EXTERIOR_MESH exterior_mesh_from(ReflectorOutline outline);
ReflectorOutline outline_from(const HORN_EXTERIOR_MESH& mesh);

// The staircase outline of the interior from start_z (metres), module by module: points (z, rho)
// with no two consecutive points equal; segments = points - 1. points is replaced.
void INTERIOR_ZRHO_POLYLINE(double start_z, int modules, const InteriorMesh& mesh, int& segments,
                            std::vector<WallPoint>& points, int& status);

// The outline of a horn (kind 1 or 2) ending in the aperture plane z = 0; print writes it to the
// out file. Failures reported FATAL under HORN_SECTION_INTERIOR_ZRHO_MESH for the object.
void HORN_SECTION_INTERIOR_ZRHO_MESH(int number, int modules, const InteriorMesh& mesh, int& segments,
                                     std::vector<WallPoint>& points, bool print, int& status);

// Checks that the outline (segments + 1 points) and the exterior's wall and reflector segments
// cross nowhere; kind 2 only (kind 1 passes untested).
void HORN_SECTION_MESH_INTERSEC(int number, int segments, const std::vector<WallPoint>& outline,
                                const HORN_EXTERIOR_MESH& exterior, int& status);

// The exterior mesh of a combined horn: mode 1 wall only, 2 reflector only, 3 both. rim is the
// aperture rim (0, aperture radius); geometry_only asks for the drawing (no aperture segment, no
// closing onto the axis, reflector alone in mode 2). out is replaced.
void HORN_SECTION_EXTERIOR_MESH(int number, double min_wavelength, double accuracy, WallPoint rim, bool geometry_only,
                                int mode, HORN_EXTERIOR_MESH& out, int& status);

// The largest rho of nodes 1..segments of the mesh (the last node is not looked at);
// -1.7976931348623157e308 when segments < 1.
void HORN_SECTION_EXTERIOR_MESH_PARAM(int number, int segments, const HORN_EXTERIOR_MESH& mesh, double& result,
                                      int& status);

// The horn drawn through the plot sink below. selection: 1 interior, 2 interior and exterior,
// 3 reflector, 4 everything; upper_lower: 1 upper half, 2 both; accuracy: accuracy index >= 1.
void HORN_SECTION_PLOT(int number, int selection, int upper_lower, int accuracy, int& status);

// Kind 2 (combined_horn_section), instance = slot in the horn_section record table; each reports
// its own failure FATAL for the object under its own name.
void COMBINED_HORN_SECTION_EXTERIOR_MESH(int instance, double min_wavelength, double accuracy, WallPoint rim,
                                         bool geometry_only, int mode, HORN_EXTERIOR_MESH& out, int& status);
void COMBINED_HORN_SECTION_MESH_INTERSEC(int instance, int segments, const std::vector<WallPoint>& outline,
                                         const HORN_EXTERIOR_MESH& exterior, int& status);
void COMBINED_HORN_SECTION_PLOT(int instance, int selection, int upper_lower, int accuracy, int& status);

// The plot primitives a horn drawing uses, filled in by the plot objects; coordinates are in the
// frame the plot set, single points as (x, y, z). Until a plot installs its own, every primitive
// draws nothing and no break is ever asked for.
using PlotPoint = std::array<double, 3>;
struct HornPlotSink {
    // LABEL_3D_PLOT: the object's name at the point.
    std::function<void(const PlotPoint& at, int object)> label = [](const PlotPoint&, int) {};
    // OGL_3DFACES_PLOT: quadrilaterals, four consecutive corners per face.
    std::function<void(const std::vector<PlotPoint>& corners, int& status)> faces = [](const std::vector<PlotPoint>&,
                                                                                       int& status) { status = 0; };
    // POINTS_3D_PLOT: polyline points with their point codes (3 first, 2 middle, 1 last).
    std::function<void(const std::vector<PlotPoint>& points, const std::vector<int>& codes, int& status)> points =
        [](const std::vector<PlotPoint>&, const std::vector<int>&, int& status) { status = 0; };
    // PLOT_CHECK_BREAK, then PLOT_BREAK_FLAG: true when the GUI asked to stop the drawing.
    std::function<void(int& status)> check_break = [](int& status) { status = 0; };
    std::function<bool()> break_requested = [] { return false; };
    // PLOT_LINE_CODES_ALT (true) or PLOT_LINE_CODES_DEFAULT (false).
    std::function<void(bool alternate)> line_codes = [](bool) {};
    // PLOT_COLOUR_INDEX: colour-table index 0..15 of the following primitives.
    std::function<void(int index)> colour_index = [](int) {};
    // PLOT_OGL_MODE: true when the request wants faces, false for lines only.
    std::function<bool()> ogl_mode = [] { return false; };
};
// The process-wide sink the horn drawing uses.
HornPlotSink& horn_plot_sink();
// Installs a sink (an empty-handed default puts the silent one back).
void set_horn_plot_sink(HornPlotSink sink);

}  // namespace zoral

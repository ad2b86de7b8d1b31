// plot_shapes.h — the composite 3D plot primitives built on the point and face writers: curves
// (ellipse, circle, polygon, arc, ring), single faces, cones, the conical frustum, the rectangular
// feed, markers, the mode-aware quadrangles with their DXF entities, and the scratch store of plot
// data lines with the replay of one object's block from it.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "util/vector3.h"

namespace zoral {

// ---- curves and single faces (points in object coordinates, radians) -------------------------------
// Closed curve c + cos t a + sin t b: 4d + 2 points, d segments per quarter turn from the plot
// accuracy (3..60, a divisor of 60); the last two points are equal.
void ELLIPSE_3D_PLOT(const Vec3& c, const Vec3& a, const Vec3& b);
void ELLIPSE_CURRENT_PLOT(const Vec3& c, const Vec3& a, const Vec3& b);
// Segments per quarter turn of an ellipse whose larger semi-axis is `max_axis` (metres).
int ellipse_quarter_segments(double max_axis, double accuracy);
// Circle of radius r about the axis n through c, as an ellipse polyline.
void CIRCLE_POLYLINE_3D_PLOT(const Vec3& c, const Vec3& n, double r);
// A DXF polyline of `segments` segments in DXF mode, otherwise the circle polyline.
void CIRCLE_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& n, double r, int segments);
// Closed DXF polyline of `segments` segments (none below 4) into the DXF plot file only.
void DXF_CIRCLE_PLOT(std::string_view name, const Vec3& c, const Vec3& n, double r, int segments);
// N segments about the axis n through c: N + 2 points (N < 1 draws nothing).
void REGULAR_POLYGON_3D_PLOT(const Vec3& c, const Vec3& n, double r, int segments);
// Arc c + cos t u + sin t w, u along s and w along s x n, both of length r, from `start` to `end`;
// fewer than 3 segments: from the plot accuracy (12..360). status as the last point left it.
void ARC_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& n, const Vec3& s, double r, double start, double end,
                 int segments, int& status);
// One face through the point writer: corners with codes 33, 32, ...; the label goes with corner 1.
void TRIANGLE_3D_PLOT(const Vec3& p1, const Vec3& p2, const Vec3& p3, std::string_view label = {});
void QUADRANGLE_3D_PLOT(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, std::string_view label = {});
// Closed polyline circle for the frustum outline: `segments` below 3 follow the plot accuracy
// (12..360); radius <= 0 draws nothing; DXF form: DXF_CIRCLE_PLOT.
void RING_3D_PLOT(std::string_view name, const Vec3& c, const Vec3& normal, double radius, int segments, int& status);

// ---- bodies about the local z axis -----------------------------------------------------------------
// Two stacked frusta: top section (radius r1, or semi-axes a, b) at z_top, r2 at z_top - l1, r3 at
// z_top - l1 - l2. DXF form: one polygon mesh; ogl form: faces and the outline in the alternate
// line set; other forms: the outline. status 0 after an outline.
void CONE_3D_PLOT(std::string_view name, std::string_view comment, double r1, double r2, double r3, double l1,
                  double l2, double z_top, int n, int& status);
void MULTIGONAL_CONE_3D_PLOT(std::string_view name, std::string_view comment, double r1, double r2, double r3,
                             double l1, double l2, double z_top, int n, int& status);
void ELLIPTIC_CONE_3D_PLOT(std::string_view name, std::string_view comment, double a, double b, double r2, double r3,
                           double l1, double l2, double z_top, int n, int& status);
// n facets between two circles (or ellipses sampled at equal polar angles); a degenerate rim
// becomes the apex of triangles. n < 3 or both rims degenerate: nothing.
void FRUSTUM_FACES_3D_PLOT(std::string_view label, double ra, double rb, double za, double zb, int n);
void ELLIPTIC_FRUSTUM_FACES_3D_PLOT(std::string_view label, double aa, double ba, double ab, double bb, double za,
                                    double zb, int n);
// Polar radius of the ellipse with semi-axes a (x) and b (y) at polar angle theta.
double ellipse_polar_radius(double a, double b, double theta);
// Bottom radius r1 at z1, top radius r2 at z1 + length, n sectors. status 0, or 1 after the
// "no plot of conical frustrum" report.
void CONICAL_FRUSTRUM_3D_PLOT(double r1, double r2, double z1, double length, int n, int& status);
// Pyramidal flare from the aperture (half sizes a, b at za) to the throat (a2, b2 at zb), with a
// waveguide half as long as the flare beyond the throat when asked.
void RECTANGULAR_FEED_3D_PLOT(std::string_view name, std::string_view comment, double a, double b, double za,
                              bool waveguide, double a2, double b2, double zb, int& status);

// ---- markers, segments, DXF entities ----------------------------------------------------------------
// Three segments through p along the object's axes, each the marker size long.
void CROSS_3D_PLOT(const Vec3& p, int& status);
void SEGMENT_3D_PLOT(const Vec3& p1, const Vec3& p2, std::string_view name, std::string_view comment, int& status);
// One DXF LINE (points in object coordinates) when a DXF plot file is open.
void DXF_LINE_PLOT(const Vec3& p1, const Vec3& p2, int dxf_colour, std::string_view name, std::string_view comment);
// One DXF polygon mesh of `rows` rows of `columns` points (object coordinates, row by row); each row
// is closed by its first point again. Nothing below 1 row or 3 columns. status 0.
void DXF_MESH_PLOT(std::string_view name, std::string_view comment, int rows, int columns,
                   const std::vector<Vec3>& points, int& status);
// Sets the frame from explicit axes as COOR_3D_PLOT_SYS does, failures under its own name.
void PLOT_3D_COOR2(const Vec3& origin, const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis, int& status);

// ---- mode-aware faces (the form of the request decides) --------------------------------------------
// Quadrilaterals, four consecutive corners per face in object coordinates: ogl form data lines,
// xyz form outlines, DXF form 3DFACE entities; in GUI mode the face records.
void PLOT_3D_QUADRANGLES(const std::vector<Vec3>& corners, int& status);
void plot_triangle_sp(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3);
void plot_quadrangle_by_form(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, std::string_view comment,
                             std::string_view name);
void plot_triangle_by_form(const Vec3& p1, const Vec3& p2, const Vec3& p3, std::string_view comment,
                           std::string_view name);
// One DXF 3DFACE (corners in object coordinates) when a DXF plot file is open; edges false hides
// all four edges.
void dxf_3dface(const std::array<Vec3, 4>& corners, bool edges, int dxf_colour, std::string_view name,
                std::string_view comment);

// The face records of corners already in plot coordinates (four per face), in the current colour
// index; flag >= 0 replaces the computed flag. Failures reported under `routine`.
void send_face_records(std::string_view routine, const std::vector<Vec3>& corners, int& status, int flag = -1);

// ---- the scratch store of plot data lines -------------------------------------------------------
// Two files the system creates (removed when the program ends): the lines of the running plot go
// to one, the lines of the previous plot are read from the other. Opens both on first use and
// empties the one to write. Empty on success, otherwise the failure text.
std::string plot_scratch_open();
// One line as a 256-character record of the write file; marks the store written.
void plot_scratch_store(std::string_view line);
// After a plot that stored lines: the written file becomes the one to read, the other is emptied.
void plot_scratch_swap();
// Sends the block of `object` (object number) that the previous plot stored again, to the plot
// data file and the GUI. -1 when the block was found and replayed, else 0. status 0, or 1 after a
// report.
int REUSE_OF_PLOT_DATA(int object, int& status);

}  // namespace zoral

// cadexport.h — the flat CAD export layer: profiles revolved into shells or planar outlines, written
// as STEP or IGES files. Every length and tolerance is in millimetres.
//
// One export at a time (process-wide state): cad_export_begin, then per piece of geometry either 3D
// pieces closed by cad_revolve_and_transfer or 2D pieces closed by cad_transfer_sewn_2d, then
// cad_write_file. Every routine sets status 0 on entry; the layer prints nothing, callers report.
#pragma once

namespace zoral {

// The status of a 3D piece that meets neither end of the profile chain within tolerance: the
// geometry handed over has a gap, which is the caller's to explain, not a failure of the library.
constexpr int cad_piece_apart = 2;

// Coordinates past this extent (10 km, in millimetres), or not finite, are refused with
// cad_out_of_extent before the CAD library sees them: its algorithms do not end on them.
constexpr double cad_max_extent_mm = 1e7;
constexpr int cad_out_of_extent = 3;

// The text a caller reports for a status of the layer other than cad_piece_apart.
inline const char* cad_status_text(int status)
{
    return status == cad_out_of_extent ? "Coordinates beyond 10 km cannot be exported" : "Error returned from OCC";
}

// mode 1 = STEP (writer tolerance = tolerance), any other = IGES in millimetres. Discards any writer
// or chain an aborted export left behind. status -1 when the CAD library fails.
void cad_export_begin(double tolerance, int mode, int& status);

// Every routine taking coordinates sets status cad_out_of_extent when one lies past
// cad_max_extent_mm, and then does nothing else.

// Appends the segment x1,y1,z1,x2,y2,z2 to the profile chain; a zero-length segment adds nothing.
// status cad_piece_apart when the segment meets neither end of the chain within tolerance (it is
// not added); -1 when the CAD library fails.
void cad_add_line_3d(const double segment[6], double tolerance, int& status);

// Appends a curve interpolated through n points (x,y,z consecutive) to the profile chain.
// status 1 when n <= 1; cad_piece_apart when the curve does not join the chain; -1 when the
// interpolation fails (points closer than tolerance).
void cad_add_interpolated_curve_3d(int n, const double* points, double tolerance, int& status);

// Revolves the chain about the axis (a point, then a second point giving the direction) into one
// shell and hands it to the writer; an empty chain transfers nothing. status -1 when refused.
void cad_revolve_and_transfer(const double axis[6], int& status);

// Adds a straight edge x1,y1,x2,y2 in the x-y plane to the outline; a zero-length one adds nothing.
void cad_add_line_2d(const double segment[4], double tolerance, int& status);

// Adds an edge interpolated through n points (x,y consecutive) to the outline.
// status 1 when n <= 1; -1 when the interpolation fails.
void cad_add_interpolated_curve_2d(int n, const double* points, double tolerance, int& status);

// Sews the outline and hands it to the writer as a curve set; an empty outline transfers nothing.
void cad_transfer_sewn_2d(int& status);

// The status of a write when no curve or surface was handed over since cad_export_begin: the
// writers refuse an empty model, and the reason lies with the geometry, not with the file.
constexpr int cad_nothing_to_write = -2;

// What the file's header names (STEP FILE_NAME and FILE_DESCRIPTION, the IGES global section): the
// file as the user named it (the written one may be a temporary beside it) and the horn it holds.
// Set after cad_export_begin, which clears both.
void cad_name_header(const char* file_name, const char* model_name);

// Writes the file named by the first name_length characters of name and releases the writer.
// status cad_nothing_to_write when nothing was transferred (no file is written); -1 when there is
// no writer or writing fails, and then cad_write_error() gives the system's error number of the
// failure (a full disk, a size limit), 0 when the library left none.
void cad_write_file(const char* name, int name_length, int& status);
int cad_write_error();

// Pieces in the current chain (3D curves or 2D edges share the one count).
int cad_chain_count();

// The most poles of the profile stretch that sweeps one face of the shells revolved since
// cad_export_begin: each face carries its own piece of the profile, so that the shell, and the
// file, grow with the pieces rather than with their square (tests; what a writer makes of the
// shell need not show it).
int cad_widest_face_poles();

}  // namespace zoral

// grid_set.cpp — the grid part of field_storage objects: GRID_CREATE, GRID_SET and the attribute
// reader of spherical grids with its echo lines and the beam grid file.
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/kind_reader.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Creates the grid part of a field storage object and fills it from the attributes the user gave.
// An attribute that is absent leaves the stored value alone, so an object can be set in several
// passes. Reading stops at the first attribute that fails, and the working limits are derived only
// after the whole set has succeeded. The codes in the keyword tables start at 1, which leaves 0
// free to mean that no word was chosen.
constexpr Keyword kTruncations[] = {{"rectangular", 1}, {"elliptical", 2}};
constexpr Keyword kGridTypes[] = {{"uv", grid_uv},
                                  {"elevation_over_azimuth", grid_elevation_over_azimuth},
                                  {"elevation_and_azimuth", grid_elevation_and_azimuth},
                                  {"azimuth_over_elevation", grid_azimuth_over_elevation},
                                  {"theta_phi", grid_theta_phi}};
// The form of an input file a grid kind reads; kept as its word.
constexpr Keyword kFileForms[] = {{"formatted", 1}, {"unformatted_single", 2}, {"unformatted_double", 3}};

// True means that reading may go on, whether the range was read or not given. The echo line is
// written only after the count has passed, so a refused range is not reported as accepted.
bool read_grid_range(KindReader& r, std::string_view attribute, std::string_view label, double& start, double& end,
                     int& count, std::string_view too_few)
{
    if (!r.given(attribute))
        return true;
    if (!r.read_range(attribute, start, end, count))
        return false;
    if (count < 1)
        return r.too_few_points(too_few, attribute);
    KAV_LSI_WRITE_OUT(angle_range_line(label, start, end, count));
    return true;
}

bool spherical_grid_set(FIELD_STORAGE_RECORD& rec)
{
    KindReader r(rec, "SPHERICAL_GRID_SET");
    GRID_RECORD& g = *rec.grid;
    // This kind makes grid_working_limits treat the ranges as degrees, except for uv.
    g.coordinate_kind = 2;
    // The chain stops at the first reader that returns false, so the order of the calls is also
    // the order in which echoes and errors appear.
    if (!r.read_coor_sys() || !r.read_polarisation(kSphericalPolarisations) || !r.read_near_far() ||
        !r.read_polarisation_modification() || !r.read_e_h())
        return false;
    if (!read_grid_range(r, "x_range", " X range : ", g.given[0], g.given[1], g.nx, " Too few points in x_range") ||
        !read_grid_range(r, "y_range", " Y range : ", g.given[2], g.given[3], g.ny, " Too few points in y_range") ||
        !r.read_near_dist(g.near_dist, true))
        return false;
    int code = 0;
    std::string word;
    if (!r.keyword("truncation", kTruncations, " Invalid grid truncation", " Grid truncation : ", code, word))
        return false;
    if (code != 0)
        g.truncation = code;
    if (!r.keyword("grid_type", kGridTypes, " Invalid grid type", " Grid type : ", code, word))
        return false;
    if (code != 0)
        g.grid_type = code;
    if (r.given("beam_grid_file")) {
        std::optional<std::string> file;
        double value = 0.0;
        int st = 0;
        GET_GEN_CP(rec.tree, "beam_grid_file", 1, value, file, st);
        // A failure to fetch the text is kept apart from an empty text, which is a valid way to
        // remove the file.
        if (st != 0)
            return r.service_failed();
        // An empty text may arrive as its quotes alone ("" from the GUI's data mode): no file.
        const std::string name = file ? trim(*file, " \"") : std::string();
        KAV_LSI_WRITE_OUT(" File name : " + name);
        if (!name.empty()) {
            // The file is read into a local first, so a file that fails leaves the beams of the
            // record as they were.
            BeamGridFile beams;
            std::string where;
            if (const std::string failure = read_beam_grid_file(name, beams, &where); !failure.empty()) {
                // Some failures, such as a file that does not exist, carry no detail; the two
                // extra lines are then left out.
                if (!where.empty()) {
                    OM_MESSAGE_LINE(where);
                    OM_MESSAGE_LINE("Beam grid file: " + name);
                }
                return r.fail(failure);
            }
            // The count and the three lists must change together: GRID_BEAM_CENTRES runs up to
            // beam_centres and indexes all three with it.
            g.beam_centres = static_cast<int>(beams.names.size());
            g.beam_names = beams.names;
            g.beam_x = beams.x;
            g.beam_y = beams.y;
            // Kept in the record because the comparison at the end also runs when a later call
            // changes grid_type alone. A stored theta_phi file (7) with the grid switched to uv
            // (1) is then refused.
            g.beam_file_grid_type = beams.grid_type;
            KAV_LSI_WRITE_OUT(" Beam grid file : " + name);
        } else {
            // An empty name drops the earlier beams and brings back the defaults of a new record,
            // so no old centre can shift the grid.
            g.beam_centres = 0;
            g.beam_names = {" "};
            g.beam_x = g.beam_y = {0.0};
            g.beam_file_grid_type = 0;
        }
        g.beam_grid_file = name.empty() ? std::string(" ") : name;
    }
    if (!r.keyword("file_form", kFileForms, " Invalid file_form", " File form : ", code, word))
        return false;
    if (code != 0)
        rec.file_form = word;
    // The file's grid type belongs to this grid: another grid's file does not change the check.
    if (!trimmed(g.beam_grid_file).empty() && g.beam_file_grid_type != g.grid_type)
        return r.fail("The grid type in the beam grid file does not match the grid type in the object");
    // Both counts start at -1, so the object counts as complete only once both ranges have been
    // given, in this call or an earlier one.
    return r.mark_completeness(g.nx >= 1 && g.ny >= 1);
}

}  // namespace

// Only a spherical grid gets a usable starting type, uv; for another class name grid_type stays 0
// and the second class level is not touched. The size tests allow for a class_kinds list with
// fewer levels.
void GRID_CREATE(std::string_view class_name, FIELD_STORAGE_RECORD& rec)
{
    rec.grid = std::make_unique<GRID_RECORD>();
    if (!rec.class_kinds.empty())
        rec.class_kinds[0] = kGridKind;
    if (trimmed(class_name) == "spherical_grid") {
        rec.grid->grid_type = grid_uv;
        if (rec.class_kinds.size() >= 2)
            rec.class_kinds[1] = kSphericalGrid;
    }
    rec.comment = fixed_text("Field data in grid", 132);
}

void SPHERICAL_GRID_SET(FIELD_STORAGE_RECORD& rec, int& status) { status = spherical_grid_set(rec) ? 0 : 1; }

// Accepts only an object whose second class level is a spherical grid and whose grid part exists,
// since the reader uses that part without testing it.
void GRID_SET(FIELD_STORAGE_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "GRID_SET";
    status = 0;
    if (rec.class_depth <= 2 || rec.kind(2) != kSphericalGrid || !rec.grid)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    // The working limits follow only on success. A theta_phi x_range from -90 to 90 is then stored
    // as given and becomes about -1.5708 to 1.5708 in working.
    SPHERICAL_GRID_SET(rec, status);
    if (status != 0)
        return fail_object(status, rec.number, routine, "Not able to update object with new data.");
    // Spherical grids hold angles and direction cosines only: no length unit is needed.
    rec.grid->working = grid_working_limits(*rec.grid, 1.0);
}

}  // namespace zoral

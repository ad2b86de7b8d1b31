// field_storage_output.cpp — where the blocks of a field computation run go: the legacy cut or grid
// file, or one double-complex field variable of an EDI file, written anew or added to.
#include <cmath>
#include <filesystem>

#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/cut_kinds/legacy_cut_file.h"
#include "class/field_storage/cut_kinds/legacy_grid_file.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/field_storage_internal.h"
#include "class/wavelength/wavelength.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;

// ---- legacy cut file --------------------------------------------------------------------------

LegacyCutFile& cut_file()
{
    // Opening, writing and closing come as separate calls, so the file object has to outlive each
    // of them. There is one, hence one legacy cut output at a time.
    static LegacyCutFile f;
    return f;
}

// Turns the partition number into open (0), write (1..count) or close (above count) on the shared
// cut file. Each operation answers with a text, and an empty text means success.
void CUT_KAVRO_IO(FIELD_STORAGE_RECORD& rec, int partition, int frequency, bool add, FIELD_BLOCK& block, int& status)
{
    status = 0;
    const FIELD_PARTITION_STATE& state = field_partition_state();
    std::string failure;
    if (partition == 0) {
        // The geometry must already have been set up for this object, since angles, start and step
        // are taken from it and not from the record.
        const CutGeometry& g = current_cut_geometry();
        CUT_FILE_RECORD r;
        r.add = add;
        r.text_line = rec.comment;
        r.polarisation_code = rec.polarisation_code;
        r.cut_type = rec.cut->cut_type;
        r.cut_angles = g.cut_angles;
        r.start = g.file_start;
        r.increment = g.file_step;
        r.file_name = rec.file_name.value_or("");
        // The opening also marks the work block as near or far and electric or magnetic, as the
        // object asks.
        block.near_far = rec.near_far;
        block.e_h = rec.e_h;
        failure = cut_file().open(r, state, rec.near_far == 2);
    } else if (partition > state.partition_count) {
        failure = cut_file().close(frequency != 0);  // frequency 0: the run was abandoned
    } else {
        failure = cut_file().write(partition, state, block, rec.e_h == 1);
    }
    if (failure.empty())
        return;
    // The file's own words are reported first, then a general line naming this routine.
    fail_object(status, rec.number, "FIELD_LIB_IO_CUT", failure);
    OM_OBJECT_MESSAGE(rec.number, "CUT_KAVRO_IO", "FATAL", "Error in cut file output");
}

// ---- legacy grid file ---------------------------------------------------------------------------

LegacyGridFile& grid_file()
{
    // Kept between calls for the same reason as the cut file: one opening serves all partitions
    // until the close.
    static LegacyGridFile f;
    return f;
}

// The text header's lookups of the opening: the source, the frequency object and the polarisation
// frame, each by its number, and the header built from them. False after a failed lookup, reported
// on behalf of the object with status 1, before any file is touched.
bool grid_header_lookups(const FIELD_STORAGE_RECORD& rec, int source, GRID_FILE_RECORD& r, int& status)
{
    constexpr std::string_view routine = "GRID_KAVRO_IO";
    // Uses its own status, so a failed lookup changes nothing for the caller, who picks the report
    // text.
    auto name_of = [](int number, std::string& name) {
        int st = 0;
        OM_GET_NAME(number, name, st);
        name = std::string(trimmed(name));
        return st == 0;
    };
    std::optional<std::string> source_name;
    // A source number below 1 means no source name: the optional stays empty and no lookup is
    // made.
    if (source >= 1) {
        source_name.emplace();
        if (!name_of(source, *source_name)) {
            fail_object(status, rec.number, routine, "Illegal class.");
            return false;
        }
    }
    if (rec.frequency == 0) {
        fail_object(status, rec.number, routine, "Frequency object must be specified in field_storage");
        return false;
    }
    // The run resolved these objects before the opening: a lookup that fails now is our own fault.
    auto internal = [&](std::string_view text) {
        fail_object(status, rec.number, routine, text, true);
        return false;
    };
    int st = 0;
    r.frequencies = FREQ_N(rec.frequency, st);
    if (st != 0)
        return internal("Number of frequencies not found");
    std::string frequency_text, frequency_name;
    WAVELENGTH_STRING(rec.frequency, frequency_text, st);
    if (st != 0)
        return internal("String of frequency object not found");
    if (!name_of(rec.frequency, frequency_name))
        return internal("Name of frequency object not found");
    std::optional<std::string> polarisation_name;
    // As for the source, only a real object number gives a name; 0 leaves the optional empty.
    if (rec.pol_mod_coor_sys >= 1) {
        polarisation_name.emplace();
        if (!name_of(rec.pol_mod_coor_sys, *polarisation_name))
            return internal("Name of polarisation coor sys not found");
    }
    // The header depends on r.add, so the caller has to set that field before calling this
    // function.
    r.text_header =
        grid_text_header(r.add, rec.comment, source_name, frequency_name, frequency_text, polarisation_name);
    return true;
}

// Follows the same open, write and close scheme as the cut output, but the opening first resolves
// the names for the text header.
void GRID_KAVRO_IO(FIELD_STORAGE_RECORD& rec, int partition, int frequency, bool add, FIELD_BLOCK& block, int source,
                   int& status)
{
    status = 0;
    const FIELD_PARTITION_STATE& state = field_partition_state();
    std::string failure;
    if (partition == 0) {
        const GRID_RECORD& g = *rec.grid;
        GRID_FILE_RECORD r;
        r.add = add;
        // The given limits are stored as x start, x end, y start, y end.
        r.x_start = g.given[0], r.x_end = g.given[1], r.y_start = g.given[2], r.y_end = g.given[3];
        r.nx = g.nx, r.ny = g.ny;
        r.polarisation_code = rec.polarisation_code;
        // The number of beams follows from the step table, so beam_x_steps must be filled before
        // the opening.
        r.beams = static_cast<int>(g.beam_x_steps.size());
        r.grid_type = g.grid_type;
        // A far field is written with two components, a near field with three.
        r.components = rec.near_far == 2 ? 2 : 3;
        // Truncation code 2 becomes 1 in the file, every other code 0.
        r.truncation = g.truncation == 2 ? 1 : 0;
        r.beam_x_steps = g.beam_x_steps;
        r.beam_y_steps = g.beam_y_steps;
        r.file_name = rec.file_name.value_or("");
        // The lookup has already reported and set status 1, and the grid file has not been opened.
        if (!grid_header_lookups(rec, source, r, status))
            return;
        failure = grid_file().open(r, rec.near_far == 2);
    } else if (partition > state.partition_count) {
        failure = grid_file().close(frequency != 0);  // frequency 0: the run was abandoned
    } else {
        failure = grid_file().write(partition, state, block, rec.e_h == 1);
    }
    if (failure.empty())
        return;
    fail_object(status, rec.number, "FIELD_LIB_IO_CUT", failure);
    OM_OBJECT_MESSAGE(rec.number, "GRID_KAVRO_IO", "FATAL", "Error in grid file output");
}

// ---- EDI description --------------------------------------------------------------------------

namespace cls {
// Class codes that go into the EDI description. The theta-phi row of kTypes in GRID_EDI_CLASSES
// repeats 12, 13, 28 and 34 as plain numbers, so a change here must be made there too.
constexpr int Z = 9, Theta = 12, Phi = 13, DistanceR = 19, DistanceRho = 20;
constexpr int ScanThetaPhi = 28, ScanPhiZRho = 33, ScanThetaPhiR = 34;
constexpr int Cartesian = 50, Spherical = 52, Ludwig3 = 53, Circular = 56, Elliptical = 57;
constexpr int FieldE = 86, FieldH = 87, Pattern = 97;
}  // namespace cls

// Picks the EDI class of the stored components from the sampling surface and the polarisation
// code. A plane accepts only code 3; a sphere accepts codes 1 to 4, so the ratio kinds and the
// power kind are refused with status 1.
int FIELD_STORAGE_POLARIZATION_CLASS(const FIELD_STORAGE_RECORD& rec, int& status)
{
    status = 0;
    // A record with neither part gives class 0 with status 0, so this case is not an error here.
    if (!rec.cut && !rec.grid)
        return 0;
    const int kind = rec.grid ? rec.grid->coordinate_kind : rec.cut->component_frame;  // 1 plane, 2 sphere
    const int code = rec.polarisation_code;
    int projection = 0;
    // For a sphere, code minus 1 is the index: code 3 reads entry 2, Ludwig3.
    if (kind == 1 && code == 3)
        projection = cls::Cartesian;
    else if (kind == 2 && code >= 1 && code <= 4)
        projection = std::array{cls::Spherical, cls::Circular, cls::Ludwig3,
                                cls::Elliptical}[static_cast<std::size_t>(code) - 1];
    if (projection == 0) {
        status = 1;
        KAV_LSI_ADD_LINE("selected type of grid sampling in EDI format");
        KAV_LSI_MESSAGE("FIELD_STORAGE_POLARIZATION_CLASS", "FATAL", "Selected polarization not available for ");
    }
    return projection;
}

// Describes a cut as two scan axes, plus a distance axis of one value for a near field. Beams do
// not occur in cuts, so the beam entries are cleared.
void CUT_EDI_CLASSES(const FIELD_STORAGE_RECORD& rec, EDI_FIELD_DESCRIPTION& d)
{
    const CUT_RECORD& cut = *rec.cut;
    d.beam_count = 0;
    d.beam_pointing = false;
    d.beam_class = 0;
    // Components, two axes and frequency make 4; the distance axis makes it 5.
    d.variable_rank = d.far_field ? 4 : 5;
    d.coordinate_kind = cut.component_frame;
    std::string name;
    if (cut.component_frame == 1) {
        d.scan_range_class = cls::ScanPhiZRho;
        d.axis_codes = {cls::Phi, cls::Z, cls::DistanceRho};
        // The second axis is the fixed near distance, so its start and end are equal and its count
        // is 1.
        d.axis_start = {cut.phi_start, cut.near_dist, cut.rho_start_m};
        d.axis_end = {cut.phi_end, cut.near_dist, cut.rho_end_m};
        d.axis_count = {cut.phi_count, 1, cut.rho_count};
        name = "PlaneCut";
        // Each entry is the 1-based place in the container of the dimension the writer wants next.
        // The container runs frequency, phi, z, rho, components, so {5, 4, 2, 3, 1} means
        // components, rho as columns, phi as rows, z, frequency. The other cut type swaps rho and
        // phi.
        d.dim_codes = cut.cut_type == 1 ? std::array{5, 4, 2, 3, 1, 0} : std::array{5, 2, 4, 3, 1, 0};
    } else {
        d.scan_range_class = d.far_field ? cls::ScanThetaPhi : cls::ScanThetaPhiR;
        d.axis_codes = {cls::Theta, cls::Phi, cls::DistanceR};
        d.axis_start = {cut.theta_start, cut.phi_start, cut.near_dist};
        d.axis_end = {cut.theta_end, cut.phi_end, cut.near_dist};
        d.axis_count = {cut.theta_count, cut.phi_count, 1};
        name = "SpherCut";
        // Type 1 runs along theta within a row, with one row for each phi; the other type
        // exchanges the two.
        const bool polar = cut.cut_type == 1;
        if (d.far_field)
            d.dim_codes = polar ? std::array{4, 2, 3, 1, 0, 0} : std::array{4, 3, 2, 1, 0, 0};
        else
            d.dim_codes = polar ? std::array{5, 2, 3, 4, 1, 0} : std::array{5, 3, 2, 4, 1, 0};
    }
    // A name given by the caller wins; the kind's own name only fills a blank.
    if (trimmed(d.class_name).empty())
        d.class_name = name;
    // The fourth entry is the distance, the fifth the beam and the last the frequency, with 0 for
    // an absent dimension: {1, 2, 3, 0, 0, 4} for a far cut and {1, 2, 3, 4, 0, 5} for a near one.
    d.dim_order = {1, 2, 3, d.far_field ? 0 : 4, 0, d.variable_rank};
}

// Which scan range, axes and beam pointing describe a spherical grid; status 1 after a refusal.
void GRID_EDI_CLASSES(const FIELD_STORAGE_RECORD& rec, EDI_FIELD_DESCRIPTION& d, int& status)
{
    constexpr std::string_view routine = "GRID_EDI_CLASSES";
    const GRID_RECORD& g = *rec.grid;
    const bool blank_name = trimmed(d.class_name).empty();
    // A grid without beam entries still counts as one beam.
    d.beam_count = std::max(static_cast<int>(g.beam_x.size()), 1);
    // A single beam gets the beam dimension too once beam centres are in use, so the rank cannot
    // be told from the beam count alone.
    d.beam_pointing = d.beam_count > 1 || g.beam_centres > 0;
    const bool far = d.far_field, beams = d.beam_pointing;
    // A near grid with beams reaches 5 + 1 = 6, which fills the six-entry arrays used by the
    // writer.
    d.variable_rank = (far ? 4 : 5) + (beams ? 1 : 0);
    d.coordinate_kind = 2;
    struct TypeClasses {
        int type;
        const char* name;
        int axis1, axis2, scan_far, scan_near, beam;
    };
    // One row for each grid type: name, the two axis classes, the scan range class for far and
    // near fields, and the beam class. A new grid type needs a row here to be stored in EDI.
    static constexpr TypeClasses kTypes[] = {
        {grid_uv, "UVGrid", 21, 22, 29, 37, 44},
        {grid_elevation_over_azimuth, "AzElGrid", 14, 15, 30, 35, 42},
        {grid_azimuth_over_elevation, "ElAzGrid", 16, 17, 31, 36, 43},
        {grid_theta_phi, "SpherGrid", 12, 13, 28, 34, 41},
    };
    const TypeClasses* t = nullptr;
    for (const TypeClasses& c : kTypes)
        if (c.type == g.grid_type)
            t = &c;
    // Must stay ahead of the first use of t, which is null for a type without a row.
    if (!t)
        return fail_object(status, rec.number, routine, "Can't save the type of field storage in EDI format");
    const bool swap = g.grid_type == grid_theta_phi;  // theta (the grid's Y) is the first axis
    d.axis_codes = {t->axis1, t->axis2, cls::DistanceR};
    // The exchange puts theta first: given limits {0, 90, 10, 30} are x from 0 to 90 and y from 10
    // to 30, and for a theta-phi grid they yield starts {10, 0} and ends {30, 90}.
    d.axis_start = {swap ? g.given[2] : g.given[0], swap ? g.given[0] : g.given[2], g.near_dist};
    d.axis_end = {swap ? g.given[3] : g.given[1], swap ? g.given[1] : g.given[3], g.near_dist};
    d.axis_count = {swap ? g.ny : g.nx, swap ? g.nx : g.ny, 1};
    d.scan_range_class = far ? t->scan_far : t->scan_near;
    d.beam_class = t->beam;
    // Columns of the block run along the grid's x. That is container place 2 normally, and 3 when
    // theta has been put first.
    const int column = swap ? 3 : 2, row = swap ? 2 : 3;
    if (far && !beams)
        d.dim_codes = {4, column, row, 1, 0, 0};
    else if (far || !beams)
        d.dim_codes = {5, column, row, 4, 1, 0};
    else
        d.dim_codes = {6, column, row, 4, 5, 1};
    if (blank_name)
        d.class_name = t->name;
    // Beam directions in the units of the given limits; a centre beyond the source's beams has no
    // steps and points at the grid's own centre.
    const double dx = range_step(g.given[0], g.given[1], g.nx), dy = range_step(g.given[2], g.given[3], g.ny);
    std::vector<double> directions(2 * static_cast<std::size_t>(d.beam_count), 0.0);
    // All values of the first axis come first, then all of the second. For two beams without
    // exchange, beam index 1 stores its x at 1 and its y at 3; with exchange its x goes to 3 and
    // its y to 1.
    const int a = swap ? 1 : 0, b = swap ? 0 : 1;
    for (int k = 0; k < d.beam_count; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        const int xs = uk < g.beam_x_steps.size() ? g.beam_x_steps[uk] : 0;
        const int ys = uk < g.beam_y_steps.size() ? g.beam_y_steps[uk] : 0;
        directions[uk + static_cast<std::size_t>(a * d.beam_count)] = dx * xs;
        directions[uk + static_cast<std::size_t>(b * d.beam_count)] = dy * ys;
    }
    d.beam_directions = directions;
    d.dim_order = {1, 2, 3, far ? 0 : 4, beams ? (far ? 4 : 5) : 0, d.variable_rank};
}

// ---- EDI writer ---------------------------------------------------------------------------------

struct EdiWriterState {
    // State from the opening of an EDI file to its close, shared by the calls for each partition.
    // The handle means something only while open is true.
    int handle = 0;
    bool open = false;
    bool far = true;
    int components = 2;
    int rank = 0;
    // Variable names in the file; edi_box takes one of them by the object's choice of electric or
    // magnetic.
    std::string e_name, h_name;
    std::array<std::string, 6> names;  // writing order
    std::array<int, 6> sizes{};
    // Buffers kept between boxes so that their memory is reused: read holds values already in the
    // file, gathered the two-component points.
    std::vector<cplx> read, gathered;
    bool add = false;
};

EdiWriterState& writer()
{
    static EdiWriterState w;
    return w;
}

EDI_FIELD_DESCRIPTION& description()
{
    // Filled when a file is opened and read again by the add check and by each box, so it has to
    // stay unchanged until the run closes.
    static EDI_FIELD_DESCRIPTION d;
    return d;
}

std::string edi_text(int handle, int code) { return edi_error_string(handle, code); }

// The scan axes' first and last values and the frequencies of the file against the description.
bool FIELD_STORAGE_ADD_CHECK(int handle, const EdxFieldCheck& file)
{
    constexpr std::string_view routine = "FIELD_STORAGE_ADD_CHECK";
    auto refuse = [&](const std::string& text) {
        // The message text is cut to 80 characters.
        KAV_LSI_MESSAGE(routine, "FATAL", text.substr(0, 80));
        return false;
    };
    const EDI_FIELD_DESCRIPTION& d = description();
    // The rank is settled first because the comparison below goes place by place.
    if (file.rank != d.variable_rank)
        return refuse("Rank of field in file differs from field to be added");
    int st = 0;
    const int nf = FREQ_N(d.frequency_object, st);
    // Builds the expected container order: frequency, scan axes, beam if there is one, components.
    // The file's dimensions are compared with these lists in the same order.
    std::vector<int> classes{edx_code::Frequency}, sizes{nf};
    // The third axis, the distance, exists only for near fields.
    const int axes = d.far_field ? 2 : 3;
    for (int j = 0; j < axes; ++j) {
        classes.push_back(d.axis_codes[static_cast<std::size_t>(j)]);
        sizes.push_back(d.axis_count[static_cast<std::size_t>(j)]);
    }
    if (d.beam_pointing) {
        classes.push_back(d.beam_class);
        sizes.push_back(d.beam_count);
    }
    classes.push_back(d.polarisation_class);
    sizes.push_back(d.far_field ? 2 : 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(file.rank) && i < classes.size(); ++i) {
        if (sizes[i] != file.sizes[i])
            return refuse("Unconsistent sizes between field in file  and field to be added");
        if (classes[i] != file.domain_classes[i])
            return refuse("Unconsistent domains between field in file  and field to be added");
    }
    auto read_values = [&](const std::string& domain, int n, std::vector<double>& v) {
        // At least one element is kept, so front() is valid even for a count of 0.
        v.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
        const int component = 1, rank = 1, first = 1;
        int rc = edi_get_double_array(&handle, domain.data(), &component, &rank, &first, &n, v.data(),
                                      static_cast<int>(domain.size()));
        if (rc != 0) {
            // The second attempt passes the name without outer blanks and with a terminating NUL,
            // and only when this fails too is the addition refused.
            const std::string with_nul = std::string(trimmed(domain)) + '\0';
            rc = edi_get_double_array(&handle, with_nul.data(), &component, &rank, &first, &n, v.data(),
                                      static_cast<int>(with_nul.size()));
        }
        if (rc != 0) {
            KAV_LSI_ADD_LINE(trimmed(edi_text(handle, rc)));
            return refuse("Failed to fetch values of " + std::string(trimmed(domain)));
        }
        return true;
    };
    std::vector<double> v;
    for (int j = 0; j < axes; ++j) {
        const auto ju = static_cast<std::size_t>(j);
        const int n = d.axis_count[ju];
        // Place 0 of the file's domains is the frequency, so scan axis j is found at j + 1.
        if (!read_values(file.domain_names[ju + 1], n, v))
            return false;
        const double s = d.axis_start[ju], e = d.axis_end[ju];
        // Only the two ends are compared; the number of values was matched above, and points in
        // between are not looked at.
        const double first = v.front(), last = v[static_cast<std::size_t>(n) - 1];
        bool differs =
            (std::abs(s) < 1e-60 && std::abs(s - first) > 1e-14) || (std::abs(e) < 1e-60 && std::abs(e - last) > 1e-14);
        differs = differs || std::abs(s - first) > 1e-7 * std::abs(s) || std::abs(e - last) > 1e-7 * std::abs(e);
        if (differs)
            return refuse("Scan range of field in file differs from scan range of field to be added");
    }
    if (!read_values(file.domain_names[0], nf, v))
        return false;
    for (int i = 1; i <= nf; ++i) {
        // The frequency object yields wavelengths, so each is converted before comparing. The
        // tolerance is relative: 10 GHz matches within 1 kHz.
        const double f = c0 / WAVELEN_VAL(d.frequency_object, i, st);
        if (std::abs(f - v[static_cast<std::size_t>(i) - 1]) > 1e-7 * std::abs(f))
            return refuse("Frequency of field in file differs from frequency of field to be added");
    }
    return true;
}

// Opens a new file and defines its field container, or opens an existing one and checks that its
// field matches. Both ways end with the container's dimensions in the writer's order, which
// edi_box relies on.
void edi_open(FIELD_STORAGE_RECORD& rec, bool add, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_IO_FILE_EDI";
    EdiWriterState& w = writer();
    const std::string file = rec.file_name.value_or("");
    std::error_code ec;
    // Has to be asked before the file is created, since afterwards it would exist in either case.
    const bool existed = std::filesystem::exists(file, ec);
    auto failed = [&](std::string_view text) {
        // The discard applies only to a file that was really opened. An empty text means the
        // reason was reported already, so just the clean-up is done.
        status = 1;
        if (w.open) {
            edi_discard_file(&w.handle);  // nothing of a failed opening is written
            if (!existed)                 // nor is the empty file that opening made
                std::filesystem::remove(file, ec);
        }
        w.open = false;
        if (!text.empty())
            OM_OBJECT_MESSAGE(rec.number, routine, "FATAL", text);
    };
    EDI_FIELD_DESCRIPTION& d = description();
    w.add = add;
    w.far = rec.near_far == 2;
    std::vector<std::string> container_names;
    std::vector<int> container_sizes;
    if (!add) {
        std::string comment(trimmed(rec.comment));
        int st = 0;
        EDX_CREATE_FILE(w.handle, file, comment, st);
        if (st != 0)
            return failed("Can't open new EDI file");
        // Set as soon as the handle is valid, so that any later failure discards the file.
        w.open = true;
        FIELD_STORAGE_EDI_CLASSES(rec, d, st);
        if (st != 0)
            return failed("The field cannot be described in EDI format");
        EdxDomainList domains;
        // Matches the six places for names and sizes in the writer.
        domains.room = 6;
        EDX_NEW_FIELD_CONTAINER(w.handle, d, domains, w.e_name, st, &w.h_name);
        if (st != 0)
            return failed(edx_last_message());
        w.components = w.far ? 2 : 3;
        container_names = domains.names;
        container_sizes = domains.sizes;
    } else {
        // A field is added to one stored before: a file that is not there holds none, and opening
        // it would make an empty one.
        if (const std::string missing = missing_file_text(file); !missing.empty())
            return failed(missing);
        // The lengths follow the strings as separate arguments; 7 is the length of "unknown".
        const int rc = edi_open_file(&w.handle, file.data(), "unknown", static_cast<int>(file.size()), 7);
        if (rc < 0)  // the reader's own words say where and why: a damaged file is named and placed
            return failed("Can't open existing EDI file (for add_field): " + file + ": " + edi_open_error_string());
        w.open = true;
        EdxFieldCheck check;
        check.rank = 6;
        if (EDX_CHECK_FIELD_VARIABLE(w.handle, check) != 0)
            return failed(edx_last_message());
        // The existing file decides near or far and the component count, replacing what was taken
        // from the record.
        w.far = check.far_field;
        // The file's single variable gets both names, so the later choice by e_h leads to it
        // either way.
        w.e_name = w.h_name = check.components_name;
        w.components = check.component_count;
        int st = 0;
        // The description comes from the object and not from the file, which gives the check below
        // two independent sides.
        FIELD_STORAGE_EDI_CLASSES(rec, d, st);
        if (st != 0)
            return failed("The field cannot be described in EDI format");
        // Every refusal in the check has been reported, hence the empty text.
        if (!FIELD_STORAGE_ADD_CHECK(w.handle, check))
            return failed({});
        container_names = check.domain_names;
        container_sizes = check.sizes;
    }
    // From container order to the writer's own order.
    w.rank = d.variable_rank;
    // For a far spherical cut with codes {4, 2, 3, 1} the container order frequency, theta, phi,
    // components turns into components, theta, phi, frequency. Places beyond the rank get a blank
    // name and size 0.
    for (int g = 0; g < 6; ++g) {
        const int c = g < w.rank ? d.dim_codes[static_cast<std::size_t>(g)] : 0;
        w.names[static_cast<std::size_t>(g)] = c >= 1 && c <= static_cast<int>(container_names.size())
                                                   ? container_names[static_cast<std::size_t>(c) - 1]
                                                   : std::string();
        w.sizes[static_cast<std::size_t>(g)] = c >= 1 && c <= static_cast<int>(container_sizes.size())
                                                   ? container_sizes[static_cast<std::size_t>(c) - 1]
                                                   : 0;
    }
}

// One box of a partition: columns c0..c1 of rows r0..r1, points p.. of the block (0-based).
void edi_box(FIELD_STORAGE_RECORD& rec, int frequency, int beam, int c0, int c1, int r0, int r1, int p,
             FIELD_BLOCK& block, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_IO_FILE_EDI";
    EdiWriterState& w = writer();
    const bool electric = rec.e_h == 1;
    const std::string& var = electric ? w.e_name : w.h_name;
    // Starts are 1-based, and each dimension covers one value unless set below; frequency and beam
    // keep a count of 1.
    std::array<int, 6> first{}, count{};
    first.fill(1), count.fill(1);
    count[0] = w.far ? 2 : 3;  // components
    // The column and row limits are inclusive, hence the + 1.
    first[1] = c0, count[1] = c1 - c0 + 1;
    first[2] = r0, count[2] = r1 - r0 + 1;
    // The frequency is the last writing position, the beam (grids with beam centres) the one before.
    first[static_cast<std::size_t>(w.rank) - 1] = frequency;
    // Read from the shared description, not the record, so it agrees with the rank chosen at the
    // opening.
    if (description().beam_pointing)
        first[static_cast<std::size_t>(w.rank) - 2] = beam;
    if (!w.far)
        first[3] = 1, count[3] = 1;
    const int n = count[1] * count[2];
    std::string domains;
    std::array<int, 6> lens{};
    for (int g = 0; g < w.rank; ++g) {
        // Names are joined in fields of equal width, and their true lengths go in lens, so the
        // library can cut the long string apart.
        domains += fixed_text(w.names[static_cast<std::size_t>(g)], EDX_NAME_LENGTH);
        lens[static_cast<std::size_t>(g)] = static_cast<int>(trimmed(w.names[static_cast<std::size_t>(g)]).size());
    }
    // The block keeps three components for each point, for far fields too, so point p starts at
    // 3p.
    cplx* table = (electric ? block.e.data() : block.h.data()) + 3 * static_cast<std::size_t>(p);
    const int component = 1;
    // Adding reads the stored box, sums into the block itself and writes the sum back, so
    // afterwards the block holds the total and no longer the run's own field.
    if (w.add) {
        w.read.resize(3 * static_cast<std::size_t>(n));
        if (edi_get_dcomplex_domain(&w.handle, var.data(), &component, &w.rank, domains.data(), lens.data(),
                                    first.data(), count.data(), w.read.data(), static_cast<int>(var.size()),
                                    EDX_NAME_LENGTH) != 0) {
            return fail_object(status, rec.number, routine, "Failed to get field components variable");
        }
        // The strides differ: the file has count[0] values per point and the block three. In a far
        // field the second point's first component is read[2] and table[3].
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < count[0]; ++c)
                table[3 * i + c] += w.read[static_cast<std::size_t>(count[0] * i + c)];
    }
    const cplx* values = table;
    // The far field's third component is dropped and the pairs are packed together: four points
    // shrink from 12 values to 8. A near field is written straight from the block.
    if (w.far) {
        w.gathered.resize(2 * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            w.gathered[2 * static_cast<std::size_t>(i)] = table[3 * i],
                           w.gathered[2 * static_cast<std::size_t>(i) + 1] = table[3 * i + 1];
        values = w.gathered.data();
    }
    if (edi_put_dcomplex_domain(&w.handle, var.data(), &component, &w.rank, domains.data(), lens.data(), first.data(),
                                count.data(), values, static_cast<int>(var.size()), EDX_NAME_LENGTH) != 0) {
        fail_object(status, rec.number, routine,
                    electric ? "Failed to set E-field variable" : "Failed to set H-field variable");
    }
}

// Cuts a partition into rectangles, since the file takes a plain range in each dimension while a
// partition may begin and end inside a row. Rows with equal column limits are joined to save
// calls.
void edi_partition(FIELD_STORAGE_RECORD& rec, int k, int frequency, int beam, FIELD_BLOCK& block, int& status)
{
    const FIELD_PARTITION_STATE& s = field_partition_state();
    const auto ku = static_cast<std::size_t>(k);
    int end_row = 0, end_column = 0;
    // The last partition ends with the last row; any other ends one point before the next one
    // starts. If the next starts at row 3, column 5, this one ends at row 3, column 4; if it
    // starts at the first column of row 3, this one ends with row 2.
    if (k == s.partition_count) {
        end_row = s.row_count;
        end_column = s.row_last_column[static_cast<std::size_t>(end_row)];
    } else {
        const int r2 = s.start_row[ku + 1], c2 = s.start_column[ku + 1];
        if (c2 == s.row_first_column[static_cast<std::size_t>(r2)])
            end_row = r2 - 1, end_column = s.row_last_column[static_cast<std::size_t>(r2) - 1];
        else
            end_row = r2, end_column = c2 - 1;
    }
    // p counts the points already written, and so is the offset of the next box in the block.
    int r = s.start_row[ku], c0 = s.start_column[ku], p = 0;
    for (;;) {
        const int c1 = r == end_row ? end_column : s.row_last_column[static_cast<std::size_t>(r)];
        // With ten columns, a partition from row 1, column 3 to row 4, column 6 gives three boxes:
        // row 1 with 8 points at p = 0, rows 2 and 3 with 20 points at p = 8, and row 4 with 6
        // points at p = 28.
        int rl = r;
        while (rl < end_row) {
            const int next = rl + 1;
            const int last = next == end_row ? end_column : s.row_last_column[static_cast<std::size_t>(next)];
            if (s.row_first_column[static_cast<std::size_t>(next)] != c0 || last != c1)
                break;
            rl = next;
        }
        edi_box(rec, frequency, beam, c0, c1, r, rl, p, block, status);
        // Ends after the last row or at the first failed box; the remaining boxes are not tried.
        if (status != 0 || rl >= end_row)
            return;
        p += (c1 - c0 + 1) * (rl - r + 1);
        r = rl + 1;
        c0 = s.row_first_column[static_cast<std::size_t>(r)];
    }
}

void edi_close(FIELD_STORAGE_RECORD& rec, bool complete, int& status)
{
    EdiWriterState& w = writer();
    // Closing after a failed opening, or twice, does nothing.
    if (!w.open)
        return;
    w.open = false;
    // An abandoned run writes nothing, as the legacy files do: a new file is not made (its zeros
    // would read as a field), and an existing one, added to or not, stays as it was.
    if (!complete) {
        edi_discard_file(&w.handle);
        return;
    }
    const int rc = edi_close_file(&w.handle);
    if (rc != 0) {
        // The error text is fetched while the handle is still there, before the discard.
        fail_object(status, rec.number, "FIELD_STORAGE_IO_FILE_EDI", "Error from EDI:  " + edi_text(w.handle, rc));
        edi_discard_file(&w.handle);
    }
}

}  // namespace

void FIELD_STORAGE_EDI_CLASSES(const FIELD_STORAGE_RECORD& rec, EDI_FIELD_DESCRIPTION& d, int& status,
                               std::string_view name)
{
    // Starts from an empty description, so nothing of an earlier object is left in the shared one.
    d = EDI_FIELD_DESCRIPTION{};
    d.frequency_object = rec.frequency;
    // The label is limited to 10 characters; an empty one lets the grid or cut routine put in its
    // own name.
    d.class_name = std::string(name.substr(0, 10));
    d.far_field = rec.near_far == 2;
    if (d.far_field && rec.e_h != 1) {
        // A far field is stored as a radiation pattern, which is an electric field.
        return fail_object(status, rec.number, "FIELD_STORAGE_EDI_CLASSES",
                           "A far magnetic field cannot be stored in EDI format");
    }
    // Far is tested first: it gives a pattern, and only near fields are told apart as electric or
    // magnetic.
    d.quantity_class = d.far_field ? cls::Pattern : rec.e_h == 1 ? cls::FieldE : cls::FieldH;
    d.polarisation_class = FIELD_STORAGE_POLARIZATION_CLASS(rec, status);
    if (status != 0)
        return;
    // The grid is looked at before the cut, in the same order as for the polarisation class.
    if (rec.grid)
        GRID_EDI_CLASSES(rec, d, status);
    else if (rec.cut)
        CUT_EDI_CLASSES(rec, d);
}

// Sends each step of a run to the EDI writer or to a legacy file. The calls belong together: 0
// first, then the partitions, and finally one above the count, with the partition state kept in
// place throughout.
void FIELD_STORAGE_IO_FILE(FIELD_STORAGE_RECORD& rec, int partition, int frequency, int beam, bool add,
                           FIELD_BLOCK& block, int source, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_IO_FILE";
    status = 0;
    static bool first_call = true;
    if (first_call) {
        first_call = false;
        // Done on the first call in the process, whatever the file format of that object.
        if (EDX_LOAD_CLASSES() < 0) {
            return fail_object(status, rec.number, routine, "Can't load EDX classes", true);
        }
    }
    const int count = field_partition_state().partition_count;
    // One EDI writer serves cuts and grids alike, while the legacy format has a writer for each
    // and needs the kind.
    if (rec.file_format == 1) {
        if (partition == 0)
            edi_open(rec, add, status);
        else if (partition > count)
            edi_close(rec, frequency != 0, status);
        else
            edi_partition(rec, partition, frequency, beam, block, status);
    } else if (rec.kind(1) == kCutKind) {
        CUT_KAVRO_IO(rec, partition, frequency, add, block, status);
    } else if (rec.kind(1) == kGridKind && rec.grid) {
        GRID_KAVRO_IO(rec, partition, frequency, add, block, source, status);
    } else {
        return fail_object(status, rec.number, routine, "Illegal class.");
    }
    if (status != 0) {
        // Adds a closing line to the report the writer has already made.
        fail_object(status, rec.number, routine, "Field output failed");
    }
}

}  // namespace zoral

// field_storage_run.cpp — get_field, add_field and subtract_field: the field of a source sampled at
// the points of a cut or grid, frequency by frequency, beam by beam and partition by partition, converted
// to the object's components and handed to the output.
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/cut_kinds/field_sizes.h"
#include "class/field_storage/field_numerics/field_numerics.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/field_storage_internal.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Three task messages run through one path and differ only in a sign and an add flag.
// field_message resolves the source named in the message, GET_FIELD checks the object and reserves
// the work arrays, and FS_GET_FIELD runs the loops and the output. The steps share the field work
// block, the partition state and the current cut geometry, so a run relies on nobody else using
// them meanwhile. Partition 0 must be requested before any positive partition, because it lays out
// the state that the later ones read.
struct MessageKind {
    std::string_view function, routine, task, received;
    double sign;
    bool add;
};
constexpr MessageKind kGet{"get_field", "FIELD_STORAGE_GET_FIELD", "Get field", "Get_field message received", 1.0,
                           false};
constexpr MessageKind kAdd{"add_field", "FIELD_STORAGE_ADD_FIELD", "Add field", "Add_field message received", 1.0,
                           true};
// Subtraction is addition with factor -1: it shares the add flag with kAdd, so the frequency and
// polarisation checks for adding apply to it too.
constexpr MessageKind kSubtract{
    "subtract_field", "FIELD_STORAGE_SUBTRACT_FIELD", "Subtract field", "Subtract_field message received", -1.0, true};

void field_message(int number, const MessageKind& kind, int& status)
{
    status = 0;
    auto failed = [&](std::string_view text) { fail_object(status, number, kind.routine, text); };
    const std::string error_text = "Error in " + std::string(kind.routine);
    // get_field is a task of its own; add and subtract only when not part of a compute run.
    if (!kind.add || !lsi().compute_running)
        om_open_task(kind.task);
    if (!kind.add && lsi().compute_running)
        KAV_LSI_PROGRESS_LINE("Computing field");
    ATTRIBUTE_TREE arguments;
    OBJECT_STRUCTURE(kind.function, att::tree_message, arguments, status);
    if (status != 0)
        return failed(error_text);
    OM_OUT_MESSAGE(number, kind.received);
    std::string name;
    OM_GET_NAME(number, name, status);
    if (status == 0)
        OBJECT_INPUT(trimmed(name), arguments, status);
    // One test covers two steps: the object input is skipped when the name lookup fails, and
    // either failure leaves status nonzero here.
    if (status != 0)
        return failed("Object data does not exist");
    if (!ATT_CHANGED(arguments, "source"))
        return failed("Invalid message");
    double value = 0.0;
    std::string source_name;
    GET_GEN_ATT(arguments, "source", value, source_name, status);
    if (status != 0)
        return failed(error_text);
    int source = 0;
    OM_FIND(trimmed(source_name), source, status);
    // A number of zero or below counts as not found even when the lookup itself reports no error.
    if (status != 0 || source <= 0)
        return failed("Source does not exist");
    KAV_LSI_WRITE_OUT(" Source : " + std::string(trimmed(source_name)));
    // The sign travels as a complex factor with zero imaginary part, so get and add pass 1 and
    // subtract passes -1.
    GET_FIELD(number, source, {kind.sign, 0.0}, kind.add, status);
    if (status != 0)
        failed(error_text);
}

// The defaults are the global system itself: origin at zero and unit axes.
struct CutFrame {
    Vec3 origin{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// Coordinate system 0 means global: the function then succeeds without writing to f, so the caller
// must pass a frame that still holds its defaults.
bool global_frame(int coor_sys, CutFrame& f)
{
    int st = 0;
    if (coor_sys != 0)
        COOR_GLOBAL(coor_sys, f.origin, f.x, f.y, f.z, st);
    return st == 0;
}

// Sense 2 goes from frame f to the global system and sense 1 from the global system to f.
void change(FIELD_BLOCK& b, const CutFrame& f, int scope, int sense, int phase_mode = 1)
{
    FIELD_CHANGE_COOR_SYS(b, f.origin, f.x, f.y, f.z, scope, sense, phase_mode);
}

// The sizes of a run of the object over nf frequencies and the source's beams, as the checks
// before the run see them.
FieldRunShape run_shape(const FIELD_STORAGE_RECORD& rec, int nf, int beams)
{
    // The grid is tested first, then the planar cut; any other cut is described by theta and phi.
    // An object with neither a grid nor a cut keeps the default counts.
    FieldRunShape s;
    s.frequencies = nf;
    s.beams = beams;
    s.edi = rec.file_format == 1;
    s.near = rec.near_far == 1;
    if (rec.kind(1) == kGridKind && rec.grid) {
        s.counts = {rec.grid->nx, rec.grid->ny};
        s.attributes = {"x_range", "y_range"};
        // A grid gets a beam axis even for a single beam when it has beam centres of its own.
        s.beam_axis = beams > 1 || rec.grid->beam_centres > 0;
    } else if (rec.cut && rec.kind(2) == kPlanarCut) {
        s.counts = {rec.cut->rho_count, rec.cut->phi_count};
        s.attributes = {"rho_range", "phi_range"};
    } else if (rec.cut) {
        s.counts = {rec.cut->theta_count, rec.cut->phi_count};
        s.attributes = {"theta_range", "phi_range"};
    }
    if (rec.cut)
        s.row_axis = rec.cut->cut_type == 1 ? 1 : 0;  // polar and radial cuts run at constant phi
    return s;
}

// "Calculating cut No. k of n" for each cut whose first point lies in the partition: a cut is a
// row of the partition state, and a partition may hold several cuts or part of one.
void announce_cuts(const FIELD_PARTITION_STATE& state, int partition)
{
    const auto i = static_cast<std::size_t>(partition);
    // At least one column, so that the division below is defined for an empty state.
    const long long columns = std::max(state.column_count, 1);
    const long long first = state.first_point[i], last = state.last_point[i];
    // Points count from 1, and the start value is the first row that begins at or after the
    // partition's first point. With 10 columns and points 15 to 35, (14 + 9) / 10 + 1 gives row 3,
    // starting at point 21; row 4 starts at 31 and is announced too, while row 5 would start at 41
    // and ends the loop. Row 2 began at point 11, so the partition holding that point announced
    // it.
    for (long long row = (first - 1 + columns - 1) / columns + 1; (row - 1) * columns + 1 <= last; ++row)
        om_task_print_counts("Calculating cut No. % of %", {row, state.row_count});
}

}  // namespace

// Holds one geometry for the whole process. CUT_PARTITION overwrites it at partition 0; later
// partitions and the polarisation step in FS_GET_FIELD read it, so it describes the cut set up
// last.
CutGeometry& current_cut_geometry()
{
    static CutGeometry g;
    return g;
}

void FIELD_STORAGE_GET_FIELD(int number, int& status) { field_message(number, kGet, status); }
void FIELD_STORAGE_ADD_FIELD(int number, int& status) { field_message(number, kAdd, status); }
void FIELD_STORAGE_SUBTRACT_FIELD(int number, int& status) { field_message(number, kSubtract, status); }

// Partition 0 builds the geometry, the division into partitions and the cut's frame; partitions 1
// to partition_count fill the work block with points in global coordinates. The limit matters only
// at partition 0, while frame is set on every call.
void CUT_PARTITION(FIELD_STORAGE_RECORD& rec, int partition, int limit, int& frame, int& status)
{
    constexpr std::string_view routine = "CUT_PARTITION";
    status = 0;
    frame = rec.cut->component_frame;
    // Success with nothing but frame set: neither the partition state nor the points are touched.
    if (rec.class_depth <= 2)
        return;
    const int kind = rec.kind(2);
    if (kind != kSphericalCut && kind != kPlanarCut) {
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    }
    const std::string_view kind_routine = kind == kSphericalCut ? "SPHERICAL_CUT_PARTITION" : "PLANAR_CUT_PARTITION";
    // Reports twice: first the cause under the routine of the cut kind, then a fatal message under
    // CUT_PARTITION.
    auto failed = [&](std::string_view text, bool internal) {
        fail_object(status, rec.number, kind_routine, text, internal);
        OM_OBJECT_MESSAGE(rec.number, routine, "FATAL", "Cut points could not be made");
    };
    const CUT_RECORD& cut = *rec.cut;
    const bool near = rec.near_far == 1;
    if (kind == kSphericalCut && near && cut.near_dist <= 0.0)
        return failed("Near-field sphere has zero or negative radius", false);
    FIELD_PARTITION_STATE& state = field_partition_state();
    CutGeometry& g = current_cut_geometry();
    // Static, so that the frame resolved at partition 0 is still there when the later partitions
    // are converted.
    static CutFrame frame_of_cut;
    if (partition == 0) {
        g = cut_geometry(cut, kind, near);
        partition_rows(g.rows, g.columns, limit, state);
        // The reset is needed because global_frame leaves the frame alone for coordinate system 0;
        // without it a cut in the global system would inherit the frame of the cut before it.
        frame_of_cut = CutFrame{};
        if (!global_frame(rec.coor_sys, frame_of_cut))
            return failed("Coordinate system of the cut could not be resolved", true);
        return;
    }
    if (partition < 0 || partition > state.partition_count)
        return failed("Illegal partition number", true);
    FIELD_BLOCK& block = field_work_block();
    cut_partition_points(g, state, partition, block);
    if (kind == kPlanarCut)
        block.near_far = rec.near_far;
    change(block, frame_of_cut, 1, 2);  // from the cut's system to the global one
}

// Turns the object number into its record and lets only cuts and grids through. FS_GET_FIELD
// depends on that, since it treats whatever is not a grid as a cut.
void GET_FIELD(int number, int source, std::complex<double> factor, bool add, int& status)
{
    constexpr std::string_view routine = "GET_FIELD";
    auto failed = [&](std::string_view text) { fail_object(status, number, routine, text); };
    status = 0;
    FIELD_STORAGE_RECORD* rec = field_storage_record(number);
    if (!rec)
        return failed("Invalid object no.");
    FIELD_STORAGE_ALLOCATE(kFieldBlockLimit, status);
    if (status != 0)
        return failed("Could not allocate memory");
    if (rec->kind(1) != kCutKind && rec->kind(1) != kGridKind)
        return failed("Invalid class name");
    FS_GET_FIELD(*rec, source, factor, add, status);
    if (status != 0)
        failed("Error in GET_FIELD");
}

// Resolves frames and source, checks the run, lays out the partitions, opens the output, then
// loops over frequency, beam and partition before closing. A failure before the opening simply
// returns; one inside the loops must go through abandon.
void FS_GET_FIELD(FIELD_STORAGE_RECORD& rec, int source, std::complex<double> factor, bool add, int& status)
{
    constexpr std::string_view routine = "FS_GET_FIELD";
    const int number = rec.number;
    auto failed = [&](std::string_view text, bool internal = false) {
        fail_object(status, number, routine, text, internal);
    };
    constexpr std::string_view manager_failed = "Error in FIELD_STORAGE_MANAGER";
    status = 0;
    CutFrame a, p;
    int f_object = 0, beams = 0, ray_kind = 0, source_coor = 0, st = 0;
    bool ok = global_frame(rec.coor_sys, a) && (!rec.pol_mod_on || global_frame(rec.pol_mod_coor_sys, p));
    if (ok)
        SOURCE_INFO(source, f_object, beams, ray_kind, source_coor, st);
    // FREQ_N is asked only once the frames and the source are resolved, so a single test below
    // catches a failure in any of the three.
    const int nf = ok && st == 0 ? FREQ_N(f_object, st) : 0;
    if (!ok || st != 0)
        return failed("Internal error", true);
    // Fields can be summed only over the same frequency object. A stored 0 means none has been
    // recorded yet, and a plain get replaces whatever was there.
    if (add && rec.frequency != 0 && rec.frequency != f_object)
        return failed("Frequency inconsistency of fields");
    rec.frequency = f_object;
    // Nothing is set up, and no earlier output touched, for a run the counts or the memory cannot hold.
    if (const std::string refusal =
            field_run_refusal(run_shape(rec, nf, beams), rec.kind(1) == kGridKind ? "The grid" : "The cut");
        !refusal.empty())
        return failed(refusal);
    FIELD_BLOCK& b = field_work_block();
    b.near_far = rec.near_far;
    b.e_h = rec.e_h;
    int frame = 0;
    FIELD_PARTITION_STATE& state = field_partition_state();
    const bool grid = rec.kind(1) == kGridKind;
    if (grid) {
        GRID_BEAM_CENTRES(rec, source, beams, st);
        if (st != 0)
            return failed(manager_failed);
    }
    FIELD_STORAGE_PARTITION(rec, 0, kFieldBlockLimit, frame, st);
    if (st != 0)
        return failed(manager_failed);
    const int np = state.partition_count;
    // The partition index also steers the output: 0 opens it, 1 to np write a partition and np + 1
    // closes it.
    FIELD_STORAGE_IO_FILE(rec, 0, 0, 0, add, b, source, st);
    if (st != 0)
        return failed(manager_failed);
    // From here on the output is open: every way out closes it, a failure as an abandoned run.
    auto abandon = [&](std::string_view text) {
        failed(text);
        // The closing call has its own status, so the failure that led here is reported first and
        // is not overwritten.
        int cs = 0;
        FIELD_STORAGE_IO_FILE(rec, np + 1, 0, 0, add, b, source, cs);
        if (cs != 0)
            OM_OBJECT_MESSAGE(number, routine, "FATAL", manager_failed);
    };
    if (add && rec.polarisation_code > 3)
        return abandon("Field addition is not allowed with the specified polarisation components");
    // The partition size is known only after partition 0 has been laid out, hence a second
    // allocation after the one in GET_FIELD.
    FIELD_STORAGE_ALLOCATE(state.partition_size, st);
    if (st != 0)
        return abandon(manager_failed);
    const auto loop_report = [](long long count, std::string_view title) {
        if (om_command_context().task_loop_report)
            om_command_context().task_loop_report(count, title);
    };
    loop_report(nf, "$ No. of frequencies:");
    // Declared outside the loops because the closing call passes its final value: with 3 beams it
    // ends at 4, just as the frequency is passed as nf + 1.
    int beam = 1;
    for (int f = 1; f <= nf; ++f) {
        const TimedLoopStep frequency_step(f, nf, "Freq.");
        b.block_counter = 0;
        b.wavenumber = WAVENUM_VAL(f_object, f, st);
        if (st != 0)
            return abandon(manager_failed);
        loop_report(beams, "$ No. of beams:");
        loop_report(state.point_count, "$ No. of field points:");
        for (beam = 1; beam <= beams; ++beam) {
            const TimedLoopStep beam_step(beam, beams, "Beams");
            for (int part = 1; part <= np; ++part) {
                const TimedLoopStep partition_step(part, np);
                if (!grid)
                    announce_cuts(state, part);
                // The work block is shared and goes through the conversions below, so the object's
                // own settings are restored for each partition.
                b.near_far = rec.near_far;
                b.e_h = rec.e_h;
                FIELD_STORAGE_PARTITION(rec, part, kFieldBlockLimit, frame, st, beam);
                if (st != 0)
                    return abandon(manager_failed);
                ++b.block_counter;
                // The counter restarts at each frequency, and a negative value marks that
                // frequency's last block. With 2 beams and 3 partitions it runs 1, 2, 3, 4, 5, -6;
                // a single block gets -1.
                if (beam == beams && part == np)
                    b.block_counter = -b.block_counter;
                // Three components per point, read after the partition call has set the number of
                // points: 500 points clear 1500 values. A value of 2 for e_h leaves E alone, 1
                // leaves H alone, and anything else clears both, so nothing of the previous
                // partition stays behind.
                const std::size_t n3 = 3 * static_cast<std::size_t>(b.n_points);
                if (b.e_h != 2)
                    std::fill_n(b.e.begin(), n3, std::complex<double>{});
                if (b.e_h != 1)
                    std::fill_n(b.h.begin(), n3, std::complex<double>{});
                FIELD(source, f_object, f, beam, factor, b, st);
                if (st != 0)
                    return abandon(manager_failed);
                // The field arrives in global components and is turned into the object's system.
                change(b, a, 2, 1);
                // The modified polarisation frame is reached through the global system: the turn
                // into the object's frame is undone, then p is entered. Reversing the two calls
                // would read components along the object's axes as if they were global.
                if (rec.pol_mod_on) {
                    change(b, a, 2, 2, 2);
                    change(b, p, 2, 1, 2);
                }
                // Other values of frame leave the components along the axes of the current system.
                // This comes before the polarisation step, which works on the components produced
                // here.
                if (frame == 2)
                    FIELD_ROTATE_TO_DIRECTION(b);
                else if (frame == 3)
                    FIELD_RHO_PHI_COMPONENTS(b);
                // Polarisation code 3 skips both branches, and the components are written as they
                // stand.
                if (grid && rec.polarisation_code != 3) {
                    FIELD_POLARISATION(b, rec.polarisation_code, 0, 0.0);  // every point its own azimuth
                } else if (rec.polarisation_code != 3) {
                    // A polar or radial cut without a modified polarisation frame: every point of a cut
                    // takes the cut's azimuth, also on the axis where its own is undefined.
                    const bool cut_azimuth = rec.cut->cut_type == 1 && !rec.pol_mod_on;
                    cut_partition_polarisation(current_cut_geometry(), state, part, rec.polarisation_code, cut_azimuth,
                                               b);
                }
                // Each partition must be handed over before the next pass, which reuses the same
                // block.
                FIELD_STORAGE_IO_FILE(rec, part, f, beam, add, b, source, st);
                if (st != 0)
                    return abandon(manager_failed);
            }
            OM_OUT_MESSAGE(number, "Field calculated");
            KAV_LSI_WRITE_OUT(" Frequency No. : " + fmt::i_field(f, 5) + " Beam No. : " + fmt::i_field(beam, 5));
        }
    }
    if (om_command_context().task_total_time)
        om_command_context().task_total_time();
    // A failure here returns directly instead of through abandon, because the closing call has
    // already been made.
    FIELD_STORAGE_IO_FILE(rec, np + 1, nf + 1, beam, add, b, source, st);
    if (st != 0)
        return failed(manager_failed);
}

}  // namespace zoral

// circ_sym_reflector.cpp — create, delete and set of the circular-symmetric reflector kinds.
#include "class/horn_section/reflector/circ_sym_reflector.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_section_internal.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {

namespace {

// Class names of the reflector kinds, in the order of their kind codes.
constexpr std::string_view kReflectorKinds[] = {
    "tabulated_circ_sym_reflector",
    "piecewise_linear_reflector",
    "spline_circ_sym_reflector",
};

// Bundles what the set routines below pass around: the attribute tree, the object's number, the
// routine name for reports, and the status. Tree and status are references, so a failure inside a
// helper is seen at once by its caller through failed(). The status has to be zero when one is
// made, because failed() takes any nonzero value as a failure.
struct ReflectorSet {
    ATTRIBUTE_TREE& tree;
    int number;
    std::string_view routine;
    int& status;
    bool failed() const { return status != 0; }
    // Reports through fail_object against this object's number and the current routine name. The
    // set routines return its void result directly, so reporting and leaving are one statement;
    // the caller then learns of the failure from the status, not from a return value.
    void fail(const std::string& text, bool internal = false) { fail_object(status, number, routine, text, internal); }
    void getter_failed() { fail("Internal file write error", true); }
    bool changed(std::string_view name) { return ATT_CHANGED(tree, name); }
    // The text of a generic attribute, trailing blanks removed; false after a failed read.
    bool text(std::string_view name, std::string& out)
    {
        // The generic getter delivers a number and a text together; the half that is not wanted
        // lands in a throwaway variable. value() does the same with the roles swapped.
        double ignored = 0.0;
        GET_GEN_ATT(tree, name, ignored, out, status);
        if (failed()) {
            getter_failed();
            return false;
        }
        out = std::string(trimmed(out));
        return true;
    }
    // The same for a text the reflector uses whole (a file name of any length).
    bool whole_text(std::string_view name, std::string& out)
    {
        double ignored = 0.0;
        std::optional<std::string> text;
        GET_GEN_CP(tree, name, 1, ignored, text, status);
        if (failed()) {
            getter_failed();
            return false;
        }
        // An attribute without a text becomes an empty string here, so the caller has one case to
        // test for a missing value.
        out = std::string(trimmed(text.value_or("")));
        return true;
    }
    // Reads a plain number as it was given, for factors and counts. Quantities that carry a unit
    // go through si_value() instead. The output may already be written when false is returned, so
    // callers read into a local and copy it to the record afterwards.
    bool value(std::string_view name, double& out)
    {
        std::string ignored;
        GET_GEN_ATT(tree, name, out, ignored, status);
        if (failed()) {
            getter_failed();
            return false;
        }
        return true;
    }
    // Reads a number with its unit and hands on the SI figure, so lengths arrive in metres. The
    // output is untouched when the read fails.
    bool si_value(std::string_view name, double& out)
    {
        const UnitValue v = read_unit_value(tree, name, status);
        if (failed()) {
            getter_failed();
            return false;
        }
        out = v.si;
        return true;
    }
};

// A blank line, then label + value in a G14.6 field, trailing blanks removed.
void echo_g(std::string_view label, double value)
{
    KAV_LSI_WRITE_OUT(" ");
    std::string line = std::string(label) + fmt::g_field(value, 14, 6);
    line.resize(static_cast<std::size_t>(trimmed_length(line)));
    KAV_LSI_WRITE_OUT(line);
}

// The rows of a two-column node table; a row without exactly two numbers is refused.
bool read_node_rows(ReflectorSet& c, int rows, std::vector<std::array<double, 2>>& out, bool drop_repeats)
{
    // The table is emptied before the first row is read, so a refused row leaves a partial table
    // behind. Both callers clear nodes_given beforehand and set it again only on success, which
    // keeps such a table from counting as complete.
    out.clear();
    for (int i = 1; i <= rows; ++i) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int count = 0;
        GET_SEQ_SEQ_ATT(c.tree, "nodes", i, values, texts, count, c.status);
        if (c.failed()) {
            c.getter_failed();
            return false;
        }
        if (count != 2 || values.size() < 2) {
            c.fail("Illegal input in attribute 'nodes'.");
            return false;
        }
        const std::array<double, 2> node{values[0], values[1]};
        // The comparison is with the last node kept, so only consecutive repeats are dropped: rows
        // (0,1), (0,1), (2,3) give two nodes, while a last row equal to the first stays as long as
        // another node lies between them. The limit 1e-20 means equal values for practical
        // purposes.
        if (drop_repeats && !out.empty() && std::hypot(node[0] - out.back()[0], node[1] - out.back()[1]) < 1e-20)
            continue;  // a repeated row adds no node
        out.push_back(node);
    }
    return true;
}

// Turns the order keyword into column numbers counted from 1, `first` for z and `second` for rho.
// With "rho_z" z is column 2 and rho column 1, so the callers find rho at index 0 of a node. The
// nodes themselves stay in table order, and a change of the keyword alone needs no new reading of
// them.
bool read_coor_order(ReflectorSet& c, int& first, int& second)
{
    std::string order;
    if (!c.text("coor_order", order))
        return false;
    const std::string lower = to_lower(order);
    if (lower == "z_rho") {
        first = 1;
        second = 2;
    } else if (lower == "rho_z") {
        first = 2;
        second = 1;
    } else {
        c.fail("Illegal input in attribute 'coor_order'.", true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" Order of coordinates in the table with nodes: " + order);
    return true;
}

// Looks up the factor of the table's length unit and stores it only when the unit is known; a
// refused unit leaves the former factor in place. The nodes are not scaled here or in
// read_node_rows: they keep the table's figures beside the factor.
bool read_length_unit(ReflectorSet& c, std::string_view label, double& factor)
{
    std::string unit;
    if (!c.text("length_unit", unit))
        return false;
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(std::string(label) + unit);
    int flag = 0;
    const double f = UNIT_FACTOR("length", unit, flag);
    if (flag != 0) {
        c.fail(" Invalid table unit");
        return false;
    }
    factor = f;
    return true;
}

bool on_axis(double rho) { return rho >= 0.0 && rho <= 1e-5; }

// Works in two stages. Changed attributes are read first, each with its given flag cleared before
// the read and set after it, so a failed read cannot leave an old flag standing. The geometry is
// then checked on the stored record as a whole, since a change of coor_order alone can turn valid
// nodes into invalid ones.
void piecewise_linear_set(ReflectorSet& c, PWL_REFLECTOR_RECORD& r, bool& complete)
{
    if (c.changed("length_unit")) {
        r.length_unit_given = false;
        if (!read_length_unit(c, " The length unit of the piecewise linear reflector curve: ", r.length_factor))
            return;
        r.length_unit_given = true;
    }
    if (c.changed("coor_order")) {
        r.coor_order_given = false;
        if (!read_coor_order(c, r.z_column, r.rho_column))
            return;
        r.coor_order_given = true;
    }
    if (c.changed("nodes")) {
        r.nodes_given = false;
        int rows = 0;
        GET_SEQ_SEQ_NEL(c.tree, "nodes", rows, c.status);
        if (c.failed())
            return c.fail("Illegal class name", true);
        // One row is enough to be stored; the need for two nodes is tested further down, on the
        // nodes left after repeats are dropped.
        if (rows < 1)
            return c.fail("At least one node must be defined in a piecewise linear reflector curve");
        if (!read_node_rows(c, rows, r.nodes, true))
            return;
        r.nodes_given = true;
    }
    if (c.changed("grow_thickness")) {
        r.grow_thickness_given = false;
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        GET_SEQ_UN(c.tree, "grow_thickness", values, texts, n, c.status);
        if (c.failed())
            return c.getter_failed();
        // The attribute mixes texts and numbers: element 0 is the status text, element 1 a value
        // with its unit. The sizes are tested along with the count because both elements are
        // indexed below.
        if (n != 2 || values.size() < 2 || texts.size() < 2)
            return c.fail("Illegal input in attribute 'grow_thickness'.");
        const std::string status(trimmed(texts[0]));
        KAV_LSI_WRITE_OUT(" Grow thickness - status : " + status);
        const std::string lower = to_lower(status);
        if (lower != "on" && lower != "off")
            return c.fail("Illegal status defined in attibute 'grow_thickness'.");
        int flag = 0;
        const double factor = UNIT_FACTOR("length", trimmed(texts[1]), flag);
        if (flag != 0)
            return c.fail(" Invalid length unit of element thickness in attibute 'grow_thickness'.");
        // The status "on" is refused only after the unit has been checked, so a bad unit is
        // reported first. From here on the status is "off"; the thickness is stored all the same,
        // 2 in a unit of factor 0.001 becoming 0.002.
        if (lower == "on")
            return c.fail(" Grow-thickness functionality not implemented yet.");
        r.grow_thickness_on = false;
        r.thickness = values[1] * factor;
        r.grow_thickness_given = true;
    }
    // The checks between attributes wait until the object is otherwise complete. What was read
    // above has been stored by now and is checked in a later call.
    if (!complete)
        return;
    const int count = static_cast<int>(r.nodes.size());
    if (count < 2) {
        KAV_LSI_MESSAGE(std::string(c.routine), "WARNING",
                        "At least two nodes must be defined unless grow_thickness is on");
        return;
    }
    const int rho = r.rho_column - 1;
    if (!on_axis(r.nodes.front()[rho]))
        return c.fail(" The first node must be on the horn axis (rho=0).");
    if (!on_axis(r.nodes.back()[rho]))
        return c.fail(" The last node must be on the horn axis (rho=0).");
    // Here k is the node number counted from 1 among the stored nodes, and the two end nodes are
    // left out: with four nodes the loop tests numbers 2 and 3, at indices 1 and 2. With two nodes
    // it tests nothing. The negated comparison also refuses a value that is not a number.
    for (int k = 2; k < count; ++k)
        if (!(r.nodes[static_cast<std::size_t>(k - 1)][rho] > 0.0))
            return c.fail(" The rho-value of node No. " + std::to_string(k) + " must be positive.");
    complete = r.length_unit_given && r.coor_order_given && r.nodes_given && r.grow_thickness_given;
}

// Clears the flag first and stores the value last, so a refused thickness keeps the object
// incomplete. The value is echoed before the test, which puts a refused figure in the log as well.
// Zero, negative and not-a-number values all fail the negated comparison.
bool read_thickness(ReflectorSet& c, bool& given, double& store)
{
    given = false;
    double t = 0.0;
    if (!c.si_value("thickness", t))
        return false;
    echo_g(" Reflector thickness : ", t);
    if (!(t > 0.0)) {
        c.fail("The reflector thickness must be larger than zero");
        return false;
    }
    store = t;
    given = true;
    return true;
}

// Follows the same two stages as piecewise_linear_set, but the curve is open: it starts on the
// axis and rho must grow from node to node, so the last node lies off the axis. Unit and
// coordinate order have no given flags here and take no part in completeness.
void spline_set(ReflectorSet& c, SPLINE_REFLECTOR_RECORD& r, bool& complete)
{
    if (c.changed("length_unit") &&
        !read_length_unit(c, " The length unit of the spline reflector curve: ", r.length_factor))
        return;
    if (c.changed("coor_order") && !read_coor_order(c, r.z_row, r.rho_row))
        return;
    if (c.changed("nodes")) {
        r.nodes_given = false;
        int rows = 0;
        GET_SEQ_SEQ_NEL(c.tree, "nodes", rows, c.status);
        if (c.failed())
            return c.fail("Illegal class name", true);
        if (rows < 2)
            return c.fail("At least two nodes must be defined in a spline reflector curve");
        // Repeated rows are kept here, unlike in the piecewise linear curve, and the test of
        // growing rho refuses them later: rho values 0, 0.1, 0.1 are reported at node 3.
        if (!read_node_rows(c, rows, r.nodes, false))
            return;
        r.nodes_given = true;
    }
    if (c.changed("thickness") && !read_thickness(c, r.thickness_given, r.thickness))
        return;
    if (!complete)
        return;
    const int rho = r.rho_row - 1;
    if (!r.nodes.empty() && !on_axis(r.nodes.front()[rho]))
        return c.fail(" The first node must be on the horn axis (rho=0).");
    // Index i counts from 0 and the message from 1, hence i + 1. Equal neighbours are refused
    // along with falling ones, so each rho belongs to one node.
    for (std::size_t i = 1; i < r.nodes.size(); ++i)
        if (!(r.nodes[i][rho] > r.nodes[i - 1][rho]))
            return c.fail(" The rho-value of node No. " + std::to_string(i + 1) +
                          " must be larger than the rho-value of the preceeding node.");
    complete = r.nodes_given && r.thickness_given;
}

// Shared by the r and z units of the data file. The factor, and the unit's name when `keep` is
// given, are written only after the unit is recognised; the name is cut to 32 characters.
bool read_surface_unit(ReflectorSet& c, std::string_view name, std::string_view label, std::string_view refusal,
                       double& factor, std::string* keep)
{
    std::string unit;
    if (!c.text(name, unit))
        return false;
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(std::string(label) + unit);
    int flag = 0;
    const double f = UNIT_FACTOR("length", unit, flag);
    if (flag != 0) {
        c.fail(std::string(refusal));
        return false;
    }
    factor = f;
    if (keep != nullptr)
        *keep = unit.substr(0, 32);
    return true;
}

// Zero is refused because it would collapse every radius or height of the file to one value. A
// negative factor passes. The old factor stays when the new one is refused.
bool read_scaling(ReflectorSet& c, std::string_view name, std::string_view label, double& store)
{
    double v = 0.0;
    if (!c.value(name, v))
        return false;
    echo_g(label, v);
    if (v == 0.0) {
        c.fail("The scaling factor must not be zero");
        return false;
    }
    store = v;
    return true;
}

// Every attribute that shapes the surface clears `initialised` before it is read, so a surface
// built from older values is not taken as current even when the read fails. The thickness does not
// touch it. A new attribute that affects the arc needs the same line.
void tabulated_set(ReflectorSet& c, TABULATED_REFLECTOR_RECORD& r, bool& complete)
{
    ROTATIONAL_SURFACE_RECORD& s = r.surface;
    if (c.changed("thickness") && !read_thickness(c, r.thickness_given, r.thickness))
        return;
    if (c.changed("file_name")) {
        s.initialised = false;
        r.file_name_given = false;
        std::string name;
        if (!c.whole_text("file_name", name))
            return;
        // Strips leading blanks, which whole_text() leaves in place: "  horn.dat" starts at index
        // 2. For an empty name the search finds nothing, and the size is used as the start
        // instead, since substr() throws when its start lies beyond the end.
        name = std::string(trimmed(
            name.substr(name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '))));
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" File name : " + name);
        if (name.empty())
            return c.fail("Missing value in attribute \"file_name\".");
        s.file_name = name;
        r.file_name_given = true;
    }
    if (c.changed("r_unit")) {
        s.initialised = false;
        if (!read_surface_unit(c, "r_unit", " The unit of the radial values in the file is: ", " Invalid r unit",
                               s.r_unit_factor, &s.r_unit_name))
            return;
        // Set for units and scaling factors only, and only after a successful read; a new file
        // name or point count does not set it.
        s.units_changed = true;
    }
    if (c.changed("z_unit")) {
        s.initialised = false;
        if (!read_surface_unit(c, "z_unit", " The unit of the z values in the file is: ", " Invalid z unit",
                               s.z_unit_factor, nullptr))
            return;
        s.units_changed = true;
    }
    if (c.changed("r_factor")) {
        s.initialised = false;
        if (!read_scaling(c, "r_factor", " Scaling factor on the radial values : ", s.r_factor))
            return;
        s.units_changed = true;
    }
    if (c.changed("z_factor")) {
        s.initialised = false;
        if (!read_scaling(c, "z_factor", " Scaling factor on the z values : ", s.z_factor))
            return;
        s.units_changed = true;
    }
    if (c.changed("n_points")) {
        s.initialised = false;
        double v = 0.0;
        if (!c.value("n_points", v))
            return;
        const double k = std::round(v);  // halves away from zero
        KAV_LSI_WRITE_OUT(" ");
        // Any value that rounds below 1, negative ones included, selects the file's own number of
        // points, stored as 0. So 0.4 gives 0, while 0.5 rounds to 1 and is refused further down
        // as too few.
        if (k < 1.0) {
            KAV_LSI_WRITE_OUT(" The arc is redefined in equidistant points");
            KAV_LSI_WRITE_OUT("   with the same numner of data points ");
            KAV_LSI_WRITE_OUT("   as in the original data file");
            s.n_points = 0;
        } else {
            // The resampled arc is meshed and exported point by point: a million points take
            // seconds and some hundred megabytes, ten million already minutes and gigabytes.
            constexpr double most = 1e6;
            char count[32];
            // The count is printed from the double, because it has not been checked yet and
            // converting an out-of-range value to int is undefined. snprintf cuts an overlong
            // number to the buffer. The conversion below comes after the upper limit for the same
            // reason.
            std::snprintf(count, sizeof count, "%.0f", k);
            KAV_LSI_WRITE_OUT(" The arc is redefined in " + std::string(count) + " equidistant points");
            if (!(k <= most))  // also refuses a value that is not a number
                return c.fail("Number of radial points must not be larger than 1000000");
            const int n = static_cast<int>(k);
            if (n < 3)
                return c.fail("Number of radial points must be larger than 2");
            s.n_points = n;
        }
    }
    if (c.changed("tip")) {
        s.initialised = false;
        std::string tip;
        if (!c.text("tip", tip))
            return;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The tip option of the arc is: " + tip);
        // The cut at 15 characters is the length of "defined_in_file", so a longer text that
        // begins with it is accepted and stored in the short form. The stored option is lower case
        // whatever the input was.
        const std::string lower = to_lower(tip).substr(0, 15);
        if (lower != "on" && lower != "off" && lower != "defined_in_file")
            return c.fail("Wrong tip definition");
        s.tip_option = lower;
    }
    if (c.changed("list")) {
        s.initialised = false;
        std::string list;
        if (!c.text("list", list))
            return;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The list of the arc points is: " + list);
        const std::string lower = to_lower(list);
        if (lower != "on" && lower != "off")
            return c.fail("Wrong list generator definition");
        s.list = lower == "on";
    }
    // Completeness is only ever lowered here. Thickness and file name are the two required
    // attributes; the others do not count.
    if (complete)
        complete = r.thickness_given && r.file_name_given;
}

}  // namespace

// Makes the empty records that CIRCULAR_SYM_REFLECTOR_SET later fills, so it has to run first: the
// set routine dereferences the reflector and the record of its kind without testing them.
void CIRCULAR_SYM_REFLECTOR_CREATE(int instance, int& status)
{
    constexpr std::string_view routine = "CIRCULAR_SYM_REFLECTOR_CREATE";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    rec.kind_codes[0] = 4;
    rec.reflector = std::make_shared<CIRC_SYM_REFLECTOR_RECORD>();
    if (rec.levels < 3)
        return;  // the abstract reflector class: no kind
    int code = 0;
    // The kind code is the position in kReflectorKinds plus one: "spline_circ_sym_reflector" at
    // index 2 gives 3, and 0 is left to mean no match. A further kind needs its name in the table,
    // a larger loop bound, and a case both in the switch below and in the one of the set routine.
    for (int i = 0; i < 3; ++i)
        if (rec.class_path[2] == kReflectorKinds[i])
            code = i + 1;
    if (code == 0)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    rec.kind_codes[1] = code;
    CIRC_SYM_REFLECTOR_RECORD& r = *rec.reflector;
    switch (code) {
    case kTabulatedReflector:
        r.tabulated = std::make_unique<TABULATED_REFLECTOR_RECORD>();
        break;
    case kPiecewiseLinearReflector:
        r.piecewise_linear = std::make_unique<PWL_REFLECTOR_RECORD>();
        break;
    case kSplineReflector:
        r.spline = std::make_unique<SPLINE_REFLECTOR_RECORD>();
        break;
    }
}

// Drops this section's share of the reflector record; the data are freed once no other shared
// pointer holds them.
void CIRCULAR_SYM_REFLECTOR_DEL(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    rec.reflector.reset();  // the kind record goes with it
}

// Reads the offset common to all kinds, then passes the rest to the routine of the kind.
// rec.complete comes in as the caller's verdict so far, and this routine can only lower it: an
// object marked incomplete on entry stays so.
void CIRCULAR_SYM_REFLECTOR_SET(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    CIRC_SYM_REFLECTOR_RECORD& r = *rec.reflector;
    ReflectorSet c{rec.tree, rec.number, "CIRCULAR_SYM_REFLECTOR_SET", status};
    if (c.changed("z_offset")) {
        r.z_offset_given = false;
        double z = 0.0;
        if (!c.si_value("z_offset", z))
            return void(rec.complete = false);
        echo_g(" Translation of reflector along z axis : ", z);
        r.z_offset = z;
        r.z_offset_given = true;
    }
    if (rec.levels >= 3) {
        // The kind's routine reports into a status of its own. Its failure therefore appears under
        // the kind's routine name with the detailed text, and is followed by a general report
        // under this routine's name, which goes to the caller's status.
        int st = 0;
        ReflectorSet kind{rec.tree, rec.number, "", st};
        bool complete = rec.complete;
        switch (rec.kind_codes[1]) {
        case kTabulatedReflector:
            kind.routine = "TABULATED_CIRC_SYM_REFLECTOR_SET";
            tabulated_set(kind, *r.tabulated, complete);
            break;
        case kPiecewiseLinearReflector:
            kind.routine = "PIECEWISE_LINEAR_REFLECTOR_SET";
            piecewise_linear_set(kind, *r.piecewise_linear, complete);
            break;
        case kSplineReflector:
            kind.routine = "SPLINE_CIRC_SYM_REFLECTOR_SET";
            spline_set(kind, *r.spline, complete);
            break;
        default:
            kind.fail("Illegal class name", true);
        }
        rec.complete = complete;
        // Needed after the assignment above: a kind routine that fails returns early and may leave
        // `complete` at the true it was given.
        if (st != 0) {
            rec.complete = false;
            return c.fail("Not able to update object with new data.");
        }
    }
    // The offset is required for every kind, and for the abstract class it is the only condition
    // tested here.
    if (rec.complete)
        rec.complete = r.z_offset_given;
}

}  // namespace zoral

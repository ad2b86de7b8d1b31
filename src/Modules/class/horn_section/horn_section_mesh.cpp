// horn_section_mesh.cpp — lengths, interior meshes of the section kinds, HORN_SECTION_INTERIOR_MESH
// with its checks, the tolerance setting and the staircase mesh sent on get_horn_section_mesh.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <set>

#include "base/platform/memory_bound.h"
#include "base/report/kav_progress.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/section_profile.h"
#include "class/horn_section/segmentation_accuracy.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {

namespace {

// Radii of the profile at the slot positions of a corrugated section.
bool slot_radii(int number, std::string_view routine, int profile, int slots, double& length,
                std::vector<double>& radii, int& status)
{
    // The slot positions are laid out along the profile's length, so the length is fetched first
    // and the radii are not asked for when that fails. Either failure leaves one report under the
    // mesh routine named by the caller; false tells that routine to return without adding its own.
    length = section_profile_length(profile, status);
    if (status == 0)
        section_profile_calc(profile, slot_positions(length, slots), radii, status);
    if (status != 0) {
        fail_object(status, number, routine, "Not able to calculate values of the horn profile.");
        return false;
    }
    return true;
}

// Picks the depth law by the alternative held in r.kind. The three branches share slot_radii and
// the medium and differ in how the slot depths are made. The caller passes status as 0. The mesh
// is assigned in the last step of a branch, so after a failure it still holds what the caller
// passed in.
void corrugated_mesh_of(const HORN_SECTION_RECORD& rec, const CORRUGATED_CIRC_SYM_SECTION_RECORD& r, double sigma,
                        InteriorMesh& mesh, int& status)
{
    // Pairs the filling of this corrugated record with the wall conductivity, which is kept in the
    // circular record around it.
    const SectionMedium medium{r.eps, sigma};
    double length = 0.0;
    std::vector<double> radii;
    if (const auto* s = std::get_if<SINGLE_DEPTH_CORRUGATED_RECORD>(&r.kind)) {
        constexpr std::string_view routine = "SINGLE_DEPTH_CORRUGATED_INTERIOR_MESH";
        if (!slot_radii(rec.number, routine, r.profile, s->slots, length, radii, status))
            return;
        // Stays empty for a section without a distortion profile: a profile number of 0 or less
        // skips the fetch, and single_depth_depths is handed the empty vector.
        std::vector<double> distortion;
        if (s->distortion_profile > 0) {
            section_profile_calc(s->distortion_profile, distortion_positions(s->slots), distortion, status);
            if (status != 0)
                return fail_object(status, rec.number, routine,
                                   "Not able to calculate values of the distortion-profile.");
        }
        mesh = corrugated_mesh(length, r.width_to_pitch, radii,
                               single_depth_depths(s->slots, s->start_depth, s->end_depth, distortion), medium);
    } else if (const auto* d = std::get_if<DUAL_DEPTH_CORRUGATED_RECORD>(&r.kind)) {
        constexpr std::string_view routine = "DUAL_DEPTH_CORRUGATED_INTERIOR_MESH";
        // A pair is two slots, so 12 pairs ask for the radii at 24 slot positions. This count must
        // agree with the number of pairs handed to dual_depth_depths below.
        if (!slot_radii(rec.number, routine, r.profile, 2 * d->pairs, length, radii, status))
            return;
        mesh = corrugated_mesh(
            length, r.width_to_pitch, radii,
            dual_depth_depths(d->pairs, d->deep_start, d->deep_end, d->shallow_start, d->shallow_end, d->order == 2),
            medium);
    } else if (const auto* m = std::get_if<SINGLE_DEPTH_MODE_CONVERTER_RECORD>(&r.kind)) {
        constexpr std::string_view routine = "SINGLE_DEPTH_MODE_CONVERTER_INTERIOR_MESH";
        if (!slot_radii(rec.number, routine, r.profile, m->converter.slots, length, radii, status))
            return;
        // Written as !(radius > 0) so that a NaN radius is refused along with zero and negative
        // ones; a test for radius <= 0 would let NaN through.
        for (const double radius : radii)
            if (!(radius > 0))  // the depth law divides by the radius
                return fail_object(status, rec.number, routine,
                                   "The horn profile radius equals zero at a point inside the horn section.");
        mesh = mode_converter_mesh(length, r.width_to_pitch, radii, m->converter, medium);
    } else {
        // A kind without a branch ends as an error, not as an empty mesh. A new alternative of
        // r.kind needs a branch here and one in circular_modules, which would otherwise count it
        // as no modules.
        fail_object(status, rec.number, "CORRUGATED_CIRC_SYM_INTERIOR_MESH", "Illegal class name", true);
    }
}

// Turns a smooth profile into a staircase: smooth_walled_points walks along the section, asks the
// radius through a callback and returns the points from which the modules are made. The walk needs
// the length and the smallest radius beforehand, so both are fetched first.
void smooth_mesh_of(const HORN_SECTION_RECORD& rec, const SMOOTH_WALLED_RECORD& r, double sigma, double min_wavelength,
                    double accuracy, InteriorMesh& mesh, int& status)
{
    constexpr std::string_view routine = "SMOOTH_WALLED_INTERIOR_MESH";
    double rho_min = 0.0, rho_max = 0.0;
    section_profile_minmax(r.profile, rho_min, rho_max, status);
    // Skipped when the radii could not be had, so that the one test of status below covers both
    // calls.
    const double length = status == 0 ? section_profile_length(r.profile, status) : 0.0;
    if (status != 0)
        return fail_object(status, rec.number, routine, "Not able to calculate values of the horn profile.");
    // The callback hands back a radius and nothing else, so a failure of the profile is kept in
    // query. After the first failure it answers 0.0 without asking the profile again, until the
    // walk returns.
    int query = 0;
    // One-element buffers kept outside the callback, so that a walk of thousands of points does
    // not create them anew at each point.
    std::vector<double> z(1), rho(1);
    auto radius = [&](double at) {
        if (query != 0)
            return 0.0;
        z[0] = at;
        section_profile_calc(r.profile, z, rho, query);
        return query == 0 ? rho[0] : 0.0;
    };
    const Segmentation seg = smooth_walled_points(radius, length, rho_min, min_wavelength, accuracy);
    // Tested before seg.error: the zeros answered after a failed profile call can make the walk
    // fail too, and the profile is then the cause to name.
    if (query != 0)
        return fail_object(status, rec.number, routine, "Not able to calculate values of the horn profile.");
    // An accuracy the analyses do not take is the user's to mend; any other failure of the walk is
    // the program's own.
    if (seg.error)
        return fail_object(status, rec.number, routine, *seg.error, segmentation_accuracy::taken(accuracy));
    mesh = smooth_walled_mesh(seg.points, {r.eps, sigma});
}

}  // namespace

// Takes the length from the design data, without making a mesh and without the length change of
// the tolerance block, which HORN_SECTION_LENGTH adds. The instance must have a horn section
// record with its circular part set, since both are dereferenced at once.
double CIRCULAR_SYM_SECTION_LENGTH(int instance, int& status)
{
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CIRCULAR_SYM_SECTION_RECORD& c = *rec.circular;
    // Remains 0.0, with status 0, when the record holds none of the alternatives tested below.
    double length = 0.0;
    int st = 0;
    if (const auto* w = std::get_if<CIRCULAR_WAVEGUIDE_SECTION_RECORD>(&c.kind)) {
        length = w->length;
    } else if (const auto* s = std::get_if<SECTION_STEP_RECORD>(&c.kind)) {
        length = s->l1 + s->l2;
    } else if (const auto* a = std::get_if<SIMPLE_AXIAL_COR_RECORD>(&c.kind)) {
        // The axial distance is the pitch from slot to slot: 30 slots at 0.005 m give 0.15 m.
        length = a->slots * a->axial_distance;
    } else if (const auto* l = std::get_if<CORRUGATION_LIST_RECORD>(&c.kind)) {
        // The list's length comes in the unit of its rows and unit_factor scales it: a list length
        // of 120 with a factor of 0.001 gives 0.12 m.
        length = corrugation_list_length(l->rows) * l->unit_factor;
    } else if (const auto* sm = std::get_if<SMOOTH_WALLED_RECORD>(&c.kind)) {
        length = section_profile_length(sm->profile, st);
        if (st != 0)
            fail_object(st, rec.number, "SMOOTH_WALLED_SECTION_LENGTH", "Not able to get length of horn profile.");
    } else if (const auto* co = std::get_if<CORRUGATED_CIRC_SYM_SECTION_RECORD>(&c.kind)) {
        // The slots do not enter: for the three depth laws alike the profile spans the whole
        // section, and the slots are placed within its length.
        length = section_profile_length(co->profile, st);
        if (st != 0)
            fail_object(st, rec.number, "CORRUGATED_CIRC_SYM_SECTION_LENGTH",
                        "Not able to get length of horn profile.");
    }
    // The kind's failure is held in st and has been reported under the kind's own name. This
    // second report sets the caller's status under the common name, so the messages follow the
    // chain of calls.
    if (st != 0) {
        fail_object(status, rec.number, "CIRCULAR_SYM_SECTION_LENGTH", "Not able to get horn section length.");
        return 0.0;
    }
    return length;
}

// Makes the modules of one circular-symmetric section from its record, before the tolerance step
// and the merging. find_module_owner calls it again to trace a module back to its section, so
// equal arguments must give equal modules in the same order.
void CIRCULAR_SYM_INTERIOR_MESH(int instance, double min_wavelength, double accuracy, int& modules, InteriorMesh& mesh,
                                int& status)
{
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CIRCULAR_SYM_SECTION_RECORD& c = *rec.circular;
    const double sigma = c.conductivity;
    int st = 0;
    // The builders allocate in proportion to the number of slots, rows or points. Callers look at
    // status, so a std::bad_alloc thrown in this block is turned into a reported failure here.
    try {
        if (const auto* w = std::get_if<CIRCULAR_WAVEGUIDE_SECTION_RECORD>(&c.kind)) {
            mesh = waveguide_mesh(w->radius, w->length, {w->eps, sigma});
        } else if (const auto* s = std::get_if<SECTION_STEP_RECORD>(&c.kind)) {
            mesh = section_step_mesh(s->input_radius, s->output_radius, s->l1, s->l2, {s->eps, sigma});
        } else if (const auto* a = std::get_if<SIMPLE_AXIAL_COR_RECORD>(&c.kind)) {
            mesh = axial_corrugation_mesh(a->input_radius, a->slot_width, a->slot_depth, a->ridge_thickness,
                                          a->axial_distance, a->slots, {a->eps, sigma});
        } else if (const auto* l = std::get_if<CORRUGATION_LIST_RECORD>(&c.kind)) {
            mesh = corrugation_list_mesh(l->rows, l->unit_factor, sigma);
        } else if (const auto* sm = std::get_if<SMOOTH_WALLED_RECORD>(&c.kind)) {
            smooth_mesh_of(rec, *sm, sigma, min_wavelength, accuracy, mesh, st);
        } else if (const auto* co = std::get_if<CORRUGATED_CIRC_SYM_SECTION_RECORD>(&c.kind)) {
            corrugated_mesh_of(rec, *co, sigma, mesh, st);
            // corrugated_mesh_of has reported under the routine of the depth law; this adds the
            // line of the class they share.
            if (st != 0)
                fail_object(st, rec.number, "CORRUGATED_CIRC_SYM_INTERIOR_MESH", "Not able to compute a mesh.");
        } else {
            mesh = InteriorMesh{};  // the abstract class: no modules
        }
    } catch (const std::bad_alloc&) {
        fail_object(st, rec.number, "CIRCULAR_SYM_INTERIOR_MESH", "Not able to allocate memory");
    }
    // Set after a failure too, when it counts whatever the mesh still holds, so a caller must look
    // at status before using it.
    modules = mesh.modules();
    if (st != 0)
        fail_object(status, rec.number, "CIRCULAR_SYM_INTERIOR_MESH", "Not able to compute a mesh.");
}

namespace {

// The modules of one circular-symmetric section and the attribute that sets their number.
struct SectionModules {
    // Held as a double because the count is made before its size is known to be acceptable: 2 x
    // 1,500,000,000 slots is 3,000,000,000, more than a 32-bit int holds, and a smooth section can
    // give infinity.
    double modules = 0.0;
    std::string attribute;  // "number_of_slots 30"; empty when the section makes one or two modules
};

// Works the count out from the section's attributes, without making a module, so that
// horn_section_kind_mesh can judge the size before memory is asked for.
SectionModules circular_modules(const CIRCULAR_SYM_SECTION_RECORD& c, double min_wavelength, double accuracy)
{
    if (std::holds_alternative<CIRCULAR_WAVEGUIDE_SECTION_RECORD>(c.kind) ||
        std::holds_alternative<SECTION_STEP_RECORD>(c.kind))
        return {1.0, {}};
    if (const auto* a = std::get_if<SIMPLE_AXIAL_COR_RECORD>(&c.kind))
        return {static_cast<double>(a->slots), "number_of_axial_slots " + std::to_string(a->slots)};
    // One module per row. No attribute goes with it, so a long list adds to the total but is not
    // named as the largest contributor.
    if (const auto* l = std::get_if<CORRUGATION_LIST_RECORD>(&c.kind))
        return {static_cast<double>(l->rows.size()), {}};
    if (const auto* co = std::get_if<CORRUGATED_CIRC_SYM_SECTION_RECORD>(&c.kind)) {
        // A slot module and a ridge module per slot.
        if (const auto* sd = std::get_if<SINGLE_DEPTH_CORRUGATED_RECORD>(&co->kind))
            return {2.0 * sd->slots, "number_of_slots " + std::to_string(sd->slots)};
        if (const auto* dd = std::get_if<DUAL_DEPTH_CORRUGATED_RECORD>(&co->kind))
            return {4.0 * dd->pairs, "number_of_slot_pairs " + std::to_string(dd->pairs)};
        if (const auto* mc = std::get_if<SINGLE_DEPTH_MODE_CONVERTER_RECORD>(&co->kind))
            return {2.0 * mc->converter.slots, "number_of_slots " + std::to_string(mc->converter.slots)};
        // An unknown corrugated kind counts as nothing here; corrugated_mesh_of refuses it when
        // the mesh is made.
        return {};
    }
    if (const auto* sm = std::get_if<SMOOTH_WALLED_RECORD>(&c.kind)) {
        // The staircase walk advances by at least a twentieth of its trial step min(L/200, T/4),
        // T = min(wavelength, 2 rho_min) / accuracy, and a module takes two of its points.
        int st = 0;
        // A failure of the profile stays in this local st: the count has no status to return.
        double rho_min = 0.0, rho_max = 0.0;
        section_profile_minmax(sm->profile, rho_min, rho_max, st);
        const double length = st == 0 ? section_profile_length(sm->profile, st) : 0.0;
        if (st != 0 || !(length > 0) || !segmentation_accuracy::taken(accuracy))
            return {1.0, {}};  // the mesh itself reports what is wrong
        // With L = 0.2, rho_min = 0.01, wavelength 0.03 and accuracy 1, T = min(0.03, 0.02) = 0.02
        // and the step is min(0.001, 0.005) = 0.001. That gives 20 x 0.2 / 0.001 + 2 = 4002
        // points, or 2001 modules. It is a bound from the smallest advance, so the walk itself may
        // need far fewer.
        const double T = std::min(min_wavelength, 2.0 * rho_min) / accuracy;
        const double step = std::min(length / 200.0, T / 4.0);
        // A smallest radius of zero makes the step zero. The count is then infinite instead of a
        // division by zero, and horn_section_kind_mesh refuses it at the latest by its comparison
        // with kMaxCount.
        const double points = step > 0 ? 20.0 * length / step + 2.0 : HUGE_VAL;
        return {std::ceil(points / 2.0), "segmentation_accuracy " + fmt::plain(accuracy)};
    }
    return {};
}

// Adds the modules of horn number to count, going down through combined horns. The variable
// largest is the module count that belongs to the text in count.largest, so the two are updated
// together and passed through the whole recursion. A section placed twice is counted twice, as it
// makes its modules twice.
void count_modules(int number, double min_wavelength, double accuracy, int depth, HornModuleCount& count,
                   double& largest)
{
    const int instance = horn_section_instance(number);
    const HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec || rec->kind_codes.empty() || depth > 64)  // a cycle is refused by the mesh itself
        return;
    // The addition below allows for an interface after every part, whether or not the filling
    // changes there: three waveguide sections count 3 + (3 + 1) = 7. A combined horn inside
    // another adds its own allowance as well.
    if (rec->kind_codes[0] == 2 && rec->combined) {
        for (const int part : rec->combined->sections)
            count_modules(part, min_wavelength, accuracy, depth + 1, count, largest);
        // An interface module where the filling changes between sections, and one at the aperture.
        count.modules += static_cast<double>(rec->combined->sections.size()) + 1.0;
        return;
    }
    if (rec->kind_codes[0] != 1 || !rec->circular)
        return;
    const SectionModules m = circular_modules(*rec->circular, min_wavelength, accuracy);
    count.modules += m.modules;
    // The comparison is strict, so of two sections with equal counts the one met first is named.
    if (!m.attribute.empty() && m.modules > largest) {
        largest = m.modules;
        std::string name;
        int st = 0;
        OM_GET_NAME(number, name, st);
        count.largest = m.attribute + " of " + std::string(trimmed(name));
    }
}

// HORN_SECTION_CONDUCTIVITIES below horn `number`, the sections already listed in `seen`.
void collect_conductivities(int number, int depth, std::vector<int>& seen, std::vector<SectionConductivity>& walls)
{
    // Follows the same path as count_modules. Depth starts at 0, so levels 0 to 64 are visited and
    // a horn that contains itself still ends.
    const HORN_SECTION_RECORD* rec = horn_section_record(horn_section_instance(number));
    if (!rec || rec->kind_codes.empty() || depth > 64)  // a cycle is refused by the mesh itself
        return;
    if (rec->kind_codes[0] == 2 && rec->combined) {
        for (const int part : rec->combined->sections)
            collect_conductivities(part, depth + 1, seen, walls);
        return;
    }
    // Sections whose conductivity was not given are left out, and one placed several times is
    // listed once. The list keeps the order in which the sections are first met along the horn.
    if (rec->kind_codes[0] != 1 || !rec->circular || !rec->circular->conductivity_given ||
        std::find(seen.begin(), seen.end(), number) != seen.end())
        return;
    seen.push_back(number);
    std::string name;
    int st = 0;
    OM_GET_NAME(number, name, st);
    walls.push_back({std::string(trimmed(name)), rec->circular->conductivity});
}

// The section that made module j (counted from 1) of horn number's mesh as its kinds make it, and
// the module's number in that section's own mesh.
struct ModuleOwner {
    std::string name;
    // Counted from 1 within the section's own mesh, as the user would count along that section.
    int module = 0;
};

// Here j is both input and running remainder: a section that does not contain the module takes its
// own count off j and returns false, and the next one goes on from there. With sections of 4 and 6
// modules and j = 7, the first leaves j = 3 and the second answers with its module 3. The parts
// must therefore be visited in the order in which the horn's mesh joins them.
bool find_module_owner(int number, double min_wavelength, double accuracy, int depth, int& j, ModuleOwner& owner)
{
    const int instance = horn_section_instance(number);
    const HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec || rec->kind_codes.empty() || depth > 64)
        return false;
    if (rec->kind_codes[0] == 2 && rec->combined) {
        for (const int part : rec->combined->sections)
            if (find_module_owner(part, min_wavelength, accuracy, depth + 1, j, owner))
                return true;
        return false;
    }
    if (rec->kind_codes[0] != 1 || !rec->circular)
        return false;
    // The horn's mesh was made from these sections a moment ago: each makes the same modules again.
    InteriorMesh mesh;
    int modules = 0, st = 0;
    // The wavelength and accuracy must be those of the refused mesh. Other values would cut a
    // smooth section into another number of modules and shift the owners of those after it.
    CIRCULAR_SYM_INTERIOR_MESH(instance, min_wavelength, accuracy, modules, mesh, st);
    if (st != 0)
        return false;
    if (j > mesh.modules()) {
        j -= mesh.modules();
        return false;
    }
    OM_GET_NAME(number, owner.name, st);
    owner.name = std::string(trimmed(owner.name));
    owner.module = j;
    return true;
}

// The first object horn `number` reaches through its references that is not defined, and the
// object that refers to it; {0, 0} when there is none. A horn that is missing itself is its own.
struct MissingObject {
    int missing = 0, referrer = 0;
};

// Searches the references with an explicit stack, so a long chain of objects does not deepen the
// call stack. The search stops at the first undefined object it meets, and further missing objects
// come to light when that one has been supplied.
MissingObject missing_object(int number)
{
    // Referrer 0 marks the case where the horn itself is missing; horn_section_refuse_missing
    // words its report by it.
    if (!OM_IS_DEFINED(number))
        return {number, 0};
    // Every object the horn reaches, each looked at once.
    std::set<int> seen{number};
    std::vector<int> open{number};
    while (!open.empty()) {
        const int referrer = open.back();
        open.pop_back();
        for (const OmReference& to : om_references(referrer, true)) {
            // References of other kinds do not name an object, so they are neither checked nor
            // followed.
            if (to.kind != 'O')
                continue;
            // Checked before the object is put on the stack, so the objects taken from it are
            // defined ones whose references can be read.
            if (!OM_IS_DEFINED(to.number))
                return {to.number, referrer};
            // The insertion succeeds the first time a number is met. This keeps shared objects
            // from being searched twice and lets the search end when references form a ring.
            if (seen.insert(to.number).second)
                open.push_back(to.number);
        }
    }
    return {};
}

}  // namespace

void report_interior_mesh_refusal(int number, double min_wavelength, double accuracy,
                                  const InteriorMeshRefusal& refusal, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_INTERIOR_MESH";
    // Without a pair of coincident junctions there is no module to trace, and the check's own text
    // is the whole report.
    if (!refusal.coincident)
        return fail_object(status, number, routine, refusal.text);
    // The modules named by the sections that made them, as the user wrote those.
    OM_MESSAGE_LINE("between them a length, of a millionth of its radius or more.");
    OM_MESSAGE_LINE("The junctions are those of:");
    // The loop variable is a copy, so find_module_owner can count it down without touching the
    // refusal, and the second search starts from the first section again.
    for (int j : {refusal.coincident->first, refusal.coincident->second}) {
        ModuleOwner owner;
        // A module whose owner is not found gets no line; the refusal itself is still reported
        // below.
        if (find_module_owner(number, min_wavelength, accuracy, 0, j, owner))
            OM_MESSAGE_LINE(fixed_text(owner.name, 30) + " module " + std::to_string(owner.module));
    }
    // This sentence runs on in the first line sent above, so the two must be reworded together.
    // The detail lines go out before the failure they belong to, as in
    // horn_section_refuse_missing.
    fail_object(status, number, routine, "Two junctions meet at one plane beside a coaxial stub: give the guide");
}

// Estimates the number of modules of a horn without making its mesh. A count of 0 can also mean
// that the horn reaches a missing object, so it is no proof of an empty horn.
HornModuleCount HORN_SECTION_MODULE_COUNT(int number, double min_wavelength, double accuracy)
{
    HornModuleCount count;
    // The count asks the sections' profiles; a horn that reaches a missing object has none to ask,
    // and its mesh refuses it.
    if (missing_object(number).missing != 0)
        return count;
    double largest = 0.0;
    count_modules(number, min_wavelength, accuracy, 0, count, largest);
    return count;
}

// Returns an empty list both when no section below the horn was given a conductivity and when the
// horn reaches a missing object.
std::vector<SectionConductivity> HORN_SECTION_CONDUCTIVITIES(int number)
{
    std::vector<SectionConductivity> walls;
    if (missing_object(number).missing != 0)
        return walls;
    std::vector<int> seen;
    collect_conductivities(number, 0, seen, walls);
    return walls;
}

// Returns true when the horn was refused, with status 1 and the report made, so the caller has
// just to return. False goes with status 0.
bool horn_section_refuse_missing(int number, std::string_view routine, int& status)
{
    status = 0;
    const MissingObject m = missing_object(number);
    if (m.missing == 0)
        return false;
    std::string name;
    int st = 0;
    OM_GET_NAME(m.missing, name, st);
    // Set by hand because OM_REPORT_NOT_FOUND, used when the horn itself is missing, is not given
    // the status.
    status = 1;
    if (m.referrer == 0) {
        OM_REPORT_NOT_FOUND(routine, trimmed(name), 'O');
        return true;
    }
    std::string referrer;
    OM_GET_NAME(m.referrer, referrer, st);
    OM_MESSAGE_LINE("It is referenced by object " + std::string(trimmed(referrer)) + ".");
    fail_object(status, number, routine, "Object " + std::string(trimmed(name)) + " does not exist!");
    return true;
}

// The order of the checks matters: missing objects first, since the count asks the profiles; then
// the class and the empty horn; then the size, before anything large is allocated; and the mesh
// last. The module count is not returned, so callers ask the mesh for it.
void horn_section_kind_mesh(int number, double min_wavelength, double accuracy, InteriorMesh& mesh, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_INTERIOR_MESH";
    status = 0;
    if (horn_section_refuse_missing(number, routine, status))
        return;
    const int instance = horn_section_instance(number);
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec || rec->kind_codes.empty())
        return fail_object(status, number, routine, "Illegal class name");
    // An empty horn is no horn to analyse: refused with its name, which a blank header would not give.
    if (const std::optional<std::string> refusal = no_modules_refusal(number))
        return fail_object(status, number, routine, *refusal);
    // Every caller (analysis, plots, tolerance studies, queries) meets the same bound: a mesh the
    // machine cannot hold is refused before its first module is made.
    const HornModuleCount count = HORN_SECTION_MODULE_COUNT(number, min_wavelength, accuracy);
    // The estimate times the bytes per module is held against the memory bound. The message names
    // the attribute behind the largest share, when there is one, so the user knows what to reduce.
    if (const std::optional<std::string> refusal =
            memory_refusal(count.modules * kMeshBytesPerModule, "The horn mesh",
                           count_text(count.modules) + " modules" +
                               (count.largest.empty() ? std::string() : " (" + count.largest + ")")))
        return fail_object(status, number, routine, *refusal);
    // A separate bound from memory: modules are counted and indexed with int from here on, while
    // the estimate is a double that can exceed that range.
    if (count.modules > static_cast<double>(kMaxCount))
        return fail_object(status, number, routine,
                           "The horn mesh cannot count its " + count_text(count.modules) + " modules");
    int modules = 0;
    // Codes 1 and 2 are the classes that make a mesh. Codes 3 and 4 are known classes that cannot
    // stand as a horn interior and are refused with their own words, not as an illegal class.
    switch (rec->kind_codes[0]) {
    case 1: {
        int st = 0;
        CIRCULAR_SYM_INTERIOR_MESH(instance, min_wavelength, accuracy, modules, mesh, st);
        if (st != 0)
            return fail_object(status, number, routine, "Not able to compute a mesh of this horn.");
        break;
    }
    case 2: {
        int st = 0;
        COMBINED_HORN_SECTION_INTERIOR_MESH(instance, min_wavelength, accuracy, modules, mesh, st);
        if (st != 0)
            return fail_object(status, number, routine, "Not able to compute a mesh of this horn.");
        break;
    }
    case 3:
        return fail_object(status, number, routine,
                           "Piecewise linear curve cannot be used for defining the horn interior");
    case 4:
        return fail_object(status, number, routine,
                           "Circular symmetric reflector cannot be used for defining the horn interior");
    default:
        return fail_object(status, number, routine, "Illegal class name");
    }
}

// Makes the mesh used for analysis in two steps: the modules of the kinds, then the finishing
// step. When the first fails, modules is left as the caller had it; when the second refuses, it
// holds the count from before finishing.
void HORN_SECTION_INTERIOR_MESH(int number, double min_wavelength, double accuracy, int& modules, InteriorMesh& mesh,
                                int& status)
{
    horn_section_kind_mesh(number, min_wavelength, accuracy, mesh, status);
    if (status != 0)
        return;
    modules = mesh.modules();
    // The one routine every mesh goes through, the horn as designed and each sample of a tolerance
    // study (its block active): the perturbation, the module checks, junctions at one plane joined,
    // interfaces and merging.
    HORN_SECTION_RECORD* rec = horn_section_record(horn_section_instance(number));
    if (const std::optional<InteriorMeshRefusal> refusal = finish_interior_mesh_checked(mesh, &rec->tolerance))
        return report_interior_mesh_refusal(number, min_wavelength, accuracy, *refusal, status);
    // Counted again because finishing adds interface modules and merges others, so the earlier
    // count no longer fits the mesh.
    modules = mesh.modules();
}

void HORN_SECTION_INTERIOR_MESH_PARAM(int number, int modules, const InteriorMesh& mesh, std::array<double, 15>& param,
                                      int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_INTERIOR_MESH_PARAM";
    status = 0;
    if (horn_section_instance(number) == 0)
        return fail_object(status, number, routine, "Illegal class name");
    int st = 0;
    // This length includes the length change while the tolerance block is active, so the mesh
    // passed in should have been made under the same tolerance setting.
    const double length = HORN_SECTION_LENGTH(number, st);
    if (st != 0)
        return fail_object(status, number, routine, "Not able to get horn section length.");
    (void)modules;  // the mesh knows its module count
    param = interior_mesh_param(mesh, length);
}

// Combines the design length of the kind with the tolerance setting. Failures return 0.0, which a
// section can also have as its length, so status tells them apart.
double HORN_SECTION_LENGTH(int number, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_LENGTH";
    status = 0;
    const int instance = horn_section_instance(number);
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec || rec->kind_codes.empty() || (rec->kind_codes[0] != 1 && rec->kind_codes[0] != 2)) {
        fail_object(status, number, routine, "Illegal class name");
        return 0.0;
    }
    int st = 0;
    double length = rec->kind_codes[0] == 1 ? CIRCULAR_SYM_SECTION_LENGTH(instance, st)
                                            : COMBINED_HORN_SECTION_LENGTH(instance, st);
    if (st != 0) {
        fail_object(status, number, routine, "Not able to get horn section length.");
        return 0.0;
    }
    // An active block with a length change of 0.0003 turns a design length of 0.2 into 0.2003;
    // with the block inactive the design length is returned as it is.
    if (rec->tolerance.active)
        length += rec->tolerance.length_change;
    return length;
}

// Returns 0 for a circular-symmetric section and also on failure, so status must be looked at to
// tell the global frame from an error.
int HORN_SECTION_COOR_SYS(int number, int& status)
{
    status = 0;
    const int instance = horn_section_instance(number);
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (rec && rec->kind_codes.size() > 0 && rec->kind_codes[0] == 2) {
        int st = 0;
        const int coor_sys = COMBINED_HORN_SECTION_COOR_SYS(instance, st);
        if (st == 0)
            return coor_sys;
        fail_object(status, number, "HORN_SECTION_COOR_SYS", "Not able to get the coordinate system of the horn.");
        return 0;
    }
    if (!rec || rec->kind_codes.empty() || rec->kind_codes[0] != 1)
        fail_object(status, number, "HORN_SECTION_COOR_SYS", "Illegal class name");
    return 0;  // a circular-symmetric section lies in the global frame
}

// Stores the setting without remaking a mesh: it takes effect at the next call of
// HORN_SECTION_INTERIOR_MESH. It stays on the record until it is set again, so a study must switch
// it off to get the horn as designed.
void HORN_SECTION_SET_TOLERANCE(int number, bool active, double random_state, double longitudinal, double radial,
                                int& status)
{
    status = 0;
    HORN_SECTION_RECORD* rec = horn_section_record(horn_section_instance(number));
    if (!rec)
        return fail_object(status, number, "HORN_SECTION_SET_TOLERANCE", "Illegal class name");
    rec->tolerance.active = active;
    rec->tolerance.random_state = random_state;
    rec->tolerance.longitudinal = longitudinal;
    rec->tolerance.radial = radial;
    // Cleared with each new setting: HORN_SECTION_LENGTH adds this value while the block is
    // active, and one left from an earlier sample would falsify the length.
    rec->tolerance.length_change = 0.0;
}

// Hands out a copy, so changing it does not reach the record. A number without a record gets the
// default block and no error.
SECTION_TOLERANCE HORN_SECTION_GET_TOLERANCE(int number)
{
    const HORN_SECTION_RECORD* rec = horn_section_record(horn_section_instance(number));
    return rec ? rec->tolerance : SECTION_TOLERANCE{};
}

void HORN_SECTION_GET_MESH(int number, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_GET_MESH";
    status = 0;
    // The argument tree is built once and reused by later calls. The flag is set after the build
    // has succeeded, so a failed build is tried again at the next call.
    static ATTRIBUTE_TREE arguments;
    static bool built = false;
    if (!built) {
        OBJECT_STRUCTURE("get_horn_section_mesh", att::tree_message, arguments, status);
        if (status != 0)
            return fail_object(status, number, routine, "Function data does not exist");
        built = true;
    }
    if (horn_section_instance(number) == 0)
        return fail_object(status, number, routine, "Illegal class name");
    om_open_task("Export staircase mesh for mode matching");
    std::string name;
    OM_GET_NAME(number, name, status);
    if (status == 0)
        OBJECT_INPUT(trimmed(name), arguments, status);
    if (status != 0)
        return fail_object(status, number, routine, "Function data does not exist");
    OM_OUT_MESSAGE(number, "Get horn section mesh received");

    // Stays 1.0 when the unit was not changed, and the mesh then goes out in metres.
    double factor = 1.0;  // metres per output unit
    if (ATT_CHANGED(arguments, "unit")) {
        double ignored = 0.0;
        std::string unit;
        GET_GEN_ATT(arguments, "unit", ignored, unit, status);
        int flag = 0;
        if (status == 0)
            factor = UNIT_FACTOR("length", trimmed(unit), flag);
        // Two failures share this message: the attribute could not be fetched, or its text is no
        // length unit. In the first case the factor is not looked up.
        if (status != 0 || flag != 0)
            return fail_object(status, number, routine, " Invalid unit");
        KAV_LSI_WRITE_OUT(" Output unit : " + std::string(trimmed(unit)));
    }

    // The largest wavelength and accuracy 1 cut every profiled section into its fewest modules.
    int modules = 0;
    InteriorMesh mesh;
    // With DBL_MAX the term min(wavelength, 2 rho_min) falls on the radius, so the segmentation
    // follows the geometry alone. The mesh is the finished one, with the perturbation of an active
    // tolerance block in it. A failure has been reported by then, hence the bare return.
    HORN_SECTION_INTERIOR_MESH(number, DBL_MAX, 1.0, modules, mesh, status);
    if (status != 0)
        return;
    // Rows 1 to 6 are the lengths of a module and are converted; the remaining rows keep their
    // values. With millimetres the factor is 0.001, so 0.025 m becomes 25.
    for (int j = 1; j <= modules; ++j)
        for (int r = 1; r <= 6; ++r)
            mesh(r, j) /= factor;

    // The interface gets a stream of doubles: the module count, itself sent as a double, then
    // kMeshRows values for each module in order. The receiver reads the count first to know how
    // many columns follow. Each write is tried while status is 0, so the first failure ends the
    // transfer.
    if (lsi().gui_mode) {
        CHAN_BUF_END(status);
        const double count = modules;
        if (status == 0)
            CHAN_BUF_WRITE(&count, sizeof count, status);
        for (int j = 1; j <= modules && status == 0; ++j)
            CHAN_BUF_WRITE(mesh.column(j), kMeshRows * sizeof(double), status);
        if (status == 0)
            CHAN_BUF_FLUSH(status);
        if (status != 0)
            status = 1;  // the channel has reported
        return;
    }
    // Without the interface the same data go out as text, the count first and then one line per
    // module. The fields have two decimals, so this listing is coarser than the doubles sent over
    // the channel.
    KAV_LSI_PROGRESS_LINE(std::to_string(modules));
    for (int j = 1; j <= modules; ++j) {
        std::string line;
        for (int r = 1; r <= kMeshRows; ++r)
            line += fmt::e_field(mesh(r, j), 12, 2);
        KAV_LSI_PROGRESS_LINE(line);
    }
}

}  // namespace zoral

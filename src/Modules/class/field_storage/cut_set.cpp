// cut_set.cpp — the cut part of field_storage objects: CUT_CREATE and the attribute readers of
// spherical and planar cuts, with their echo lines.
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/kind_reader.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {
namespace {

// Sets up the cut part of a field storage object and fills it from the attributes given.
// CUT_CREATE allocates the cut record and enters the kind codes; it has to run before CUT_SET,
// whose readers dereference that record. CUT_SET chooses the spherical or planar reader by the
// third level of the class path. Each reader stores values straight into the record, checks and
// echoes the ranges, and ends by marking whether the object is complete.
constexpr Keyword kPlanarPolarisations[] = {{"rho_phi", 1},     {"circular", 2},        {"linear", 3},
                                            {"major_minor", 4}, {"rho_phi_xpd", 5},     {"circular_xpd", 6},
                                            {"linear_xpd", 7},  {"major_minor_xpd", 8}, {"power", 9}};
// The codes have meaning only together with the class: cut_type 2 is conical for a spherical cut
// but circular for a planar one.
constexpr Keyword kSphericalCutTypes[] = {{"polar", 1}, {"conical", 2}};
constexpr Keyword kPlanarCutTypes[] = {{"radial", 1}, {"circular", 2}};

// The reader of the cut kinds: the shared attributes and those of the cut part.
class CutReader : public KindReader {
public:
    // Binds a reference to *rec.cut, so the record must exist already and must not be replaced
    // while the reader lives.
    CutReader(FIELD_STORAGE_RECORD& rec, std::string_view routine) : KindReader(rec, routine), cut_(*rec.cut) {}

    template <std::size_t N>
    bool read_cut_type(const Keyword (&table)[N])
    {
        int code = 0;
        std::string word;
        if (!keyword("cut_type", table, " Invalid cut_type", " Cut type : ", code, word))
            return false;
        // No table uses 0, so 0 here means that no keyword was taken over, and the cut type held
        // so far stays.
        if (code != 0)
            cut_.cut_type = code;
        return true;
    }

    // Both directions need at least one point. The counts may come from an earlier call, so the
    // ranges can be given in separate updates; 181 theta values with a phi count of 0 are not yet
    // complete.
    bool mark_cut_completeness(int first_count) { return mark_completeness(first_count >= 1 && cut_.phi_count >= 1); }

private:
    CUT_RECORD& cut_;
};

bool spherical_cut_set(FIELD_STORAGE_RECORD& rec)
{
    CutReader r(rec, "SPHERICAL_CUT_SET");
    CUT_RECORD& cut = *rec.cut;
    if (!r.read_coor_sys() || !r.read_polarisation(kSphericalPolarisations))
        return false;
    if (!r.read_near_far() || !r.read_e_h())
        return false;
    // A range that is not given keeps its stored values, which lets an update change a single
    // attribute.
    if (r.given("theta_range")) {
        if (!r.read_range("theta_range", cut.theta_start, cut.theta_end, cut.theta_count))
            return false;
        if (cut.theta_count < 1)
            return r.too_few_points(" Invalid theta range", "theta_range");
        // Equal ends pass, so a range may consist of one value.
        if (cut.theta_end < cut.theta_start)
            return r.fail(" The end theta-value must larger than or equal to the start theta-value.");
        KAV_LSI_WRITE_OUT(angle_range_line(" Theta range : ", cut.theta_start, cut.theta_end, cut.theta_count));
    }
    if (r.given("phi_range")) {
        if (!r.read_range("phi_range", cut.phi_start, cut.phi_end, cut.phi_count))
            return false;
        if (cut.phi_count < 1)
            return r.too_few_points(" Invalid phi range", "phi_range");
        if (cut.phi_end < cut.phi_start)
            return r.fail(" The end phi-value must larger than or equal to the start phi-value.");
        KAV_LSI_WRITE_OUT(angle_range_line(" Phi range : ", cut.phi_start, cut.phi_end, cut.phi_count));
    }
    if (!r.read_near_dist(cut.near_dist, true) || !r.read_cut_type(kSphericalCutTypes) ||
        !r.read_polarisation_modification())
        return false;
    return r.mark_cut_completeness(cut.theta_count);
}

bool planar_cut_set(FIELD_STORAGE_RECORD& rec)
{
    CutReader r(rec, "PLANAR_CUT_SET");
    CUT_RECORD& cut = *rec.cut;
    if (!r.read_coor_sys() || !r.read_polarisation(kPlanarPolarisations))
        return false;
    // A plane at a finite distance only has a near field.
    rec.near_far = rec.info_near_far = 1;
    // Set on every call, like the near-field codes above, as this reader takes no near/far
    // attribute.
    cut.component_frame = 1;
    if (!r.read_e_h())
        return false;
    if (r.given("rho_range")) {
        std::vector<std::string> texts;
        if (!r.read_range("rho_range", cut.rho_start, cut.rho_end, cut.rho_count, &texts))
            return false;
        // The unit is the optional fourth item of rho_range, cut to 4 characters; with three items
        // it is metres.
        cut.rho_unit = texts.size() >= 4 ? std::string(trimmed(texts[3])).substr(0, 4) : std::string("m");
        if (cut.rho_count < 1)
            return r.too_few_points(" Invalid rho range", "rho_range");
        int flag = 0;
        const double factor = UNIT_FACTOR("length", cut.rho_unit, flag);
        if (flag != 0)
            return r.fail("Invalid rho unit");
        // The values as given are kept for the echo, and the converted ones stand beside them: a
        // start of 50 with a factor of 0.01 is stored as 0.5. An unknown unit has already
        // returned, leaving the converted fields unchanged.
        cut.rho_start_m = cut.rho_start * factor;
        cut.rho_end_m = cut.rho_end * factor;
        const std::string u = unit4(cut.rho_unit);
        KAV_LSI_WRITE_OUT(" Rho range : start" + fmt::e_field(cut.rho_start, 14, 6) + " " + u + "end" +
                          fmt::e_field(cut.rho_end, 14, 6) + " " + u + "points" + fmt::i_field(cut.rho_count, 6));
    }
    if (r.given("phi_range")) {
        if (!r.read_range("phi_range", cut.phi_start, cut.phi_end, cut.phi_count))
            return false;
        if (cut.phi_count < 1)
            return r.too_few_points(" Invalid phi range", "phi_range");
        KAV_LSI_WRITE_OUT(angle_range_line(" Phi range : ", cut.phi_start, cut.phi_end, cut.phi_count));
    }
    if (!r.read_near_dist(cut.near_dist, false) || !r.read_cut_type(kPlanarCutTypes))
        return false;
    return r.mark_cut_completeness(cut.rho_count);
}

}  // namespace

void CUT_CREATE(std::string_view class_name, FIELD_STORAGE_RECORD& rec)
{
    // A cut record from an earlier call is destroyed here, together with the ranges it held.
    rec.cut = std::make_unique<CUT_RECORD>();
    if (!rec.class_kinds.empty())
        rec.class_kinds[0] = kCutKind;
    rec.comment = fixed_text("Field data in cuts", 132);
    const std::string_view c = trimmed(class_name);
    // A class name that is neither of the two gets kind 0 without an error; CUT_SET is where an
    // illegal class is refused.
    if (rec.class_kinds.size() >= 2)
        rec.class_kinds[1] = c == "spherical_cut" ? kSphericalCut : c == "planar_cut" ? kPlanarCut : 0;
}

void CUT_SET(FIELD_STORAGE_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "CUT_SET";
    status = 0;
    // A path of fewer than three levels gives an empty kind, which the test below refuses like any
    // other wrong name.
    const std::string kind = rec.class_depth >= 3 ? rec.class_path[2] : std::string();
    if (kind != "spherical_cut" && kind != "planar_cut") {
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    }
    const bool ok = kind == "spherical_cut" ? spherical_cut_set(rec) : planar_cut_set(rec);
    if (!ok) {
        fail_object(status, rec.number, routine, "Not able to update object with new data.");
    }
}

}  // namespace zoral

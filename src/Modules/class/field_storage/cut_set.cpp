// cut_set.cpp — the cut part of field_storage objects: CUT_CREATE and the attribute readers of
// spherical and planar cuts, with their echo lines.
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/field_storage.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {
namespace {

struct Keyword {
    std::string_view word;
    int code;
};
constexpr Keyword kSphericalPolarisations[] = {{"theta_phi", 1},   {"circular", 2},        {"linear", 3},
                                               {"major_minor", 4}, {"theta_phi_xpd", 5},   {"circular_xpd", 6},
                                               {"linear_xpd", 7},  {"major_minor_xpd", 8}, {"power", 9}};
constexpr Keyword kPlanarPolarisations[] = {{"rho_phi", 1},     {"circular", 2},        {"linear", 3},
                                            {"major_minor", 4}, {"rho_phi_xpd", 5},     {"circular_xpd", 6},
                                            {"linear_xpd", 7},  {"major_minor_xpd", 8}, {"power", 9}};
constexpr Keyword kNearFar[] = {{"near", 1}, {"far", 2}};
constexpr Keyword kEH[] = {{"e_field", 1}, {"h_field", 2}};
constexpr Keyword kSphericalCutTypes[] = {{"polar", 1}, {"conical", 2}};
constexpr Keyword kPlanarCutTypes[] = {{"radial", 1}, {"circular", 2}};

template <std::size_t N>
int code_of(const Keyword (&table)[N], const std::string& word)
{
    for (const Keyword& k : table)
        if (k.word == word)
            return k.code;
    return 0;
}

std::string unit4(const std::string& unit) { return fixed_text(trimmed(unit), 4); }

std::string angle_range_line(std::string_view label, double start, double end, int count)
{
    return std::string(label) + "start" + fmt::f_field(start, 10, 5) + "    end" + fmt::f_field(end, 10, 5) +
           "    points" + fmt::i_field(count, 6);
}

// One reader run over the attributes of a spherical or planar cut.
class CutReader {
public:
    CutReader(FIELD_STORAGE_RECORD& rec, std::string_view routine) : rec_(rec), cut_(*rec.cut), routine_(routine) {}

    // False after the report: the object is then incomplete and status 1.
    bool fail(std::string_view text)
    {
        OM_OBJECT_MESSAGE(rec_.number, routine_, "FATAL", text);
        int st = 0;
        OM_SET_COMPLETE(rec_.number, false, st);
        return false;
    }
    bool service_failed() { return fail("Error in " + std::string(routine_)); }

    bool given(std::string_view attribute) { return ATT_CHANGED(rec_.tree, attribute); }

    bool text(std::string_view attribute, std::string& out)
    {
        double v = 0.0;
        int st = 0;
        GET_GEN_ATT(rec_.tree, attribute, v, out, st);
        return st == 0 || service_failed();
    }

    bool coor_sys(std::string_view attribute, int& number, std::string& name)
    {
        int st = 0;
        OM_GET_NO_CREATE(trimmed(name), number, st);
        return st == 0 ||
               fail(std::string("Coordinate system of ") + std::string(attribute) + " could not be found or created");
    }

    bool read_coor_sys()
    {
        if (!given("coor_sys"))
            return true;
        std::string name;
        if (!text("coor_sys", name) || !coor_sys("coor_sys", rec_.coor_sys, name))
            return false;
        KAV_LSI_WRITE_OUT(" Coor_sys : " + std::string(trimmed(name)));
        return true;
    }

    // A keyword attribute: code 0 when it was not given; false after the report of a bad word.
    // Keywords are taken in any case and kept and echoed in lower case.
    template <std::size_t N>
    bool keyword(std::string_view attribute, const Keyword (&table)[N], std::string_view invalid, std::string_view echo,
                 int& code, std::string& word)
    {
        code = 0;
        if (!given(attribute))
            return true;
        std::string t;
        if (!text(attribute, t))
            return false;
        word = lower_trimmed(t);
        code = code_of(table, word);
        if (code == 0)
            return fail(invalid);
        KAV_LSI_WRITE_OUT(std::string(echo) + word);
        return true;
    }

    template <std::size_t N>
    bool read_polarisation(const Keyword (&table)[N])
    {
        int code = 0;
        std::string word;
        if (!keyword("polarisation", table, " Invalid polarisation", " Polarisation : ", code, word))
            return false;
        if (code != 0)
            rec_.polarisation_code = code, rec_.polarisation = fixed_text(word, 32);
        return true;
    }

    bool read_e_h()
    {
        int code = 0;
        std::string word;
        if (!keyword("e_h", kEH, " Invalid e_h", " E_H : ", code, word))
            return false;
        if (code != 0)
            rec_.e_h = rec_.info_e_h = code;
        return true;
    }

    // start, end and the count rounded half away from zero; the values are stored before any test.
    bool read_range(std::string_view attribute, double& start, double& end, int& count,
                    std::vector<std::string>* texts = nullptr)
    {
        std::vector<double> v;
        std::vector<std::string> t;
        int n = 0, st = 0;
        GET_SEQ_ATT(rec_.tree, attribute, v, t, n, st);
        if (st != 0 || v.size() < 3)
            return service_failed();
        start = v[0], end = v[1];
        count = static_cast<int>(std::lround(v[2]));
        if (texts)
            *texts = t;
        return true;
    }

    bool read_near_dist(bool sign_test)
    {
        if (!given("near_dist"))
            return true;
        std::string t;
        double metres = 0.0, as_given = 0.0;
        int st = 0;
        GET_GEN_ATT(rec_.tree, "near_dist", metres, t, st);
        if (st != 0)
            return service_failed();
        if (sign_test && metres < 0.0)
            return fail(" Near_dist must not be negative");
        cut_.near_dist = metres;
        GET_GEN_UN(rec_.tree, "near_dist", as_given, t, st);
        if (st != 0)
            return service_failed();
        KAV_LSI_WRITE_OUT(" Near_dist :" + fmt::e_field(as_given, 14, 6) + " " + unit4(t));
        return true;
    }

    template <std::size_t N>
    bool read_cut_type(const Keyword (&table)[N])
    {
        int code = 0;
        std::string word;
        if (!keyword("cut_type", table, " Invalid cut_type", " Cut type : ", code, word))
            return false;
        if (code != 0)
            cut_.cut_type = code;
        return true;
    }

    bool mark_completeness(int first_count)
    {
        const bool complete =
            first_count >= 1 && cut_.phi_count >= 1 && rec_.file_name && !trimmed(*rec_.file_name).empty();
        int st = 0;
        OM_SET_COMPLETE(rec_.number, complete, st);
        if (st != 0) {
            OM_OBJECT_MESSAGE(
                rec_.number, routine_, "FATAL",
                complete ? "Not able to set object status as complete" : "Not able to set object status as incomplete");
            return false;
        }
        return true;
    }

    FIELD_STORAGE_RECORD& rec_;
    CUT_RECORD& cut_;
    std::string_view routine_;
};

bool spherical_cut_set(FIELD_STORAGE_RECORD& rec)
{
    CutReader r(rec, "SPHERICAL_CUT_SET");
    CUT_RECORD& cut = *rec.cut;
    if (!r.read_coor_sys() || !r.read_polarisation(kSphericalPolarisations))
        return false;
    int near_far = 0;
    std::string word;
    if (!r.keyword("near_far", kNearFar, " Invalid near_far", " Near_far :", near_far, word))
        return false;
    if (near_far != 0)
        rec.near_far = rec.info_near_far = near_far;
    if (!r.read_e_h())
        return false;
    if (r.given("theta_range")) {
        if (!r.read_range("theta_range", cut.theta_start, cut.theta_end, cut.theta_count))
            return false;
        if (cut.theta_count < 1)
            return r.fail(" Invalid theta range");
        if (cut.theta_end < cut.theta_start)
            return r.fail(" The end theta-value must larger than or equal to the start theta-value.");
        KAV_LSI_WRITE_OUT(angle_range_line(" Theta range : ", cut.theta_start, cut.theta_end, cut.theta_count));
    }
    if (r.given("phi_range")) {
        if (!r.read_range("phi_range", cut.phi_start, cut.phi_end, cut.phi_count))
            return false;
        if (cut.phi_count < 1)
            return r.fail(" Invalid phi range");
        if (cut.phi_end < cut.phi_start)
            return r.fail(" The end phi-value must larger than or equal to the start phi-value.");
        KAV_LSI_WRITE_OUT(angle_range_line(" Phi range : ", cut.phi_start, cut.phi_end, cut.phi_count));
    }
    if (!r.read_near_dist(true) || !r.read_cut_type(kSphericalCutTypes))
        return false;
    if (r.given("polarisation_modification")) {
        std::vector<double> v;
        std::vector<std::string> t;
        int n = 0, st = 0;
        GET_SEQ_ATT(rec.tree, "polarisation_modification", v, t, n, st);
        if (st != 0 || t.size() < 2)
            return r.service_failed();
        const std::string word = lower_trimmed(t[0]);
        if (word != "on" && word != "off")
            return r.fail(" Invalid polarisation modification");
        rec.pol_mod_on = word == "on";
        KAV_LSI_WRITE_OUT(" Polarisation modification : " + std::string(trimmed(t[0])));
        if (!r.coor_sys("polarisation_modification", rec.pol_mod_coor_sys, t[1]))
            return false;
        KAV_LSI_WRITE_OUT(" Polarisation_mod_Coor : " + std::string(trimmed(t[1])));
    }
    return r.mark_completeness(cut.theta_count);
}

bool planar_cut_set(FIELD_STORAGE_RECORD& rec)
{
    CutReader r(rec, "PLANAR_CUT_SET");
    CUT_RECORD& cut = *rec.cut;
    if (!r.read_coor_sys() || !r.read_polarisation(kPlanarPolarisations))
        return false;
    // A plane at a finite distance only has a near field.
    rec.near_far = rec.info_near_far = 1;
    cut.component_frame = 1;
    if (!r.read_e_h())
        return false;
    if (r.given("rho_range")) {
        std::vector<std::string> texts;
        if (!r.read_range("rho_range", cut.rho_start, cut.rho_end, cut.rho_count, &texts))
            return false;
        cut.rho_unit = texts.size() >= 4 ? std::string(trimmed(texts[3])).substr(0, 4) : std::string("m");
        if (cut.rho_count < 1)
            return r.fail(" Invalid rho range");
        int flag = 0;
        const double factor = UNIT_FACTOR("length", cut.rho_unit, flag);
        if (flag != 0)
            return r.fail("Invalid rho unit");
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
            return r.fail(" Invalid phi range");
        KAV_LSI_WRITE_OUT(angle_range_line(" Phi range : ", cut.phi_start, cut.phi_end, cut.phi_count));
    }
    if (!r.read_near_dist(false) || !r.read_cut_type(kPlanarCutTypes))
        return false;
    return r.mark_completeness(cut.rho_count);
}

}  // namespace

void CUT_CREATE(std::string_view class_name, FIELD_STORAGE_RECORD& rec)
{
    rec.cut = std::make_unique<CUT_RECORD>();
    if (!rec.class_kinds.empty())
        rec.class_kinds[0] = kCutKind;
    rec.comment = fixed_text("Field data in cuts", 132);
    const std::string_view c = trimmed(class_name);
    if (rec.class_kinds.size() >= 2)
        rec.class_kinds[1] = c == "spherical_cut" ? kSphericalCut : c == "planar_cut" ? kPlanarCut : 0;
}

void CUT_SET(FIELD_STORAGE_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "CUT_SET";
    status = 0;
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

// kind_reader.h — what the attribute readers of the cut and grid kinds share: keyword tables, echo
// line layouts and one reader run over an object's attribute tree that reports on the object's behalf.
#pragma once
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/field_storage.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

struct Keyword {
    std::string_view word;
    int code;
};
inline constexpr Keyword kSphericalPolarisations[] = {{"theta_phi", 1},   {"circular", 2},        {"linear", 3},
                                                      {"major_minor", 4}, {"theta_phi_xpd", 5},   {"circular_xpd", 6},
                                                      {"linear_xpd", 7},  {"major_minor_xpd", 8}, {"power", 9}};
inline constexpr Keyword kNearFar[] = {{"near", 1}, {"far", 2}};
inline constexpr Keyword kEH[] = {{"e_field", 1}, {"h_field", 2}};

template <std::size_t N>
int code_of(const Keyword (&table)[N], const std::string& word)
{
    for (const Keyword& k : table)
        if (k.word == word)
            return k.code;
    return 0;
}

inline std::string unit4(const std::string& unit) { return fixed_text(trimmed(unit), 4); }

inline std::string angle_range_line(std::string_view label, double start, double end, int count)
{
    return std::string(label) + "start" + fmt::f_field(start, 10, 5) + "    end" + fmt::f_field(end, 10, 5) +
           "    points" + fmt::i_field(count, 6);
}

// One reader run over the attributes of a cut or grid object, reporting under `routine`.
class KindReader {
public:
    KindReader(FIELD_STORAGE_RECORD& rec, std::string_view routine) : rec_(rec), routine_(routine) {}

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

    bool read_near_far()
    {
        int code = 0;
        std::string word;
        if (!keyword("near_far", kNearFar, " Invalid near_far", " Near_far :", code, word))
            return false;
        if (code != 0)
            rec_.near_far = rec_.info_near_far = code;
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
        // A count beyond 32 bits would wrap to another count: it is refused as given, with the value
        // and the side of the bound it lies on (a negative count is no count of points at all).
        const double largest = static_cast<double>(kMaxCount);
        if (!(std::abs(v[2]) < largest + 0.5)) {
            const std::string given = std::string(attribute) + " (np " + count_text(v[2]) + ")";
            if (v[2] < 0)
                return fail("The number of points of " + given + " is less than 1");
            return fail("The number of points of " + given + " is more than " + std::to_string(kMaxCount));
        }
        count = static_cast<int>(std::lround(v[2]));
        count_given_ = v[2];
        if (texts)
            *texts = t;
        return true;
    }

    // A count read by read_range that rounds to less than 1: the refusal's text, then the line
    // that names the attribute, the count as given and the bound.
    bool too_few_points(std::string_view text, std::string_view attribute)
    {
        OM_MESSAGE_LINE("The number of points of " + std::string(attribute) + " (np " + fmt::plain(count_given_) +
                        ") is less than 1");
        return fail(text);
    }

    // near_dist in metres into `metres`; sign_test refuses a negative distance.
    bool read_near_dist(double& metres_out, bool sign_test)
    {
        if (!given("near_dist"))
            return true;
        std::string t;
        double metres = 0.0, as_given = 0.0;
        int st = 0;
        GET_GEN_ATT(rec_.tree, "near_dist", metres, t, st);
        if (st != 0)
            return service_failed();
        if (sign_test && !(metres >= 0.0))
            return fail(" Near_dist must not be negative");
        metres_out = metres;
        GET_GEN_UN(rec_.tree, "near_dist", as_given, t, st);
        if (st != 0)
            return service_failed();
        KAV_LSI_WRITE_OUT(" Near_dist :" + fmt::e_field(as_given, 14, 6) + " " + unit4(t));
        return true;
    }

    bool read_polarisation_modification()
    {
        if (!given("polarisation_modification"))
            return true;
        std::vector<double> v;
        std::vector<std::string> t;
        int n = 0, st = 0;
        GET_SEQ_ATT(rec_.tree, "polarisation_modification", v, t, n, st);
        if (st != 0 || t.size() < 2)
            return service_failed();
        const std::string word = lower_trimmed(t[0]);
        if (word != "on" && word != "off")
            return fail(" Invalid polarisation modification");
        rec_.pol_mod_on = word == "on";
        KAV_LSI_WRITE_OUT(" Polarisation modification : " + std::string(trimmed(t[0])));
        if (!coor_sys("polarisation_modification", rec_.pol_mod_coor_sys, t[1]))
            return false;
        KAV_LSI_WRITE_OUT(" Polarisation_mod_Coor : " + std::string(trimmed(t[1])));
        return true;
    }

    // Complete when the point counts are given and the object has a file name.
    bool mark_completeness(bool counts_given)
    {
        const bool complete = counts_given && rec_.file_name && !trimmed(*rec_.file_name).empty();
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

protected:
    FIELD_STORAGE_RECORD& rec_;
    std::string_view routine_;
    double count_given_ = 0.0;  // the count of the range read last, as given
};

}  // namespace zoral

// horn_tolerance_set.cpp — HORN_TOLERANCE_SET: the attributes of a study checked, stored and
// echoed to the out file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/platform/memory_bound.h"
#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/horn_tolerance/horn_tolerance.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "util/fortran_format.h"

namespace zoral {

// The result fills 14 characters for finite and non-finite values alike, which keeps the echo
// lines aligned. By the layout in the header, 12.5 gives "   12.5000    " and 0.0005 gives "
// 0.500000E-03".
std::string echo_number(double value)
{
    if (!std::isfinite(value))
        return std::string(14, '*');
    return fmt::g_field(value == 0.0 ? 0.0 : value, 14, 6);  // a negative zero echoes as 0
}

namespace {

void echo(const std::string& line) { KAV_LSI_WRITE_OUT(trim_right(line)); }

// A rounded count right-aligned in w characters; one too wide for them (or for any integer) is
// asterisks.
std::string right_int(double v, std::size_t w)
{
    // std::llround is reached only below 1e18 in magnitude, where the result fits a long long. An
    // infinity, a NaN or a larger number leaves s empty, which the next line turns into asterisks.
    // With w = 14, 250 comes out as 11 blanks and "250".
    const std::string s = std::isfinite(v) && std::abs(v) < 1e18 ? std::to_string(std::llround(v)) : std::string();
    return s.empty() || s.size() > w ? std::string(w, '*') : std::string(w - s.size(), ' ') + s;
}

// The sample count and the seed are held as the study's integers: a larger one is refused rather
// than wrapped to another number.
std::string count_refusal(const char* attribute, double n, const char* what)
{
    return std::string("The ") + attribute + " " + count_text(n) + " is more than the largest " + what + ", " +
           std::to_string(kMaxCount);
}

// Whole local seconds since 1970 modulo 214748, times 10000, plus the ten-thousandths of the
// current second: below 2^31.
int clock_seed()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const long long seconds = static_cast<long long>(t) + local.tm_gmtoff;
    const auto frac = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    // The largest result is 214747 * 10000 + 9999 = 2147479999, which still fits a 32-bit int. The
    // product is formed in long long and narrowed only afterwards. Two draws within the same
    // ten-thousandth of a second give the same seed.
    return static_cast<int>((seconds % 214748) * 10000 + frac / 100);
}

}  // namespace

// Attributes are handled in a fixed order: source, the two tolerances, sample count, seed,
// statistics file. The first refusal returns at once, so what was stored before it stays in the
// record and what follows is not read.
void HORN_TOLERANCE_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "HORN_TOLERANCE_SET";
    status = 0;
    HORN_TOLERANCE_RECORD* rec = horn_tolerance_record(number);
    // rec is tested because the first refusal below is the one for a null record. Every later
    // refusal also marks the object incomplete, and HORN_TOLERANCE_GET_INFLUENCE then declines to
    // run it.
    auto failed = [&](const std::string& text, bool internal) {
        set_failed(status, number, routine, text, internal);
        if (rec)
            rec->complete = false;
    };
    if (!rec)
        return failed("Illegal class name", true);
    std::string object_name;
    int st = 0;
    OM_GET_NAME(number, object_name, st);
    if (st == 0)
        OBJECT_INPUT(name, rec->tree, st);
    if (st != 0)
        return failed("Illegal class name", true);
    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");
    rec->complete = true;
    HornToleranceRecord& s = rec->study;
    double value = 0;
    std::string text;

    if (ATT_INDEX(rec->tree, "source")) {
        // Cleared before the value is read, so that after a failed lookup the object stays
        // incomplete through later sets until one gives a usable source.
        rec->source_given = false;
        GET_GEN_ATT(rec->tree, "source", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        int source = 0;
        OM_GET_NO_CREATE(trim_right(text), source, st);
        if (st != 0)
            return failed("Error in generic element", true);
        echo(" ");
        echo(" Mode Matching:         " + trim_right(text));
        s.source = source;
        rec->source_given = true;
    }
    // The last four members are references into the record, so the loop below writes through its
    // copies of this struct straight to the study and its flags.
    struct Tolerance {
        const char* attribute;
        const char* label;
        const char* si_label;
        bool& given;
        double& metres;
        double& user;
        std::string& unit;
    };
    for (Tolerance t : {Tolerance{"longitudinal_tolerance", " Longitudinal tolerance: ", "  and in SI units      : ",
                                  rec->longitudinal_given, s.longitudinal, s.longitudinal_user, s.longitudinal_unit},
                        Tolerance{"radial_tolerance", " Radial tolerance      : ", "  and in SI units    : ",
                                  rec->radial_given, s.radial, s.radial_user, s.radial_unit}}) {
        if (!ATT_INDEX(rec->tree, t.attribute))
            continue;
        t.given = false;
        double user = 0, metres = 0;
        std::string unit, ignored;
        // The value is fetched twice: here as the user gave it, with its unit, and next in metres.
        // The sign check further down uses the metres.
        GET_GEN_UN(rec->tree, t.attribute, user, unit, st);
        if (st == 0)
            GET_GEN_ATT(rec->tree, t.attribute, metres, ignored, st);
        if (st != 0)
            return failed("Error in generic element", true);
        // A unit of nothing but blanks makes find_first_not_of return npos, which substr would
        // reject with an exception. unit.size() is passed instead and yields an empty name.
        const std::string unit_name = trim_right(
            unit.substr(unit.find_first_not_of(' ') == std::string::npos ? unit.size() : unit.find_first_not_of(' ')));
        std::string unit8 = unit_name.substr(0, 8);
        unit8.resize(8, ' ');
        echo(" ");
        echo(t.label + echo_number(user) + " " + unit8);
        // Two characters are kept whatever the length of the name: "m" becomes "m ", "mm" stays,
        // and an empty name becomes two blanks.
        t.unit = (unit_name + "  ").substr(0, 2);
        t.user = user;
        echo(t.si_label + echo_number(metres) + " meter");
        // Written as a negation so that a NaN is refused along with zero and negative values.
        if (!(metres > 0))
            return failed("The tolerance must be positive.", false);
        t.metres = metres;
        t.given = true;
    }
    if (ATT_INDEX(rec->tree, "no_of_samples")) {
        GET_GEN_ATT(rec->tree, "no_of_samples", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        const double n = std::round(value);  // halves away from zero
        echo(" ");
        echo(" No. of estimation samples: " + right_int(n, 14));
        // The test sees the rounded count: 0.5 becomes 1 and passes, 0.4 becomes 0 and is refused.
        if (!(n > 0))
            return failed("The no. of samples must be positive.", false);
        // Compared as doubles before the cast, because converting a double outside the range of
        // int is undefined.
        if (n > static_cast<double>(kMaxCount))
            return failed(count_refusal("no_of_samples", n, "count"), false);
        s.samples = static_cast<int>(n);
    }
    // A set handles only what it gives: a seed or file name given earlier stays. Without a
    // positive seed of the user's, every set draws a new one from the clock.
    if (ATT_INDEX(rec->tree, "random_seed")) {
        GET_GEN_ATT(rec->tree, "random_seed", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        const double seed = std::round(value);
        echo(" ");
        echo(" Random seed          : " + right_int(seed, 14));
        if (seed > static_cast<double>(kMaxCount))
            return failed(count_refusal("random_seed", seed, "seed"), false);
        // A seed that rounds to zero or below is no error: it withdraws a seed given by an earlier
        // set, and the clock supplies one below.
        rec->seed_given = seed > 0;
        if (rec->seed_given)
            s.random_seed = static_cast<int>(seed);
    }
    if (!rec->seed_given)
        s.random_seed = clock_seed();
    if (ATT_INDEX(rec->tree, "statistics_file")) {
        GET_GEN_ATT(rec->tree, "statistics_file", value, text, st);
        if (st != 0)
            return failed("Error in generic element", true);
        s.statistics_file = trim_right(text).empty() ? "Tolerance_stats.txt" : trim_right(text);
    }
    // The flags outlive a single set, so the object may be filled in steps: source and
    // longitudinal tolerance first leaves it incomplete, and a later set with only the radial
    // tolerance completes it. Sample count, seed and file name are not required here.
    rec->complete = rec->source_given && rec->longitudinal_given && rec->radial_given;
    OM_SET_COMPLETE(number, rec->complete, st);
}

}  // namespace zoral

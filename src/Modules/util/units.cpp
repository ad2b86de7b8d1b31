// units.cpp — the unit table, nice rounding, the shared-message filter and program constants.
#include "util/units.h"

#include <array>
#include <cmath>
#include <limits>

#include "base/strings/vstr.h"

namespace zoral {
namespace {

struct UnitRow {
    std::string_view unit_class, name;
    double factor;  // value in the SI base unit of the class = value x factor
};

// Within a class the row order is the index UNIT_NAME counts (from 1).
constexpr std::array<UnitRow, 15> kUnits{{
    {"length", "m", 1.0},
    {"length", "mm", 0.001},
    {"length", "cm", 0.01},
    {"length", "km", 1000.0},
    {"length", "in", 0.0254},
    {"length", "ft", 0.3048},
    {"frequency", "Hz", 1.0},
    {"frequency", "kHz", 1.0e3},
    {"frequency", "MHz", 1.0e6},
    {"frequency", "GHz", 1.0e9},
    {"frequency", "THz", 1.0e12},
    {"conductivity", "S/m", 1.0},
    {"voltage", "mV", 0.001},
    {"voltage", "V", 1.0},
    {"voltage", "kV", 1000.0},
}};

}  // namespace

double UNIT_FACTOR(std::string_view unit_class, std::string_view unit_name, int& flag)
{
    const std::string_view cls = trimmed(unit_class);
    const std::string_view name = trimmed(unit_name);
    for (const UnitRow& row : kUnits) {
        if (row.unit_class == cls && row.name == name) {
            flag = 0;
            return row.factor;
        }
    }
    flag = 1;
    return 0.0;
}

void UNIT_NAME(std::string_view unit_class, int index, std::string& unit_name, int& flag)
{
    unit_name = " ";
    flag = 1;
    const std::string_view cls = trimmed(unit_class);
    int k = 0;
    for (const UnitRow& row : kUnits) {
        if (row.unit_class != cls)
            continue;
        if (++k == index) {
            unit_name = std::string(row.name);
            flag = 0;
            return;
        }
    }
}

double ROUND_NICE_NUMBER(double x)
{
    if (!(x > 0.0))
        return 1.0;
    // c puts d = x / c into [10, 100): two significant digits before the point.
    const double c = std::pow(10.0, std::floor(std::log10(x)) - 1.0);
    double d = x / c;
    const double r = d - 10.0 * std::floor(d / 10.0);  // the part of d below its tens
    if (r < 2.5)
        d -= r;
    else if (r < 7.5)
        d = d - r + 5.0;
    else
        d = d - r + 10.0;
    return c * d;
}

void DEFAULT_MESSAGE_FILTER(std::string_view message_word, std::string& dispatch_word)
{
    static constexpr std::array<std::string_view, 6> kShared{"write",       "get_channel", "set_channel",
                                                             "set_comment", "get_comment", "get_object_data"};
    const std::string_view word = trimmed(message_word);
    for (std::string_view shared : kShared) {
        if (word == shared) {
            dispatch_word = "default";
            return;
        }
    }
    dispatch_word = std::string(word);
}

void NUM_CONSTANTS_INIT()
{
    SQRT_TWO = std::sqrt(2.0);
    TINY_REAL = std::numeric_limits<double>::min();
}

}  // namespace zoral

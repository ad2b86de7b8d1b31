// coor_sys_text.cpp — echo and report lines of coordinate systems.
#include "class/coor_sys/coor_sys_text.h"

#include "base/strings/vstr.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

std::string cut80(std::string s) { return s.size() > 80 ? s.substr(0, 80) : s; }

// The report's 18-character layout of a component: fixed point in the first 14 columns and 4
// blanks for a magnitude from 0.1 to below 10^12, exponent form with 12 digits for every other
// magnitude, zero included (the shared G layout writes zero in fixed point).
std::string general18(double v)
{
    if (v == 0.0)
        return fmt::e_field(0.0, 18, 12);
    return fmt::g_field(v, 18, 12);
}

}  // namespace

std::string origin_echo_line(const Vec3& values, const std::array<std::string, 3>& units)
{
    std::string line = " Origin : ";
    for (int i = 0; i < 3; ++i)
        line += fmt::e_field(values[static_cast<std::size_t>(i)], 14, 6) + " " +
                fixed_text(units[static_cast<std::size_t>(i)].substr(0, 4), 4);
    return line;
}

std::string axis_echo_line(const std::string& label, const Vec3& v, int width, int decimals)
{
    std::string line = label;
    for (double c : v)
        line += fmt::f_field(c + 0.0, width, decimals);  // + 0.0: a negative zero shows as 0
    return line;
}

std::string base_name_line(const std::string& name) { return " Base name : " + fixed_text(name, 132); }

CoorSysReport coor_sys_report(const std::string& object_name, const std::string& base_name, const Frame& local)
{
    CoorSysReport r;
    const Vec3& o = local.origin;
    r.out_lines[0] = " Origin : struct(x: " + fmt::plain(o[0]) + " m," + " y: " + fmt::plain(o[1]) + " m," +
                     " z: " + fmt::plain(o[2]) + " m) ,";
    const char* out_labels[] = {" x_axis : struct(x: ", " y_axis : struct(x: ", " z_axis : struct(x: "};
    const char* msg_labels[] = {"   X-axis : ", "   Y-axis : ", "   Z-axis : "};
    const Vec3* axes[] = {&local.x, &local.y, &local.z};
    r.message_lines[0] = cut80(trim_right(object_name) + " defined in base: " + fixed_text(base_name, 132));
    std::string origin_msg = "   Origin : ";
    for (double c : o)
        origin_msg += general18(c) + " m    ";
    r.message_lines[1] = cut80(origin_msg);
    for (int a = 0; a < 3; ++a) {
        const Vec3& v = *axes[a];
        r.out_lines[static_cast<std::size_t>(a) + 1] = std::string(out_labels[a]) + fmt::plain(v[0]) + "," +
                                                       " y: " + fmt::plain(v[1]) + "," + " z: " + fmt::plain(v[2]) +
                                                       (a == 2 ? ")" : ") ,");
        std::string msg = msg_labels[a];
        for (double c : v)
            msg += general18(c) + "      ";
        r.message_lines[static_cast<std::size_t>(a) + 2] = cut80(msg);
    }
    return r;
}

}  // namespace zoral
